/*
 * Keeps each row's choice in the check state of its last cell and holds no separate list of
 * choices. Rows have to come through addChoice(), which creates that cell; flipping, setAll() and
 * isTicked() rely on it being there.
 */
#include "ui/common/choicegrid.h"

#include <QHeaderView>

ChoiceGrid::ChoiceGrid(const QStringList& titles, QWidget* parent)
    : QTableWidget(0, int(titles.size()), parent)
{
    setHorizontalHeaderLabels(titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    connect(this, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* activated) {
        // Whichever cell was activated, the tick flipped is the one in the last column of its row.
        QTableWidgetItem* c = item(activated->row(), choiceColumn());
        c->setCheckState(c->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void ChoiceGrid::addChoice(const QStringList& cells, bool ticked)
{
    const int r = rowCount();
    insertRow(r);
    // Surplus cells are dropped so that none lands in the tick's column: with three titles only
    // the first two cells are placed.
    for (int col = 0; col < cells.size() && col < choiceColumn(); ++col)
        setItem(r, col, new QTableWidgetItem(cells.at(col)));
    auto* choice = new QTableWidgetItem();
    choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    choice->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    setItem(r, choiceColumn(), choice);
}

void ChoiceGrid::stretchColumns(std::initializer_list<int> columns)
{
    for (int col : columns)
        horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
}

void ChoiceGrid::setAll(bool ticked)
{
    for (int r = 0; r < rowCount(); ++r)
        item(r, choiceColumn())->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool ChoiceGrid::isTicked(int row) const
{
    return item(row, choiceColumn())->checkState() == Qt::Checked;
}
