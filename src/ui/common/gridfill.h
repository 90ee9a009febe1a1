#pragma once

#include <QStringList>

class DBGrid;
class QSqlQueryModel;

// Binds a grid to an open data set and rebuilds its columns: column i takes title i of rptmp
// with blanks shown as underscores; fields named in removelist (any letter case) are hidden.
// Too few titles raise the list's index error; the columns built until then stay.
void fillGrid(QSqlQueryModel* dataSet, DBGrid* grid, const QStringList& rptmp, QStringList removelist,
              const QStringList& lenlist);
