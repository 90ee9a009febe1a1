/*
 * Counts score rows and those with a level ticked, and shows the result as an extra column of a
 * list. A statement builder supplies the grouped query, counts() turns its rows into a hash keyed
 * by the joined key columns, and CountedList looks each listed row up there by a key it joins the
 * same way. The list query must be open before addCountColumn(), and setCounts() follows, since
 * adding the column empties the counts.
 */
#include "data/entry/completion.h"

#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace completion {

namespace {

QString countedRows(const QString& keys, const QString& where)
{
    // The same keys are selected and grouped by, followed by the two counts that counts() expects
    // last. The inner joins drop rows without a matching course or pupil, and coalesce makes a
    // NULL level count as not ticked.
    return sql::lines({
        QStringLiteral(
            " select %1, count(*), sum(case when coalesce(T1.Val1,0) or coalesce(T1.Val2,0) or coalesce(T1.Val3,0) or coalesce(T1.Val4,0) then 1 else 0 end) ")
            .arg(keys),
        QStringLiteral(
            " from TosifiScore T1  inner join Courses C2 on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId)  inner join Students S2 on (T1.StudentCode = S2.StudentCode) "),
        QStringLiteral("%1 group by %2").arg(where, keys),
    });
}

QString classWhere(const QString& grade, const QString& classCode, int exam)
{
    return QStringLiteral(" where T1.GradeId = %1 and T1.ClassCode = %2 and T1.exammodel = %3")
        .arg(sql::code(grade), sql::code(classCode), sql::code(exam));
}

} // namespace

QString classStatement(int exam)
{
    return countedRows(QStringLiteral("T1.GradeId, T1.ClassCode"),
                       QStringLiteral(" where T1.exammodel = %1").arg(sql::code(exam)));
}

QString courseStatement(const QString& grade, const QString& classCode, int exam)
{
    return countedRows(QStringLiteral("T1.CourseCode"), classWhere(grade, classCode, exam));
}

QString pupilStatement(const QString& grade, const QString& classCode, int exam)
{
    return countedRows(QStringLiteral("T1.StudentCode"), classWhere(grade, classCode, exam));
}

QHash<QString, Count> counts(const QString& statement)
{
    QHash<QString, Count> out;
    QSqlQuery q = store::query(statement);
    // The last two columns are the counts and those before them the key. A class row 3, 91, 30, 12
    // becomes "3|91" with rows 30 and done 12.
    const int keys = q.record().count() - 2;
    while (q.next()) {
        QStringList key;
        for (int i = 0; i < keys; ++i)
            key << q.value(i).toString();
        out.insert(key.join(QLatin1Char('|')), Count{q.value(keys).toInt(), q.value(keys + 1).toInt()});
    }
    return out;
}

QString doneText(const Count& c)
{
    return QStringLiteral("%1 از %2").arg(persian::number(c.done), persian::number(c.rows));
}

QString persianDigits(const QString& text)
{
    return persian::digits(text);
}

} // namespace completion

CountedList::CountedList(QObject* parent) : QSqlQueryModel(parent) {}

void CountedList::addCountColumn(const QStringList& keyFields, Show show)
{
    m_keyFields = keyFields;
    m_show = show;
    m_counts.clear();
    // Taken before the insertion, the old column count is the index of the new last column.
    m_column = columnCount();
    insertColumns(m_column, 1);
}

void CountedList::setCounts(const QHash<QString, completion::Count>& counts)
{
    m_counts = counts;
    // Only the count column is announced as changed, without a model reset, so views keep their
    // selection. An empty list has no valid index to announce.
    if (m_column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, m_column), index(rowCount() - 1, m_column));
}

QString CountedList::key(int row) const
{
    // The fields must be named in the order of the statement's key columns, or no key matches. The
    // base class's data() is called to get the stored values.
    QStringList parts;
    const QSqlRecord rec = record();
    for (const QString& f : m_keyFields)
        parts << QSqlQueryModel::data(index(row, rec.indexOf(f)), Qt::EditRole).toString();
    return parts.join(QLatin1Char('|'));
}

QVariant CountedList::data(const QModelIndex& index, int role) const
{
    if (m_column < 0 || !index.isValid() || index.column() != m_column)
        return QSqlQueryModel::data(index, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // A class or pupil without score rows of the turn reads as nothing entered of nothing.
    const completion::Count c = m_counts.value(key(index.row()));
    // With 30 rows and 12 done, Done shows 12 of 30 and Missing shows 18, in Persian digits.
    return m_show == Show::Done ? completion::doneText(c) : persian::number(c.rows - c.done);
}

void CountedList::clear()
{
    // At -1 data() leaves every cell to the base class; the column has to be added again after the
    // next query.
    m_column = -1;
    m_counts.clear();
    QSqlQueryModel::clear();
}
