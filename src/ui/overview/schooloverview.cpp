/*
 * Shows one exam turn of the whole school as a table of classes and a chart of one grade's
 * courses, and writes the school to a spreadsheet. Opening it reads levels and completion off the
 * window's thread into local lists, and widgets and members are touched after that has succeeded.
 * The levels of all grades are then kept, so choosing another grade redraws the chart from memory
 * without a new reading. The turn that was read is kept as well and names the heading and the
 * export, which asks for a file and a complete store before it writes.
 */
#include "ui/overview/schooloverview.h"

#include "data/common/examturn.h"
#include "data/common/grade.h"
#include "data/common/persiantext.h"
#include "data/entry/completion.h"
#include "data/export/xlsx.h"
#include "data/store/integrity.h"
#include "ui/common/forms.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/offthread.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"
#include "ui/common/wholestore.h"
#include "ui/overview/levelchart.h"
#include "ui/overview/trendschool.h"

#include <QChartView> // the type only: its code is in the chart module
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString digits(qint64 n)
{
    return completion::persianDigits(QString::number(n));
}
} // namespace

SchoolOverviewDialog::SchoolOverviewDialog(QWidget* parent) : QDialog(parent)
{
    // As high as a 1280 x 720 screen with a taskbar leaves room for.
    polish::setUpWindow(this, {.objectName = QStringLiteral("SchoolOverviewDialog"),
                               .title = QStringLiteral("نمای کلی مدرسه"),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(1080, 640),
                               .font = polish::windowFont()});
    // The order matters: the layout and the connections use the widgets that buildControls()
    // creates.
    buildControls();
    buildLayout();
    wireHandlers();
}

// The heading, the classes' table beside the grade's chart, and the buttons.
void SchoolOverviewDialog::buildControls()
{
    toplabel = polish::headingLabel(this);
    m_split = new QSplitter(Qt::Horizontal, this);
    // Built before the table, so it enters the splitter first; insertWidget(0, ...) below then
    // puts the table in front of it, and the stretch factors count in that final order.
    buildChartSide();

    classtable = new QTableWidget(0, int(classTitles().size()), m_split);
    classtable->setObjectName(QStringLiteral("classtable"));
    classtable->setHorizontalHeaderLabels(classTitles());
    classtable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    classtable->verticalHeader()->setVisible(false);
    m_split->insertWidget(0, classtable); // the table where reading starts
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 3);
    m_split->setSizes({600, 460}); // the whole table, and the chart not at its size hint
    classtable->horizontalHeader()->setStretchLastSection(true);

    xlsxbtn = new QPushButton(QStringLiteral("خروجی اکسل مدرسه"), this);
    trendbtn = new QPushButton(QStringLiteral("روند نوبت ها"), this);
    // Built once with this window and used again for each click; its data is read when showTrend()
    // is called.
    trendfrm = new SchoolTrendDialog(this);
    closebtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("بستن"), this);
    polish::bottomRowButtons({xlsxbtn, trendbtn, closebtn});
}

// The grade's choice over its chart.
void SchoolOverviewDialog::buildChartSide()
{
    auto* left = new QWidget(m_split);
    gradebox = new QComboBox(left);
    gradebox->setObjectName(QStringLiteral("gradebox"));
    auto* chartPage = new QScrollArea(left); // a grade of many courses needs the height
    // The view fills the area while there is room. Once the minimum height set in showGrade()
    // exceeds it, the area scrolls.
    chartPage->setWidgetResizable(true);
    chartPage->setFrameShape(QFrame::NoFrame);
    // Null without the chart module; the scroll area then stays empty and the rest of the window
    // is built as usual.
    chartView = levelchart::makeView(chartPage);
    if (chartView) {
        chartView->setRenderHint(QPainter::Antialiasing);
        chartPage->setWidget(chartView);
    }
    auto* gradeRow = new QHBoxLayout();
    gradeRow->addWidget(new QLabel(QStringLiteral("پایه :"), left));
    gradeRow->addWidget(gradebox);
    gradeRow->addStretch(1);
    auto* v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(gradeRow);
    v->addWidget(chartPage, 1);
}

void SchoolOverviewDialog::buildLayout()
{
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(xlsxbtn);
    buttons->addWidget(trendbtn);
    buttons->addStretch(1);
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toplabel);
    layout->addWidget(m_split, 1);
    layout->addLayout(buttons);
}

void SchoolOverviewDialog::wireHandlers()
{
    connectGuarded(gradebox, &QComboBox::currentIndexChanged, this, [this](int) { showGrade(); });
    connectGuarded(xlsxbtn, &QPushButton::clicked, this, [this] { exportSchoolXlsx(); });
    connectGuarded(trendbtn, &QPushButton::clicked, this, [this] { trendfrm->showTrend(); });
    connect(closebtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The order here is the order of the cells in schoolpro(), and the number of titles sets the
// table's columns. A new column has to be added in both places.
QStringList SchoolOverviewDialog::classTitles()
{
    return {QStringLiteral("پایه"),      QStringLiteral("کد کلاس"),      QStringLiteral("کلاس"),
            QStringLiteral("ردیف ها"),   QStringLiteral("سطح داده شده"), QStringLiteral("بدون سطح"),
            QStringLiteral("درصد تکمیل")};
}

void SchoolOverviewDialog::showSchool()
{
    if (schoolpro())
        showModal(this);
}

bool SchoolOverviewDialog::schoolpro()
{
    // Taken before the reading starts, so that both queries and the heading use the same turn.
    const int exam = handoff->examTurn();
    QList<overview::CourseLevels> levels;
    QList<overview::ClassCompletion> classes;
    // The reading fills local lists through references. A stopped one returns before any member or
    // widget is changed, so the window keeps what it showed before.
    if (!offthread::run(parentWidget(), QStringLiteral("نمای کلی مدرسه"),
                        QStringLiteral("خواندن سطح های مدرسه ..."), [&](Progress& progress) {
                            progress.step(0, 2);
                            levels = overview::schoolLevels(exam);
                            // Between the two queries, so that a stop asked for during the first
                            // need not wait for the second.
                            progress.check();
                            progress.step(1, 2);
                            classes = overview::schoolCompletion(exam);
                            progress.step(2, 2);
                        }))
        return false;
    m_exam = exam;
    m_levels = std::move(levels);
    toplabel->setText(QStringLiteral("مدرسه - %1").arg(examturn::name(m_exam)));
    classtable->setRowCount(int(classes.size()));
    for (int r = 0; r < classes.size(); ++r) {
        const overview::ClassCompletion& c = classes.at(r);
        // A class without rows counts as 0 percent instead of dividing by zero. Rounding can reach
        // 100 early: 199 of 200 rows is 99.5 and shows as 100, while the count of rows without a
        // level still says 1 and the row is still coloured.
        const int percent = c.rows ? qRound(100.0 * c.done / c.rows) : 0;
        const QStringList cells = {grade::name(c.grade),
                                   digits(c.classCode),
                                   c.className,
                                   digits(c.rows),
                                   digits(c.done),
                                   digits(c.rows - c.done),
                                   digits(percent) + QStringLiteral("٪")};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            // Column 2 is the class name, the one text aligned to the side; the rest are centred.
            item->setTextAlignment(col == 2 ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                            : Qt::Alignment(Qt::AlignCenter));
            // A class with rows still without a level stands out.
            if (c.rows > c.done)
                item->setBackground(overview::levelColour(0).lighter(125));
            // The table takes ownership of the item and deletes the one it replaces.
            classtable->setItem(r, col, item);
        }
    }
    classtable->resizeColumnsToContents();

    // Read before clear() drops it, so that the grade looked at stays chosen after a new reading.
    const int before = gradebox->currentData().toInt();
    // Clearing and filling the box would otherwise emit currentIndexChanged and draw charts of a
    // half-filled list; showGrade() is called once at the end instead.
    const QSignalBlocker block(gradebox);
    gradebox->clear();
    // The list has an entry per course, so a grade comes up many times; findData() lets it in at
    // its first appearance and keeps that order.
    for (const overview::CourseLevels& l : m_levels)
        if (gradebox->findData(l.grade) < 0)
            gradebox->addItem(
                grade::name(l.grade).isEmpty() ? QString::number(l.grade) : grade::name(l.grade), l.grade);
    // Falls back to the first grade when the earlier one is gone, or when nothing was chosen yet.
    gradebox->setCurrentIndex(qMax(0, gradebox->findData(before)));
    showGrade();
    return true;
}

void SchoolOverviewDialog::showGrade()
{
    const int grade = gradebox->currentData().toInt();
    QList<levelchart::Bar> bars;
    for (const overview::CourseLevels& l : m_levels)
        if (l.grade == grade)
            bars << levelchart::Bar{l.course.name, l.counts};
    // Without the chart module this throws AppError, so the lines below do not run with a null
    // chartView.
    QChart* chart = levelchart::make(
        bars, QStringLiteral("سطح های پایه %1 در هر درس، همه کلاس ها").arg(gradebox->currentText()));
    // Grows with the number of courses, so that the scroll area scrolls instead of squeezing the
    // bars together.
    chartView->setMinimumHeight(int(levelchart::neededHeight(int(bars.size()))));
    levelchart::show(chartView, chart);
}

void SchoolOverviewDialog::exportSchoolXlsx()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QStringLiteral("مدرسه - %1.xlsx").arg(examturn::reportName(m_exam));
    // An empty name means the choice was cancelled, and nothing is written.
    QString file = ui().saveFileName(this, QStringLiteral("ذخیره مدرسه به صورت اکسل"),
                                     QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(suggested),
                                     QStringLiteral("Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    // Compared without regard to case, so "school.XLSX" is kept and "school" becomes
    // "school.xlsx".
    if (!file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        file += QLatin1String(".xlsx");
    // A damaged index would give sheets with fewer pupils than the school has.
    if (!wholestore::require(this))
        return;
    // The turn on show, not the main window's present one. The copy keeps the writing from reading
    // a member of the window on another thread.
    const int exam = m_exam;
    if (!offthread::run(this, QStringLiteral("خروجی اکسل مدرسه"), QStringLiteral("نوشتن فایل اکسل مدرسه ..."),
                        [&](Progress& progress) { xlsx::writeSchool(file, exam, &progress); }))
        return;
    // Reached after a finished writing; a stopped one has returned above.
    ui().message(
        this, QStringLiteral("فایل «%1» نوشته شد.").arg(persian::isolated(QDir::toNativeSeparators(file))));
}
