/*
 * Refills a grid from an open data set in one pass: the old sort and filter marks go first, then
 * the data set is bound, then each column is titled, hidden or sized in turn. The cursor ends on
 * the first row when there is one. Hidden fields are found by binary search, so the list of names
 * is sorted once, before the columns are walked.
 */
#include "ui/common/gridfill.h"

#include "data/common/apperror.h"
#include "ui/common/dbgrid.h"

#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <algorithm>

void fillGrid(QSqlQueryModel* dataSet, DBGrid* grid, const QStringList& rptmp, QStringList removelist,
              const QStringList& /*lenlist: widths come from the data and titles*/)
{
    grid->sortDirections.clear();
    grid->sortFieldName.clear();
    grid->filteredFieldNames.clear();

    // Must use the same case-blind order as the lower_bound below, or the search would miss names.
    std::sort(removelist.begin(), removelist.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const auto hidden = [&removelist](const QString& field) {
        const auto it = std::lower_bound(
            removelist.begin(), removelist.end(), field,
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return it != removelist.end() && it->compare(field, Qt::CaseInsensitive) == 0;
    };

    grid->setDataSet(dataSet);
    const QSqlRecord rec = dataSet->record();
    // Columns appear as they are built, so a failure part-way leaves the earlier ones.
    for (int i = 0; i < rec.count(); ++i)
        grid->setColumnHidden(i, true);
    for (int i = 0; i < rec.count(); ++i) {
        if (i >= rptmp.size())
            throw AppError(QStringLiteral("List index out of bounds (%1)").arg(i));
        QString title = rptmp.at(i);
        title.replace(QLatin1Char(' '), QLatin1Char('_'));
        dataSet->setHeaderData(i, Qt::Horizontal, title);
        grid->setColumnHidden(i, hidden(rec.fieldName(i)));
        if (!grid->isColumnHidden(i)) {
            // Comes after setHeaderData, since the width is measured from the new title too.
            grid->resizeColumnToContents(i);
            grid->setColumnWidth(i, grid->columnWidth(i) + 10); // room to breathe beside the title
        }
    }
    if (!grid->updatesEnabled())
        grid->setUpdatesEnabled(true);
    if (dataSet->rowCount() > 0)
        grid->setCurrentRow(0);
}
