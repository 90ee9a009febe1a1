/*
 * Sums up one exam turn over the whole school in two ways: rows per level for each course, and
 * finished rows for each class. The levels are counted by the database and only sorted here. The
 * completion figures come either from a query or from matrices already loaded; both ways fill the
 * same hash of grade and class code, which is then laid over the list in ClassGroups.
 */
#include "data/overview/school.h"

#include "data/entry/completion.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace overview {

// The inner select gives each row one level, with a null tick read as unticked; the outer sums add
// up comparisons, which are 1 or 0. A row with Val2 and Val3 ticked gets 3 and adds 1 to the
// fourth sum alone. A course without rows in the turn does not appear.
QString schoolLevelsStatement(int exam)
{
    // The level of a row is its highest tick, as in the class matrix.
    return sql::lines({
        QStringLiteral(
            " select L.GradeId, L.CourseCode, min(L.CourseName), (select min(R3.Radif) from courseradif R3 where R3.GradeId = L.GradeId and R3.CourseCode = L.CourseCode), "),
        QStringLiteral(
            " sum(L.lvl = 0), sum(L.lvl = 1), sum(L.lvl = 2), sum(L.lvl = 3), sum(L.lvl = 4) from ( "),
        QStringLiteral(
            " select T1.GradeId, T1.CourseCode, C2.CourseName, case when coalesce(T1.Val4,0) then 4 when coalesce(T1.Val3,0) then 3 when coalesce(T1.Val2,0) then 2 when coalesce(T1.Val1,0) then 1 else 0 end as lvl "),
        QStringLiteral(
            " from TosifiScore T1  inner join Courses C2 on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId)  inner join Students S2 on (T1.StudentCode = S2.StudentCode) "),
        QStringLiteral(" where T1.exammodel = ") + sql::code(exam) + QStringLiteral(" ) L "),
        QStringLiteral(" group by L.GradeId, L.CourseCode "),
    });
}

QList<CourseLevels> schoolLevels(int exam)
{
    QList<CourseLevels> out;
    QSqlQuery q = store::query(schoolLevelsStatement(exam));
    while (q.next()) {
        CourseLevels c;
        c.grade = q.value(0).toInt();
        // Null is tested first because toInt() would turn it into 0, which inReportOrder would
        // take for a real place.
        c.course =
            Course{q.value(1).toInt(), q.value(2).toString(), q.value(3).isNull() ? -1 : q.value(3).toInt()};
        // The five sums start at column 4, in level order: level 2 is read from column 6.
        for (int l = 0; l <= Levels; ++l)
            c.counts.counts[l] = q.value(4 + l).toInt();
        out << c;
    }
    std::sort(out.begin(), out.end(), [](const CourseLevels& a, const CourseLevels& b) {
        if (a.grade != b.grade)
            return a.grade < b.grade;
        return inReportOrder(a.course, b.course);
    });
    return out;
}

namespace {

// Every class of ClassGroups, with the counts of its grade and class code.
QList<ClassCompletion> classesWith(const QHash<QString, completion::Count>& counts)
{
    QList<ClassCompletion> out;
    QSqlQuery q = store::query(QStringLiteral(
        " select distinct gradeid, ClassCode, ClassName from ClassGroups order by gradeid, ClassCode "));
    while (q.next()) {
        ClassCompletion c;
        c.grade = q.value(0).toInt();
        c.classCode = q.value(1).toInt();
        c.className = q.value(2).toString();
        // The separator keeps grade 1, class 12 apart from grade 11, class 2. Whoever fills the
        // hash must build the key the same way. A class without an entry gets a default Count and
        // still appears in the list.
        const completion::Count n =
            counts.value(QString::number(c.grade) + QLatin1Char('|') + QString::number(c.classCode));
        c.rows = n.rows;
        c.done = n.done;
        out << c;
    }
    return out;
}

} // namespace

QList<ClassCompletion> schoolCompletion(int exam)
{
    return classesWith(completion::counts(completion::classStatement(exam)));
}

// Works without a query on the score rows. A matrix whose class is not in ClassGroups is counted
// but not listed.
QList<ClassCompletion> schoolCompletion(const QList<ClassMatrix>& matrices)
{
    QHash<QString, completion::Count> counts;
    for (const ClassMatrix& m : matrices) {
        completion::Count& n =
            counts[QString::number(m.grade) + QLatin1Char('|') + QString::number(m.classCode)];
        for (int c = 0; c < m.courses.size(); ++c) {
            const LevelCounts levels = m.courseCounts(c);
            n.rows += levels.rows();
            // Row counts of 2, 1, 3, 4 and 0 for levels 0 to 4 give 10 rows, 8 of them done.
            n.done += levels.rows() - levels.counts[0];
        }
    }
    return classesWith(counts);
}

} // namespace overview
