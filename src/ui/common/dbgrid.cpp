/*
 * Shows a query model as a table with Persian digits, check boxes for boolean fields, dots beside
 * marked rows and a text filter that hides rows without changing the query. Fields are given by
 * name and resolved against the model's record when needed, so the name lists can be set before
 * the data set and outlast a change of it. Drawing converts values, while field reads, marks and
 * toggles use the stored ones. Filtering moves the current cell off a hidden row, and currentRow()
 * does not report one. Clicks and Space both end in toggle(), which writes to the model.
 */
#include "ui/common/dbgrid.h"

#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "ui/common/guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>

namespace {

// A whole number (a code, a count) as the grid shows it: in Persian digits, and without the group
// separators a Persian locale would put into a code. Empty for any other value.
QString shownNumber(const QVariant& value)
{
    // The type decides first. Text counts only if it is all digits after an optional minus: "-12"
    // is converted, "1.5" and "12a" are not.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return persian::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Kept unsigned throughout, because the upper half of this range does not fit the signed
        // conversion used above.
        return persian::digits(QString::number(value.toULongLong()));
    case QMetaType::QString: {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        const QString text = value.toString();
        return whole.match(text).hasMatch() ? persian::digits(text) : QString();
    }
    default:
        return QString();
    }
}

// The text sizeHintForColumn() measures. Whole numbers are converted as in displayText(), so the
// width fits the digits drawn; other values are taken without locale formatting.
QString shownText(const QVariant& value)
{
    const QString number = shownNumber(value);
    return number.isEmpty() ? value.toString() : number;
}

// Draws the cells and decides which may open an editor. It asks the grid about the column each
// time, so a changed field list needs no word to the delegate.
class CheckDelegate : public QStyledItemDelegate {
public:
    explicit CheckDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid->isBooleanColumn(index.column()))
            QStyledItemDelegate::paint(painter, option, index);
        else
            paintCheck(painter, option, index);
        // The frame comes last so that the cell's background does not cover it.
        if (m_grid->framesCurrentCell() && index == m_grid->currentIndex())
            paintCurrent(painter, option);
    }

    // Shown only: the data set and every field read from it keep the stored value.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString number = shownNumber(value);
        return number.isEmpty() ? QStyledItemDelegate::displayText(value, locale) : number;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (m_grid->isBooleanColumn(index.column()) || m_grid->isReadOnlyColumn(index.column()))
            return nullptr; // toggled by a click, or never edited
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    void paintCheck(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // The style draws the cell with its text emptied, so selection and alternating colours
        // match the neighbouring cells; the box is then painted on top.
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        bg.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &bg, painter, bg.widget);
        QStyleOptionButton box;
        // The box is centred by hand: with a 13 pixel indicator and a cell centre at x 124 it
        // starts at 124 - 6 = 118 and ends at 130.
        const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect =
            QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
        // This is the same test of the stored value as in toggle(), so the box drawn and the value
        // a click flips agree.
        box.state = QStyle::State_Enabled |
                    (sql::isTrue(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    }

    static void paintCurrent(QPainter* painter, const QStyleOptionViewItem& option)
    {
        painter->save();
        painter->setPen(QPen(QColor(0x10, 0x40, 0x90), 2));
        painter->setBrush(Qt::NoBrush);
        // Half of the 2 pixel pen falls on each side of the line. Pulled in by one pixel, the
        // frame of a cell 50 wide covers 0 to 50 and does not spill into its neighbours.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }

    DBGrid* m_grid;
};

// The row numbers, with the class overview's dot beside the number of a marked row.
class MarkedRows : public QHeaderView {
public:
    explicit MarkedRows(DBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        // As the table's own row header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The base painting may leave its own pen, font or clipping behind; restoring keeps them
        // from reaching the dot.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (!m_grid->rowMarked(logicalIndex))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The dot's diameter. Left to right, a section whose right() is 39 has its dot at 39 - 6 -
        // 3 = 30; right to left it starts 3 pixels from the left edge.
        const int d = 6;
        // Away from the number, on the side nearer the row's cells.
        const int x = isRightToLeft() ? rect.left() + 3 : rect.right() - d - 3;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x1f, 0x3a, 0x93));
        painter->drawEllipse(QRect(x, rect.center().y() - d / 2, d, d));
        painter->restore();
    }

    // The model numbers its rows in Latin digits; the grid shows Persian ones as everywhere else.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = persian::digits(option->text);
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        // The room for the dot and its gap does not depend on this row being marked, so the header
        // keeps its width as marks come and go.
        if (m_grid->marksRows())
            size.rwidth() += 10;
        return size;
    }

private:
    DBGrid* m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CheckDelegate(this));
    setVerticalHeader(new MarkedRows(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(22);
    // The style's minimum follows the tall line box of the Persian face and made every column as
    // wide as the widest title; columns size to their own title and data instead.
    horizontalHeader()->setMinimumSectionSize(24);
    // Tab moves on to the next control instead of walking through the cells.
    setTabKeyNavigation(false);
}

void DBGrid::setDataSet(QSqlQueryModel* dataSet)
{
    // Without this, a reset of the previous model would go on filtering a grid that no longer
    // shows it.
    if (m_dataSet && m_dataSet != dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    // Worked out before m_dataSet is overwritten. Setting the same model again must not connect it
    // twice, or each reset would run the filter twice.
    const bool rebind = m_dataSet != dataSet;
    m_dataSet = dataSet;
    // Comes before the connections below: Qt calls slots in the order they were connected, so the
    // view has rebuilt its rows by the time applyRowFilter() hides some.
    setModel(dataSet);
    if (dataSet && rebind) {
        // A rebuilt list forgets which rows were hidden; the filter the user typed still holds.
        connect(dataSet, &QAbstractItemModel::modelReset, this, &DBGrid::applyRowFilter);
        connect(dataSet, &QAbstractItemModel::rowsInserted, this, &DBGrid::applyRowFilter);
    }
    applyRowFilter();
}

// Gives the width used when columns are sized to their contents; -1 means there is no hint.
int DBGrid::sizeHintForColumn(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_dataSet->columnCount())
        return -1;
    // The style's text margin on both sides plus 8 pixels of air: a focus margin of 2 gives 2 * 3
    // + 8 = 14.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    if (isBooleanColumn(column))
        return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + margin;
    // Only the longest texts are shaped: a text's width follows its length closely enough for a
    // column, and shaping every Persian cell is what made sizing slow.
    QStringList texts;
    int longest = 0;
    // Rows after the first thousand do not count, so a longer text further down does not widen the
    // column.
    const int rows = qMin(m_dataSet->rowCount(), 1000);
    for (int r = 0; r < rows; ++r) {
        texts << shownText(m_dataSet->data(m_dataSet->index(r, column), Qt::DisplayRole));
        longest = qMax(longest, int(texts.last().size()));
    }
    const QFontMetrics metrics(font());
    int widest = 0;
    int shaped = 0;
    // Measures at most eight texts, the first ones at least four fifths as long as the longest.
    // With a longest of 20 characters, one of 16 qualifies (80 >= 80) and one of 15 does not. The
    // length is tested first, so short texts do not use up the eight.
    for (const QString& t : texts)
        if (t.size() * 5 >= longest * 4 && shaped++ < 8)
            widest = qMax(widest, metrics.horizontalAdvance(t));
    // One more pixel for the grid line, which takes its place from the cell.
    return widest + margin + (showGrid() ? 1 : 0);
}

void DBGrid::setMarkFields(const QStringList& names)
{
    m_markFields = names;
    // The dots are drawn in the row header, so only that needs repainting.
    verticalHeader()->viewport()->update();
}

bool DBGrid::rowMarked(int row) const
{
    if (!m_dataSet || m_markFields.isEmpty())
        return false;
    for (const QString& f : m_markFields) {
        const int c = fieldIndex(f);
        // One field with more than blanks is enough to mark the row. A name the data set lacks
        // gives -1 and is passed over.
        if (c >= 0 && !m_dataSet->data(m_dataSet->index(row, c), Qt::EditRole).toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

void DBGrid::setReadOnlyFields(const QStringList& names)
{
    m_readOnlyFields.clear();
    // Stored case-folded, and isReadOnlyColumn() folds the model's name too, so the spelling in
    // the query need not match in case.
    for (const QString& n : names)
        m_readOnlyFields.insert(n.toCaseFolded());
}

bool DBGrid::isReadOnlyColumn(int column) const
{
    if (!m_dataSet || column < 0)
        return false;
    return m_readOnlyFields.contains(m_dataSet->record().fieldName(column).toCaseFolded());
}

void DBGrid::setRowFilter(const QString& text)
{
    m_rowFilter = text;
    applyRowFilter();
}

void DBGrid::setFilterFields(const QStringList& names)
{
    m_filterFields.clear();
    for (const QString& n : names)
        m_filterFields.insert(n.toCaseFolded());
    applyRowFilter();
}

// Runs on a new data set, after resets and insertions, and when the filter text or its fields
// change.
void DBGrid::applyRowFilter()
{
    const bool filtering = !m_rowFilter.trimmed().isEmpty();
    // m_rowsHidden remembers that the last pass filtered. Clearing the filter therefore gets one
    // more pass to show the rows again, and later calls without a filter return at once.
    if (!m_dataSet || (!filtering && !m_rowsHidden))
        return;
    m_rowsHidden = filtering;
    const int rows = m_dataSet->rowCount();
    const int columns = m_dataSet->columnCount();
    for (int r = 0; r < rows; ++r) {
        bool shown = true;
        if (filtering) {
            // The cells are joined into one text for the match. Hidden columns are left out, so a
            // row does not stay because of something the user cannot see.
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                if (!isColumnHidden(c) &&
                    (m_filterFields.isEmpty() ||
                     m_filterFields.contains(m_dataSet->record().fieldName(c).toCaseFolded())))
                    cells << m_dataSet->data(m_dataSet->index(r, c), Qt::DisplayRole).toString();
            shown = persian::matches(cells.join(QLatin1Char(' ')), m_rowFilter);
        }
        // Equal values mean the row is in the wrong state, hidden though it matches or the
        // reverse; rows already right are left alone.
        if (isRowHidden(r) == shown)
            setRowHidden(r, !shown);
    }
    // If the filter hid the current row, the first shown one takes over. With none left the
    // current index is cleared, and currentRow() then returns -1.
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && isRowHidden(cur.row())) {
        const int first = firstShownRow();
        if (first >= 0)
            setCurrentRow(first);
        else
            setCurrentIndex(QModelIndex());
    }
}

int DBGrid::firstShownRow() const
{
    if (!m_dataSet)
        return -1;
    for (int r = 0; r < m_dataSet->rowCount(); ++r)
        if (!isRowHidden(r))
            return r;
    return -1;
}

void DBGrid::moveCursor(int step)
{
    if (!m_dataSet)
        return;
    int row = currentRow();
    if (row < 0)
        return;
    // Hidden rows are stepped over: from row 3 with step 1 and row 4 hidden it lands on 5. If no
    // shown row lies that way, the current one stays.
    for (int r = row + step; r >= 0 && r < m_dataSet->rowCount(); r += step)
        if (!isRowHidden(r)) {
            setCurrentRow(r);
            return;
        }
}

void DBGrid::setBooleanFields(const QStringList& names)
{
    m_booleanFields.clear();
    for (const QString& n : names)
        m_booleanFields.insert(n.toCaseFolded());
    // The cells change between text and box, so they have to be redrawn.
    viewport()->update();
}

bool DBGrid::isBooleanColumn(int column) const
{
    if (!m_dataSet || column < 0)
        return false;
    return m_booleanFields.contains(m_dataSet->record().fieldName(column).toCaseFolded());
}

int DBGrid::fieldIndex(const QString& name) const
{
    if (!m_dataSet)
        return -1;
    const QSqlRecord rec = m_dataSet->record();
    // When a query returns the same name twice, the first column wins.
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DBGrid::fieldValue(const QString& name) const
{
    const int row = currentRow();
    const int col = fieldIndex(name);
    // This covers a missing data set as well, since fieldIndex() returns -1 then. fieldText()
    // turns the invalid value into an empty string.
    if (row < 0 || col < 0)
        return QVariant();
    return m_dataSet->data(m_dataSet->index(row, col), Qt::EditRole);
}

QString DBGrid::fieldText(const QString& name) const
{
    return fieldValue(name).toString();
}

// Falls back to the first shown row when no cell is current or the current one is hidden, without
// moving the cursor. Callers thus have a row to work with before the first click, and -1 means no
// row is shown.
int DBGrid::currentRow() const
{
    if (!m_dataSet || m_dataSet->rowCount() == 0)
        return -1;
    const QModelIndex i = currentIndex();
    if (i.isValid() && !isRowHidden(i.row()))
        return i.row();
    return firstShownRow();
}

void DBGrid::setCurrentRow(int row)
{
    if (!m_dataSet || row < 0 || row >= m_dataSet->rowCount())
        return;
    // A hidden target is replaced by the first shown row; if there is none, the cursor stays where
    // it is.
    if (isRowHidden(row)) {
        row = firstShownRow();
        if (row < 0)
            return;
    }
    // Keeps the cursor's column when the row changes. If that column is hidden the first visible
    // one is taken, for example 2 when 0 and 1 are hidden.
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (isColumnHidden(col))
        for (col = 0; col < m_dataSet->columnCount() && isColumnHidden(col); ++col) {
        }
    setCurrentIndex(m_dataSet->index(row, col));
}

// True when a cell of the row holds a change not yet submitted. A model that is not a table model
// has no such changes.
bool DBGrid::rowBeingEdited(int row) const
{
    const auto* table = qobject_cast<const QSqlTableModel*>(m_dataSet);
    if (!table)
        return false;
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->isDirty(table->index(row, c)))
            return true;
    return false;
}

void DBGrid::toggle(const QModelIndex& index)
{
    if (!index.isValid() || !isBooleanColumn(index.column()) || isReadOnlyColumn(index.column()) ||
        !(model()->flags(index) & Qt::ItemIsEditable))
        return;
    // Asked before setData(), because the toggle itself can leave the row with an unsaved change.
    const bool wasEditing = rowBeingEdited(index.row());
    const bool value = !sql::isTrue(index.data(Qt::EditRole));
    model()->setData(index, value ? 1 : 0, Qt::EditRole);
    // Sent before the submit below, so a receiver may find the new value in a row that is not yet
    // saved.
    emit boolClick(index.row(), index.column(), m_dataSet->record().fieldName(index.column()), value);
    auto* table = qobject_cast<QSqlTableModel*>(m_dataSet);
    // With autosave the flip is saved at once, unless the row already had unsaved edits; those
    // stay pending together with the flip. A failed submit is thrown, so toggle() is called inside
    // guarded().
    if (m_autoSave && table && !wasEditing && !table->submit())
        throw AppError(store::errorText(table->lastError()));
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_frameCurrent)
        viewport()->update();
    // With -1 for no cell, moving between columns of one row or losing the current cell emits no
    // rowChanged; going from none to row 0 does.
    const int now = current.isValid() ? current.row() : -1;
    const int before = previous.isValid() ? previous.row() : -1;
    if (now != before && now >= 0)
        emit rowChanged(now, before);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first and moves the cursor to the clicked cell, so a rowChanged is sent
    // before the toggle's boolClick.
    QTableView::mousePressEvent(event);
    // A click beside the cells gives an invalid index, which toggle() ignores.
    if (event->button() == Qt::LeftButton)
        guarded([&] { toggle(indexAt(event->position().toPoint())); });
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Space on a boolean column ends here even if toggle() refuses, so the base view does not act
    // on it too. Without a current cell the column is -1 and the key goes on to the base.
    if (event->key() == Qt::Key_Space && isBooleanColumn(currentIndex().column())) {
        guarded([&] { toggle(currentIndex()); });
        return;
    }
    QTableView::keyPressEvent(event);
}
