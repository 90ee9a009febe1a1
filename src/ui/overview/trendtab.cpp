/*
 * Shows how one class's levels move from turn to turn, as a coloured table, a chart for a single
 * pupil and printed pages. TrendTab notes the class in setClass and reads it in load, which hands
 * the result to TrendModel; the pupil window, the print document and the table all work from what
 * the model holds. The model offers a cell's bare numbers under its own roles, and TrendDelegate
 * draws them. trendchart::input turns one pupil's levels into chart data for both the window and
 * the printed page. Call load before summary or showPupil, since neither reads the class itself.
 */
#include "ui/overview/trendtab.h"

#include "data/common/examturn.h"
#include "data/common/fonts.h"
#include "data/common/persiantext.h"
#include "data/overview/trendsummary.h"
#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"
#include "ui/overview/levelchart.h"
#include "ui/overview/matrixmodel.h"
#include "ui/report/preview.h"

#include <QChartView> // the type only: its code is in the chart module
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Alternates levels with the marks between them, so three turns give five parts: level, mark,
// level, mark, level. A turn without a row becomes a space and a pair without a change mark gets a
// bar, which keeps the number of parts the same. The delegate draws pupil cells from the level
// roles instead, so this text serves whatever else asks for the display role.
QString turnsText(const std::array<int, overview::Turns>& levels)
{
    QStringList parts;
    for (int turn = 0; turn < overview::Turns; ++turn) {
        if (turn > 0) {
            const QString mark = overview::changeMark(levels[turn - 1], levels[turn]);
            parts << (mark.isEmpty() ? QStringLiteral("|") : mark);
        }
        parts << (levels[turn] == overview::NoRow ? QStringLiteral(" ") : overview::levelLabel(levels[turn]));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TrendModel::TrendModel(QObject* parent) : QAbstractTableModel(parent) {}

// The trend is taken by value and moved in, so a caller that passes a temporary pays for no copy.
void TrendModel::setTrend(overview::ClassTrend t)
{
    beginResetModel();
    m_trend = std::move(t);
    // m_started has to match m_trend, so both change inside the same model reset and a view cannot
    // meet new levels with old flags.
    for (int turn = 0; turn < overview::Turns; ++turn)
        m_started[turn] = m_trend.begun(turn);
    endResetModel();
}

// The table is flat, so a valid parent has no children. Below the pupils come Levels + 1 count
// rows, the extra one being level 0. Without courses there are no rows at all, so no names stand
// beside an empty table.
int TrendModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_trend.courses.isEmpty() ? 0
                                                         : int(m_trend.pupils.size()) + overview::Levels + 1;
}

int TrendModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_trend.courses.size());
}

// Pupil rows answer LevelsRole and count rows answer CountsRole, and neither answers the other.
// TrendDelegate tells the two kinds of row apart by which value is valid, so a change to the roles
// must keep that split.
QVariant TrendModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int course = index.column();
    const int pupils = int(m_trend.pupils.size());
    if (index.row() < pupils) {
        const std::array<int, overview::Turns>& levels = m_trend.at(index.row(), course);
        switch (role) {
        case Qt::DisplayRole:
            return turnsText(levels);
        case LevelsRole:
            return QVariantList{levels[0], levels[1], levels[2]};
        case StartedRole:
            return QVariantList{m_started[0], m_started[1], m_started[2]};
        case Qt::ToolTipRole: {
            QStringList lines{m_trend.pupils.at(index.row()).name() + QStringLiteral(" - ") +
                              m_trend.courses.at(course).name};
            // Turns count from 0 in the arrays but from 1 in examturn::name, hence the + 1.
            for (int turn = 0; turn < overview::Turns; ++turn)
                lines << examturn::name(turn + 1) + QStringLiteral(": ") +
                             (levels[turn] == overview::NoRow ? QStringLiteral("ردیفی ندارد")
                                                              : overview::levelName(levels[turn]));
            return lines.join(QLatin1Char('\n'));
        }
        default:
            return QVariant();
        }
    }
    // Count rows run from the highest level down to 0. With 30 pupils, row 30 gives Levels - 0,
    // row 31 gives Levels - 1, and the last row, 30 + Levels, gives 0. headerData repeats this
    // sum; if the two differed, level names would stand beside the wrong counts.
    const int level = overview::Levels - (index.row() - pupils);
    QVariantList counts;
    QStringList texts;
    for (int turn = 0; turn < overview::Turns; ++turn) {
        const int n = m_trend.courseCounts(course, turn).counts[level];
        counts << n;
        texts << persian::number(n);
    }
    switch (role) {
    case Qt::DisplayRole:
        return texts.join(QStringLiteral(" | "));
    case CountsRole:
        return counts;
    case Qt::BackgroundRole:
        // The delegate reads this role back to fill the count row, so the value must stay
        // convertible to a QColor.
        return overview::levelColour(level).lighter(115);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        // The four values go in with one arg call, so a percent sign inside a level's name is not
        // taken for a place marker.
        return QStringLiteral("شمار دانش آموزان با سطح «%1» در %2، %3 و %4")
            .arg(overview::levelName(level), examturn::name(1), examturn::name(2), examturn::name(3));
    default:
        return QVariant();
    }
}

QVariant TrendModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A section past the last course gets an empty value instead of an out of range read.
    if (orientation == Qt::Horizontal)
        return section < m_trend.courses.size() ? m_trend.courses.at(section).name : QVariant();
    if (section < m_trend.pupils.size())
        return m_trend.pupils.at(section).name();
    return overview::levelName(overview::Levels - (section - int(m_trend.pupils.size())));
}

// Draws the whole cell when it carries levels or counts; a cell with neither goes to the base
// class. The base class is not called otherwise, so background, text and selection all have to be
// drawn here.
void TrendDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    const QVariant levels = index.data(TrendModel::LevelsRole);
    const QVariant counts = index.data(TrendModel::CountsRole);
    if (!levels.isValid() && !counts.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QVariantList l = levels.toList();
    const QVariantList started = index.data(TrendModel::StartedRole).toList();
    // The painter goes on to other cells, so both ways out below must restore it.
    painter->save();
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Whole pixels only: a rectangle 160 wide gives three parts of 53 and leaves one pixel over at
    // the far end. From right to left, with x from 0 to 159, the first turn takes 107 to 159, the
    // second 54 to 106 and the third 1 to 53.
    const int part = r.width() / overview::Turns;
    QFont small(option.font);
    small.setPixelSize(10);
    painter->setFont(small);
    const auto partRect = [&](int turn) {
        return rtl ? QRect(r.right() - (turn + 1) * part + 1, r.top(), part, r.height())
                   : QRect(r.left() + turn * part, r.top(), part, r.height());
    };
    if (counts.isValid()) {
        // A count row: its level's colour, each turn's count in the same place as the cells' levels.
        painter->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
        painter->setPen(QColor(0x9a, 0xa9, 0xb8));
        for (int turn = 1; turn < overview::Turns; ++turn) {
            // The dividing line falls on the side of the part that faces the earlier turn: the
            // right side when reading from right to left, otherwise the left.
            const int x = rtl ? partRect(turn).right() + 1 : partRect(turn).left();
            painter->drawLine(x, r.top() + 4, x, r.bottom() - 4);
        }
        painter->setPen(Qt::black);
        const QVariantList n = counts.toList();
        for (int turn = 0; turn < overview::Turns; ++turn)
            painter->drawText(partRect(turn), Qt::AlignCenter, persian::number(n.value(turn).toInt()));
        painter->restore();
        return;
    }
    for (int turn = 0; turn < overview::Turns; ++turn) {
        const int level = l.value(turn).toInt();
        const QRect box = partRect(turn);
        // A turn without a row keeps the table's plain background and gets no text, which sets it
        // apart from level 0, drawn below with its label.
        if (level == overview::NoRow) {
            painter->fillRect(box, option.palette.base());
            continue;
        }
        // No level in a turn the class has not begun is not yet a gap.
        const bool calm = level == 0 && !started.value(turn).toBool();
        painter->fillRect(box, calm ? MatrixModel::notStartedColour() : overview::levelColour(level));
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignCenter, overview::levelLabel(level));
    }
    // The change from each turn to the next, on the line between them.
    for (int turn = 1; turn < overview::Turns; ++turn) {
        // This needs its own loop after the coloured parts: a mark reaches 6 pixels to each side
        // of the dividing line, and the fill of the next part would cover half of it.
        const int c = overview::change(l.value(turn - 1).toInt(), l.value(turn).toInt());
        if (c == 0)
            continue;
        const QRect box = partRect(turn);
        const int x = rtl ? box.right() + 1 : box.left();
        const QRect mark(x - 6, r.top(), 12, 10);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawRect(mark);
        painter->setPen(c > 0 ? QColor(0x10, 0x7a, 0x30) : QColor(0xc0, 0x20, 0x20));
        painter->drawText(mark, Qt::AlignCenter, c > 0 ? QStringLiteral("▲") : QStringLiteral("▼"));
    }
    // The selection is only an outline, so the level colours under it stay visible. Count rows
    // have returned by now and show none.
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.highlight(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
    }
    painter->restore();
}

namespace trendchart {

// The chart itself is made in the chart module (levelchart), loaded when first needed.
levelchart::TrendInput input(const overview::ClassTrend& t, int pupil)
{
    // pupil must be an index into t.pupils. The title's value() would give an empty pupil for a
    // wrong one, but the levels below are looked up by the same index.
    levelchart::TrendInput in;
    in.title = QStringLiteral("سطح %1 در هر درس و نوبت").arg(t.pupils.value(pupil).name());
    in.labelFont = QFont(fonts::tahoma());
    in.labelFont.setPixelSize(11);
    // Names and levels are appended together, so entry c of both lists belongs to the same course.
    for (int c = 0; c < t.courses.size(); ++c) {
        in.courses << t.courses.at(c).name;
        in.levels << t.at(pupil, c);
    }
    // One colour for each turn, from light to dark blue. The loop below reads an entry per turn,
    // so the list must be as long as Turns.
    const QColor colours[] = {QColor(0x9e, 0xca, 0xe1), QColor(0x42, 0x92, 0xc6), QColor(0x08, 0x45, 0x94)};
    for (int turn = 0; turn < overview::Turns; ++turn) {
        in.turnNames[turn] = examturn::name(turn + 1);
        in.turnColours[turn] = colours[turn];
    }
    // Labels start at level 1; the entry for level 0 stays as TrendInput made it.
    for (int level = 1; level <= overview::Levels; ++level)
        in.levelLabels[level] = overview::levelLabel(level);
    return in;
}

// Draws on the painter it is given, with no view or window, which is how summary puts a pupil's
// chart on a printed page.
void paint(QPainter& painter, const QSizeF& size, const overview::ClassTrend& t, int pupil)
{
    levelchart::paintTrend(painter, size, input(t, pupil));
}

} // namespace trendchart

// Takes what it needs from t while the window is built and keeps no reference to it, so t only has
// to last through the constructor.
TrendPupilDialog::TrendPupilDialog(const overview::ClassTrend& t, int pupil, QWidget* parent)
    : QDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("TrendPupilDialog"),
                               .title = QStringLiteral("روند نوبت ها - ") + t.pupils.value(pupil).name(),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(900, 600),
                               .font = polish::windowFont()});
    chartView = levelchart::makeView(this);
    levelchart::show(chartView, levelchart::makeTrend(trendchart::input(t, pupil)));
    chartView->setObjectName(QStringLiteral("trendChart"));
    chartView->setRenderHint(QPainter::Antialiasing);
    table = new QTableWidget(int(t.courses.size()), overview::Turns, this);
    table->setObjectName(QStringLiteral("trendPupilTable"));
    table->setHorizontalHeaderLabels({examturn::name(1), examturn::name(2), examturn::name(3)});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < t.courses.size(); ++c) {
        // The table takes ownership of the items it is given, here and in setItem below, so
        // nothing deletes them by hand.
        table->setVerticalHeaderItem(c, new QTableWidgetItem(t.courses.at(c).name));
        const std::array<int, overview::Turns>& levels = t.at(pupil, c);
        for (int turn = 0; turn < overview::Turns; ++turn) {
            QString text = levels[turn] == overview::NoRow ? QString() : overview::levelName(levels[turn]);
            // The change is measured against the turn before, so the first turn has no mark and
            // the index turn - 1 stays in range.
            if (turn > 0 && !overview::changeMark(levels[turn - 1], levels[turn]).isEmpty())
                text = overview::changeMark(levels[turn - 1], levels[turn]) + QLatin1Char(' ') + text;
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            // The same rule as in TrendDelegate, and the two should change together: level 0 in a
            // turn not begun is calm, level 0 in a begun turn has its level colour, and a turn
            // without a row has no colour.
            if (levels[turn] == 0 && !t.begun(turn))
                item->setBackground(MatrixModel::notStartedColour());
            else if (levels[turn] != overview::NoRow)
                item->setBackground(overview::levelColour(levels[turn]));
            table->setItem(c, turn, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    closebtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("بستن"), this);
    connect(closebtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* split = new QHBoxLayout();
    split->addWidget(table, 2);
    split->addWidget(chartView, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(split, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(closebtn);
    layout->addLayout(buttons);
}

TrendTab::TrendTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrendTab"));
    model = new TrendModel(this);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("trendTable"));
    table->setModel(model);
    // A view does not own its delegate, so the table is made its parent in order to delete it.
    table->setItemDelegate(new TrendDelegate(table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // 162 pixels leave about 54 for each of the three turns, less the delegate's margins.
    table->horizontalHeader()->setDefaultSectionSize(162);
    table->horizontalHeader()->setFixedHeight(44);
    table->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    table->verticalHeader()->setDefaultSectionSize(24);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setMinimumWidth(150); // whole names
    table->setToolTip(QStringLiteral("دوبار کلیک روی یک دانش آموز: روند او در هر درس و نوبت"));
    note =
        new QLabel(QStringLiteral("هر خانه: سطح نوبت اول، دوم و تابستان از راست؛ ▲ بالا رفته، ▼ پایین آمده. "
                                  "زیر جدول: شمار هر سطح در هر نوبت."),
                   this);
    note->setWordWrap(true);
    pupilbtn = new QPushButton(QStringLiteral("روند دانش آموز"), this);
    printbtn = new QPushButton(images::icon(images::Print), QStringLiteral("چاپ روند"), this);
    printbtn->setToolTip(
        QStringLiteral("یک صفحه A4 برای هر دانش آموز: سطح هر درس در سه نوبت، برای چاپ یا PDF"));
    // Stops Enter from pressing one of these buttons when the tab sits inside a dialog.
    for (QPushButton* b : {pupilbtn, printbtn})
        b->setAutoDefault(false);
    auto* top = new QHBoxLayout();
    top->addWidget(note, 1);
    top->addWidget(pupilbtn);
    top->addWidget(printbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);

    // Gives -1 both for no current cell and for a count row, so callers have one value to test.
    const auto pupilOf = [this](const QModelIndex& index) {
        return index.isValid() ? model->pupilAt(index.row()) : -1;
    };
    connectGuarded(table, &QTableView::doubleClicked, this,
                   [this, pupilOf](const QModelIndex& index) { showPupil(pupilOf(index)); });
    connectGuarded(table->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
                   [this](int row) { showPupil(model->pupilAt(row)); });
    connectGuarded(pupilbtn, &QPushButton::clicked, this, [this, pupilOf] {
        // The button explains a missing choice, whereas a double click on a count row hands -1 to
        // showPupil, which ignores it.
        const int pupil = pupilOf(table->currentIndex());
        if (pupil < 0) {
            ui().message(this, QStringLiteral("ابتدا در جدول، ردیف یک دانش آموز را برگزینید."));
            return;
        }
        showPupil(pupil);
    });
    connectGuarded(printbtn, &QPushButton::clicked, this, [this] { printTrend(); });
}

// Only marks the data as stale, so switching classes costs no reading while the tab is hidden. A
// hidden tab keeps its former rows until load is called.
void TrendTab::setClass(int grade, int classCode, const QString& title)
{
    m_grade = grade;
    m_classCode = classCode;
    m_title = title;
    m_stale = true;
    if (isVisible())
        load();
}

void TrendTab::load()
{
    // Makes load cheap to repeat, so printTrend can call it without knowing whether the class was
    // read.
    if (!m_stale)
        return;
    // Class code 0 stands for no class and gives an empty trend, hence an empty table.
    model->setTrend(m_classCode ? overview::loadTrend(m_grade, m_classCode) : overview::ClassTrend());
    // Cleared last: if the reading throws, the tab stays stale and the next load tries again.
    m_stale = false;
}

// The drawing callback refers to the model's own trend, not a copy. A document that keeps the
// callback must therefore not outlive the model, and a new setTrend would change what its pupil
// numbers mean.
report::Document TrendTab::summary() const
{
    const overview::ClassTrend& t = model->trend();
    return overview::trendDocument(
        t, {QStringLiteral("روند نوبت ها - ") + m_title},
        [&t](QPainter& p, const QSizeF& size, int pupil) { trendchart::paint(p, size, t, pupil); });
}

void TrendTab::printTrend()
{
    // Must come before summary, which takes whatever the model holds, even rows of the class shown
    // before.
    load();
    // Characters that file systems refuse are dropped from the suggested name, so a title of 4/2
    // ends as 42.pdf. The dialog's document still uses the title unchanged.
    ReportPreview dialog(summary(),
                         QStringLiteral("روند نوبت ها - %1.pdf")
                             .arg(m_title)
                             .remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]"))),
                         this);
    dialog.setWindowTitle(QStringLiteral("پیش نمایش روند نوبت ها"));
    showModal(&dialog);
}

void TrendTab::showPupil(int pupil)
{
    // Turns away the -1 of count rows and empty selections before the number is used as an index.
    if (pupil < 0 || pupil >= model->trend().pupils.size())
        return;
    TrendPupilDialog dialog(model->trend(), pupil, this);
    showModal(&dialog);
}
