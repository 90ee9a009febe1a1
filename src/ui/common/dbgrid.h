#pragma once

#include <QSet>
#include <QStringList>
#include <QTableView>

class QSqlQueryModel;

// The data grid every list uses: bound to one data set (a query or a table model), columns
// rebuilt by the grid-filling operation, boolean fields drawn as one-click check boxes.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSet(QSqlQueryModel* dataSet);
    QSqlQueryModel* dataSet() const { return m_dataSet; }

    // Sort and filter marks of the data set last shown; the grid-filling operation clears them.
    QString sortFieldName;
    QStringList sortDirections;
    QStringList filteredFieldNames;

    // Fields shown as check boxes; chosen by name since the store reports them as text.
    void setBooleanFields(const QStringList& names);
    bool isBooleanColumn(int column) const;

    // Index of a field of the data set, by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    // Value of a field in the current row, as text; empty when there is no current row.
    QString fieldText(const QString& name) const;
    QVariant fieldValue(const QString& name) const;
    int currentRow() const;
    void setCurrentRow(int row);

    // After a click toggles a check box of a table model, save the row unless it was already
    // being edited before the click. Off unless asked for. A refused save is thrown with the store's
    // error text, and the click's guard shows it.
    void setAutoSaveCheckBox(bool on) { m_autoSave = on; }

    // Rows with text in any of these fields get a dot beside their number, as the class overview
    // marks cells with sentences; none named: no marks.
    void setMarkFields(const QStringList& names);
    bool marksRows() const { return !m_markFields.isEmpty(); }
    bool rowMarked(int row) const;
    // Frames the current cell, so that it shows which check box Space toggles in a row.
    void setFrameCurrentCell(bool on) { m_frameCurrent = on; }
    bool framesCurrentCell() const { return m_frameCurrent; }

    // Fields shown but never edited (codes and names), whatever the data set allows.
    void setReadOnlyFields(const QStringList& names);
    bool isReadOnlyColumn(int column) const;

    // Hides the rows whose shown cells do not contain every word of text (Persian letter forms
    // folded); an empty text shows every row. The cursor moves off a row that gets hidden.
    void setRowFilter(const QString& text);
    // The fields the filter looks in (any letter case); none named: every shown field.
    void setFilterFields(const QStringList& names);
    QString rowFilter() const { return m_rowFilter; }
    void applyRowFilter();
    // Moves the cursor by step rows among the rows shown.
    void moveCursor(int step);

    // Widths from the texts' advance alone: the full item layout per cell made filling a grid cost
    // as much as reading its rows. Every row counts, shown or filtered away, so that clearing the
    // filter never leaves a column too narrow for the rows it brings back.
    int sizeHintForColumn(int column) const override;

signals:
    // A check box was toggled by a click or the space bar; the data set already holds the new value.
    void boolClick(int row, int column, const QString& field, bool value);
    // The cursor came to another row (previous is -1 when there was none).
    void rowChanged(int current, int previous);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void toggle(const QModelIndex& index);
    bool rowBeingEdited(int row) const;
    int firstShownRow() const;
    QSqlQueryModel* m_dataSet = nullptr;
    QSet<QString> m_booleanFields;  // case-folded
    QSet<QString> m_readOnlyFields; // case-folded
    QSet<QString> m_filterFields;   // case-folded
    QStringList m_markFields;
    bool m_frameCurrent = false;
    QString m_rowFilter;
    bool m_autoSave = false;
    bool m_rowsHidden = false; // by the filter, since it was last cleared
};
