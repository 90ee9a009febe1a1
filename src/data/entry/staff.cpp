/*
 * Reads the two staff names from the first row of schoolmanager and writes them back in one
 * update, after both lengths are checked.
 */
#include "data/entry/staff.h"

#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QSqlQuery>

namespace entry {

Staff loadStaff()
{
    QSqlQuery q = store::query(staffLoadStatement());
    if (!q.next())
        return {};
    // Positions follow the select list of staffLoadStatement().
    return {q.value(0).toString(), q.value(1).toString()};
}

void saveStaff(const Staff& staff)
{
    schema::checkLength(QStringLiteral("schoolmanager"), QStringLiteral("modirname"), staff.head);
    schema::checkLength(QStringLiteral("schoolmanager"), QStringLiteral("mejraee"), staff.deputy);
    store::exec(staffSaveStatement(staff.head, staff.deputy));
}

} // namespace entry
