/*
 * Shows a query model as a table with single-row selection, in which the columns named as boolean
 * are drawn as check boxes. setDataSet supplies the model and setBooleanFields the names; columns
 * are matched by name against the model's record at the time of each call, so they follow a
 * changed query. The delegate asks the grid which columns are boolean, and mouse and keyboard both
 * end in toggle, which writes to the model and then emits boolClick.
 */
#include "app/dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>

namespace {

// Null, empty and other non-numeric texts are false; "true" in either case and every number but
// zero are true. So "1", "-1" and "TRUE" are checked, "0" and "yes" are not.
bool truthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0.0;
}

class CheckDelegate : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent, so m_grid stays valid for as long as the delegate
    // lives.
    explicit CheckDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid->isBooleanColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style first draws the cell's background and selection. The text has to be cleared
        // after initStyleOption, which fills it in, or the raw value would show behind the box.
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        bg.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &bg, painter, bg.widget);
        QStyleOptionButton box;
        const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        // Centres the box: a side of 16 in a cell centred at x = 100 starts at 92.
        box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled | (truthy(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (m_grid->isBooleanColumn(index.column()))
            return nullptr; // toggled by a click, never edited as text
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    DBGrid* m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CheckDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(22);
    // Tab then moves on to the next widget instead of the next cell.
    setTabKeyNavigation(false);
}

// The model has to be set here and not through setModel alone: the field look-ups use m_dataSet,
// which would go on pointing at the earlier model. The grid does not take ownership.
void DBGrid::setDataSet(QSqlQueryModel* dataSet)
{
    m_dataSet = dataSet;
    setModel(dataSet);
}

// Replaces the earlier names. They are stored case-folded, as isBooleanColumn looks them up, and
// may be set before there is a model. The model reports no change here, so the repaint is asked
// for by hand.
void DBGrid::setBooleanFields(const QStringList& names)
{
    m_booleanFields.clear();
    for (const QString& n : names)
        m_booleanFields.insert(n.toCaseFolded());
    viewport()->update();
}

// An invalid index has column -1, which is answered with false here.
bool DBGrid::isBooleanColumn(int column) const
{
    if (!m_dataSet || column < 0)
        return false;
    return m_booleanFields.contains(m_dataSet->record().fieldName(column).toCaseFolded());
}

// Ignores case. If a query returns two columns of the same name, the first one is found.
int DBGrid::fieldIndex(const QString& name) const
{
    if (!m_dataSet)
        return -1;
    const QSqlRecord rec = m_dataSet->record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Reads from the row currentRow gives, which is the first one when no cell is current. An empty
// grid or an unknown name gives an invalid QVariant, and so an empty text in fieldText.
QVariant DBGrid::fieldValue(const QString& name) const
{
    const int row = currentRow();
    const int col = fieldIndex(name);
    if (row < 0 || col < 0)
        return QVariant();
    return m_dataSet->data(m_dataSet->index(row, col), Qt::EditRole);
}

QString DBGrid::fieldText(const QString& name) const { return fieldValue(name).toString(); }

// Gives -1 only without a model or without rows; otherwise there is always a row to act on.
int DBGrid::currentRow() const
{
    if (!m_dataSet || m_dataSet->rowCount() == 0)
        return -1;
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : 0;
}

void DBGrid::setCurrentRow(int row)
{
    if (!m_dataSet || row < 0 || row >= m_dataSet->rowCount())
        return;
    // Stays in the current column if it is visible, else takes the first visible one: with columns
    // 0 and 1 hidden, column 2.
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (isColumnHidden(col))
        for (col = 0; col < m_dataSet->columnCount() && isColumnHidden(col); ++col) {
        }
    setCurrentIndex(m_dataSet->index(row, col));
}

// Does nothing unless the model marks the cell as editable, which a plain QSqlQueryModel does not.
// A null counts as unchecked, so its first toggle stores 1.
void DBGrid::toggle(const QModelIndex& index)
{
    if (!index.isValid() || !isBooleanColumn(index.column()) || !(model()->flags(index) & Qt::ItemIsEditable))
        return;
    const bool value = !truthy(index.data(Qt::EditRole));
    model()->setData(index, value ? 1 : 0, Qt::EditRole);
    emit boolClick(index.row(), index.column(), m_dataSet->record().fieldName(index.column()), value);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first and makes the clicked row current, so a boolClick handler that
    // calls fieldValue reads that row. A click beside the cells gives an invalid index, which
    // toggle ignores.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        toggle(indexAt(event->position().toPoint()));
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Returns without the base class, so that the space bar does not also trigger the view's own
    // handling of it.
    if (event->key() == Qt::Key_Space && isBooleanColumn(currentIndex().column())) {
        toggle(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}
