/*
 * Builds pieces of SQL text from table aliases and runs nothing itself. blank() and same() bring
 * their own brackets and can be negated or joined as they are, while keyJoin() is a bare chain of
 * "and".
 */
#include "data/merge/scoresql.h"

#include "data/store/schema.h"

#include <QStringList>

namespace merge {

QString keyJoin(const QString& a, const QString& b)
{
    QStringList parts;
    for (const QString& k : schema::scoreKeyFields())
        parts << QStringLiteral("%1.%3 = %2.%3").arg(a, b, k);
    return parts.join(QStringLiteral(" and "));
}

QString blank(const QString& t)
{
    // Without coalesce a single null could make the whole test null, which neither it nor its
    // negation would accept.
    return QStringLiteral(
               "(not (coalesce(%1.Val1,0) or coalesce(%1.Val2,0) or coalesce(%1.Val3,0) or coalesce(%1.Val4,0)) and coalesce(%1.Tosifi1,'')='' and coalesce(%1.Tosifi2,'')='' and coalesce(%1.Tosifi3,'')='' and coalesce(%1.Tosifi4,'')='')")
        .arg(t);
}

QString same(const QString& a, const QString& b)
{
    QStringList parts;
    // With aliases a and b and i = 2 this gives coalesce(a.Val2,0) = coalesce(b.Val2,0).
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Val%3,0) = coalesce(%2.Val%3,0)").arg(a, b).arg(i);
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Tosifi%3,'') = coalesce(%2.Tosifi%3,'')").arg(a, b).arg(i);
    return QStringLiteral("(") + parts.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

QString entryColumns(const QString& t)
{
    return QStringLiteral(
               "%1.Val1, %1.Val2, %1.Val3, %1.Val4, %1.Tosifi1, %1.Tosifi2, %1.Tosifi3, %1.Tosifi4")
        .arg(t);
}

} // namespace merge
