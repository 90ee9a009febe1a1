/*
 * Compares the levels of each grade over the exam turns, as a table with a row per grade and turn
 * and a chart with a bar for each of those rows. Opening it reads the whole school off the
 * window's thread, and the window is shown if that was not stopped. One pass over the grades then
 * fills table and bars together, so both keep the same order. The column order set by titles(),
 * highest level first and level 0 last, is relied on when the cells are filled and coloured.
 */
#include "ui/overview/trendschool.h"

#include "data/common/examturn.h"
#include "data/common/grade.h"
#include "data/common/persiantext.h"
#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/offthread.h"
#include "ui/common/polish.h"
#include "ui/overview/levelchart.h"

#include <QChartView> // the type only: its code is in the chart module
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

SchoolTrendDialog::SchoolTrendDialog(QWidget* parent) : QDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("SchoolTrendDialog"),
                               .title = QStringLiteral("روند نوبت ها در پایه های مدرسه"),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(1000, 620),
                               .font = polish::windowFont()});
    table = new QTableWidget(0, int(titles().size()), this);
    table->setObjectName(QStringLiteral("gradeTrend"));
    table->setHorizontalHeaderLabels(titles());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setMinimumSectionSize(40);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // In a scroll area: eighteen bars need more height than a small screen gives.
    auto* chartPage = new QScrollArea(this);
    // The chart follows the area's size until the minimum height set in trendpro() is larger, and
    // scrolls from there.
    chartPage->setWidgetResizable(true);
    chartPage->setFrameShape(QFrame::NoFrame);
    chartView = levelchart::makeView(chartPage);
    // Without the chart module there is no view, and the table gets its place as usual.
    if (chartView) {
        chartPage->setWidget(chartView);
        chartView->setObjectName(QStringLiteral("gradeTrendChart"));
        chartView->setRenderHint(QPainter::Antialiasing);
    }
    closebtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("بستن"), this);
    connect(closebtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* split = new QHBoxLayout();
    split->addWidget(table, 3);
    split->addWidget(chartPage, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(split, 1);
    layout->addLayout(buttons);
}

// Gives 2 + 5 columns for the levels 4 to 0. trendpro() lists its cells in this order, so the two
// must change together.
QStringList SchoolTrendDialog::titles()
{
    QStringList t{QStringLiteral("پایه"), QStringLiteral("نوبت")};
    for (int level = overview::Levels; level >= 0; --level)
        t << overview::levelName(level);
    return t;
}

void SchoolTrendDialog::showTrend()
{
    if (trendpro())
        showModal(this);
}

bool SchoolTrendDialog::trendpro()
{
    // Every score row of the school in the three turns: seconds at a large school.
    QList<overview::GradeTrend> grades;
    // Filled through a reference to a local list, so a stopped reading leaves the earlier grades
    // and table as they were.
    if (!offthread::run(parentWidget(), windowTitle(), QStringLiteral("خواندن سطح های مدرسه در سه نوبت ..."),
                        [&grades](Progress&) { grades = overview::schoolTrend(); }))
        return false;
    m_grades = std::move(grades);
    // Every grade has a row for each turn, even one with all counts at 0: 6 grades in 3 turns make
    // 18 rows.
    table->setRowCount(int(m_grades.size()) * overview::Turns);
    QList<levelchart::Bar> bars;
    int row = 0;
    for (const overview::GradeTrend& g : std::as_const(m_grades)) {
        const QString gradeName =
            grade::name(g.grade).isEmpty() ? QString::number(g.grade) : grade::name(g.grade);
        // The row runs on across grades while turn starts again: the second grade's first turn is
        // row 3. Turns index from 0 here, but examturn::name() is given numbers from 1.
        for (int turn = 0; turn < overview::Turns; ++turn, ++row) {
            QStringList cells{gradeName, examturn::name(turn + 1)};
            for (int level = overview::Levels; level >= 0; --level)
                cells << persian::number(g.turns[turn].counts[level]);
            for (int col = 0; col < cells.size(); ++col) {
                auto* item = new QTableWidgetItem(cells.at(col));
                item->setTextAlignment(Qt::AlignCenter);
                // Columns 0 and 1 are grade and turn. From there the column gives the level back:
                // column 2 is 4 - 0 = 4, column 6 is 4 - 4 = 0.
                if (col >= 2)
                    item->setBackground(overview::levelColour(overview::Levels - (col - 2)).lighter(110));
                table->setItem(row, col, item);
            }
            // Both texts go into one arg() call, which replaces the places in a single pass, so a
            // percent sign and digit in the grade's name would not be taken for a place.
            bars << levelchart::Bar{QStringLiteral("%1 - %2").arg(gradeName, examturn::name(turn + 1)),
                                    g.turns[turn]};
        }
    }
    // Throws AppError when the chart module is missing, before the null chartView is used; the
    // table is already filled by then.
    QChart* chart = levelchart::make(bars, QStringLiteral("سطح های هر پایه در هر نوبت"));
    // 18 bars with a font line of 14 pixels need 18 * 20 + 170 = 530 pixels; no grades at all
    // leave the 170 around the bars.
    chartView->setMinimumHeight(int(levelchart::neededHeight(int(bars.size()))));
    levelchart::show(chartView, chart);
    return true;
}
