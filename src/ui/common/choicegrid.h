#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

// A grid of rows to settle one by one: the cells that describe each row, then in the last column
// a tick for the choice. Activating a row (Space) flips its tick.
class ChoiceGrid : public QTableWidget {
    Q_OBJECT
public:
    // titles: the cells' columns and the choice's; stretched: the columns that take the width left.
    ChoiceGrid(const QStringList& titles, QWidget* parent = nullptr);

    // A row's cells (as many as the titles before the choice) and its tick.
    void addChoice(const QStringList& cells, bool ticked);
    void stretchColumns(std::initializer_list<int> columns);
    void setAll(bool ticked);
    bool isTicked(int row) const;

private:
    int choiceColumn() const { return columnCount() - 1; }
};
