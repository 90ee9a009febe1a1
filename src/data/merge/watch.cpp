/*
 * Runs the merge's statements and steps through their rows, handing each failure to Watch, which
 * throws.
 */
#include "data/merge/watch.h"

namespace merge {

QSqlQuery run(const QString& statement)
{
    Watch::check();
    QSqlQuery q(store::db());
    q.setForwardOnly(true);
    if (!q.exec(statement))
        Watch::failed(q.lastError());
    return q;
}

bool step(QSqlQuery& q)
{
    if (q.next())
        return true;
    // next() is false at the end and on an error alike; lastError() tells which.
    if (q.lastError().isValid())
        Watch::failed(q.lastError());
    return false;
}

} // namespace merge
