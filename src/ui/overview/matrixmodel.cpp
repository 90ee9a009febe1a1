/*
 * Presents a class matrix as a flat table with count rows and columns after the real cells, draws
 * marks on its cells, and can pin a table's last columns at its edge. The model stores the matrix
 * and works out its counts when data() is asked, so a new matrix needs no other update than its
 * signals. The delegate learns what to mark through the model's own roles and knows nothing of the
 * matrix. The pinned view shares the base table's model and selection, and copies its widths,
 * scrolling and position whenever one of them changes.
 */
#include "ui/overview/matrixmodel.h"

#include "data/entry/completion.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

using overview::Levels;

MatrixModel::MatrixModel(QObject* parent) : QAbstractTableModel(parent) {}

QColor MatrixModel::notStartedColour()
{
    return QColor(0xf1, 0xf3, 0xf5);
}

void MatrixModel::setMatrix(overview::ClassMatrix m)
{
    // Set before any signal goes out, because views repaint from cellData() and countData(), which
    // choose the colour of level 0 by this flag.
    m_hasLevels = false;
    for (const overview::Cell& cell : m.cells)
        m_hasLevels = m_hasLevels || (cell.present && cell.level > 0);
    // An empty table has no last row to name in dataChanged, so it takes the reset below.
    if (m_matrix.sameShape(m) && rowCount() > 0) {
        m_matrix = std::move(m);
        // Covers the count rows and columns as well, since a changed cell changes its counts.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_matrix = std::move(m);
    endResetModel();
}

int MatrixModel::pupilAt(const QModelIndex& index) const
{
    // Both row and column must lie in the matrix: with 20 pupils and 10 courses, row 3 in column
    // 10 is a count and gives -1, although row 3 is a pupil.
    return index.isValid() && index.row() < m_matrix.pupils.size() && index.column() < m_matrix.courses.size()
               ? index.row()
               : -1;
}

int MatrixModel::courseAt(const QModelIndex& index) const
{
    return pupilAt(index) >= 0 ? index.column() : -1;
}

int MatrixModel::rowCount(const QModelIndex& parent) const
{
    // 20 pupils give 20 + 4 + 1 = 25 rows, one for each level and one for level 0. Without pupils
    // the count rows go too, and a valid parent has no rows because the table is flat.
    return parent.isValid() || m_matrix.pupils.isEmpty() ? 0 : int(m_matrix.pupils.size()) + Levels + 1;
}

int MatrixModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_matrix.courses.isEmpty() ? 0 : int(m_matrix.courses.size()) + Levels + 1;
}

QVariant MatrixModel::cellData(const overview::Cell& cell, int role) const
{
    // A cell that is not present answers the tooltip alone. LevelRole comes back invalid and not
    // 0, so it can be told from a cell still waiting for its level, and the delegate draws no mark
    // on it.
    if (!cell.present)
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("ردیف نمره ای برای این درس نیست"))
                                       : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return overview::levelLabel(cell.level);
    case Qt::BackgroundRole:
        return cell.level == 0 && !m_hasLevels ? notStartedColour() : overview::levelColour(cell.level);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole: {
        // The level's name comes first, then each sentence on its own line, with blank ones left
        // out.
        QStringList lines{overview::levelName(cell.level)};
        for (const QString& s : cell.sentences)
            if (!s.trimmed().isEmpty())
                lines << s;
        return lines.join(QLatin1Char('\n'));
    }
    case LevelRole:
        return cell.level;
    case SentencesRole:
        return cell.hasSentences();
    case BlankRole:
        // Uses the same flag as the background, so the delegate's frames appear together with the
        // warning colour, once some cell has a level.
        return cell.level == 0 && m_hasLevels;
    default:
        return QVariant();
    }
}

QVariant MatrixModel::countData(int level, int count, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return completion::persianDigits(QString::number(count));
    // The plain integer, for callers that need the number and not the Persian digits of
    // DisplayRole.
    case Qt::EditRole:
        return count;
    case Qt::BackgroundRole:
        return level == 0 && !m_hasLevels ? notStartedColour() : overview::levelColour(level).lighter(115);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case LevelRole:
        return level;
    default:
        return QVariant();
    }
}

QVariant MatrixModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int pupils = int(m_matrix.pupils.size()), courses = int(m_matrix.courses.size());
    const int r = index.row(), c = index.column();
    if (r < pupils && c < courses)
        return cellData(m_matrix.at(r, c), role);
    if (r < pupils) {
        // The offset past the last course gives the level: with 10 courses, column 10 is level 4
        // and column 14 is level 0.
        const int level = countLevel(c - courses);
        return countData(level, m_matrix.pupilCounts(r).counts[level], role);
    }
    if (c < courses) {
        const int level = countLevel(r - pupils);
        return countData(level, m_matrix.courseCounts(c).counts[level], role);
    }
    // The corner where count rows and count columns cross stays empty.
    return QVariant();
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip repeats the header's text, so a name cut short by a narrow section can still be
    // read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const int pupils = int(m_matrix.pupils.size()), courses = int(m_matrix.courses.size());
    if (orientation == Qt::Horizontal) {
        if (section < courses)
            return m_matrix.courses.at(section).name;
        return overview::levelName(countLevel(section - courses));
    }
    if (section < pupils)
        // The mark first makes the line right to left, so that the number stands at its right; the
        // space keeps it off the header's edge, which the style leaves without a margin there.
        return QStringLiteral("\u200F\u2002") + completion::persianDigits(QString::number(section + 1)) +
               QStringLiteral(". ") + m_matrix.pupils.at(section).name();
    return QStringLiteral("\u200F\u2002") + overview::levelName(countLevel(section - pupils));
}

void MatrixDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // The ordinary cell is painted first, so that the marks lie over its background and text.
    QStyledItemDelegate::paint(painter, option, index);
    const bool sentences = index.data(MatrixModel::SentencesRole).toBool();
    const bool blank = index.data(MatrixModel::BlankRole).toBool();
    if (!sentences && !blank)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (blank) {
        painter->setPen(QPen(QColor(0xc0, 0x20, 0x20), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 pixels wide and centred on the outline. In a cell covering 0 to 40 the
        // outline runs from 1 to 38 and the pen from 0 to 39, so the frame stays inside its own
        // cell.
        painter->drawRect(r.adjusted(1, 1, -2, -2));
    }
    if (sentences) {
        // The corner where reading starts: top right under right-to-left.
        const int d = qMax(4, r.height() / 4);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect dot(rtl ? r.right() - d - 3 : r.left() + 3, r.top() + 3, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x1f, 0x3a, 0x93));
        painter->drawEllipse(dot);
    }
    painter->restore();
}

// The base must have its model before this is built: model and selection model are taken from it
// once, here. Being a child of base, this view is positioned in base's coordinates and deleted
// with it.
FrozenColumns::FrozenColumns(QTableView* base, int count) : QTableView(base), m_base(base), m_count(count)
{
    setObjectName(QStringLiteral("frozenColumns"));
    setModel(base->model());
    // Must follow setModel(), which gives the view a selection model of its own. Sharing base's
    // makes a selection in either view show in both.
    setSelectionModel(base->selectionModel());
    setItemDelegate(new MatrixDelegate(this));
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(base->selectionMode());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars must count in the same unit, rows or pixels, because their values are
    // copied across as they are.
    setVerticalScrollMode(base->verticalScrollMode());
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(base->verticalHeader()->defaultSectionSize());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(base->horizontalHeader()->defaultAlignment());
    setStyleSheet(QStringLiteral("#frozenColumns { border: none; border-left: 1px solid #9aa9b8; "
                                 "border-right: 2px solid #7a8a9a; }"));
    connect(base->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The two connections do not chase each other: setting a scroll bar to the value it already
    // has emits nothing.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, base->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(base->horizontalScrollBar(), &QAbstractSlider::rangeChanged, this, [this] { place(); });
    // Widths go one way, from base to this view, whose own header is Fixed and cannot be dragged.
    connect(base->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        setColumnWidth(column, size);
        place();
    });
    connect(base->model(), &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(base->model(), &QAbstractItemModel::layoutChanged, this, [this] { refresh(); });
    // Base's own resize and show do not arrive here as events of this view, so they are watched
    // for.
    base->installEventFilter(this);
    refresh();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_base && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QTableView::eventFilter(watched, event);
}

void FrozenColumns::refresh()
{
    const int columns = model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        // With 15 columns and a count of 5, columns 0 to 9 are hidden and 10 to 14 shown.
        setColumnHidden(c, c < columns - m_count);
        setColumnWidth(c, m_base->columnWidth(c));
    }
    place();
}

void FrozenColumns::place()
{
    const int columns = model()->columnCount();
    int width = 0;
    for (int c = qMax(0, columns - m_count); c < columns; ++c)
        width += m_base->columnWidth(c);
    // While every column fits the table's own last columns are in sight.
    if (columns == 0 || m_base->horizontalScrollBar()->maximum() == 0) {
        hide();
        return;
    }
    // Equal header heights make the first rows of both views start at the same level.
    horizontalHeader()->setFixedHeight(m_base->horizontalHeader()->height());
    const QRect area = m_base->viewport()->geometry();
    const int frame = 2; // this view's side borders
    // The last columns lie at the left edge under right-to-left. Otherwise the 1 makes up for
    // QRect::right() being left + width - 1: an area from 0 to 799 and a width of 200 give 800 -
    // 200 - 2 = 598.
    const int x = m_base->isRightToLeft() ? area.left() : area.right() + 1 - width - frame;
    setGeometry(x, m_base->horizontalHeader()->geometry().top(), width + frame,
                area.bottom() + 1 - m_base->horizontalHeader()->geometry().top());
    // Scrolling is brought into step again here, after the geometry, which may have changed this
    // view's scroll range.
    verticalScrollBar()->setValue(m_base->verticalScrollBar()->value());
    show();
    // The viewport is a sibling of this view and would cover it if it were higher in the stack.
    raise();
}
