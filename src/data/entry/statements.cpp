/*
 * Builds the SQL text for listing classes, courses and pupils, filling the working score table,
 * and editing the sentence catalogue and staff names. Nothing is executed here: values are turned
 * into SQL text by sql::code, sql::quote or sql::boolean, and the finished string is returned to
 * the caller. Several results are read or inserted by column position, so the order of a select
 * list is part of what callers depend on.
 */
#include "data/entry/statements.h"

#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QSqlRecord>
#include <QVariant>

namespace entry {

namespace {

// Shared tail of the course and pupil lists. The caller must alias TosifiScore as T1, and no
// joined table may have its own exammodel column, as that name is unqualified and would be
// ambiguous. The order text goes in as raw SQL, so it must be a fixed expression, never user
// input.
QString where(const QString& grade, const QString& classCode, int exam, const QString& order)
{
    return QStringLiteral(" where  T1.GradeId=+%1 and T1.ClassCode = %2 and exammodel=%3 order by %4 ")
        .arg(sql::code(grade), sql::code(classCode), sql::code(exam), order);
}

} // namespace

// Grades are stored as powers of two, 1 to 32 for the six names. The case has no else, so another
// gradeid gives a null Grade.
QString classListStatement()
{
    return QStringLiteral(
        "  select gradeid,case  when gradeid=1 then 'اول'  when gradeid=2 then 'دوم'  when gradeid=4 then 'سوم'  when gradeid=8 then 'چهارم' when gradeid=16 then 'پنجم'  when gradeid=32 then 'ششم'  end as Grade ,ClassCode,ClassName from ClassGroups order by gradeid ");
}

// TosifiScore holds a row per pupil and course, so distinct is what reduces a class of 30 pupils
// to one line per course.
QString courseListStatement(const QString& grade, const QString& classCode, int exam)
{
    // Joined on the grade too: a course code that two grades share must not list the course twice.
    return sql::lines({
        QStringLiteral("  select distinct S2.courseCode, S2.coursename   "),
        QStringLiteral("  from TosifiScore T1    "),
        QStringLiteral(" inner join Courses S2   "),
        QStringLiteral("  on (T1.courseCode = S2.courseCode and T1.GradeId = S2.GradeId)   "),
        where(grade, classCode, exam, QStringLiteral("S2.courseCode")),
    });
}

// Distinct again, here because a pupil has a score row for each course. The PERSIAN collation must
// be registered on the connection that runs this, or SQLite rejects the statement.
QString studentListStatement(const QString& grade, const QString& classCode, int exam)
{
    return sql::lines({
        QStringLiteral("  select distinct S2.StudentCode, S2.FirstName, S2.LastName   "),
        QStringLiteral("  from TosifiScore T1    "),
        QStringLiteral(" inner join Students S2   "),
        QStringLiteral("  on (T1.StudentCode = S2.StudentCode)   "),
        where(grade, classCode, exam, QStringLiteral("LastName COLLATE PERSIAN")),
    });
}

// Removes the rows but keeps the table, whose column order rebuildStatement() relies on.
QString clearStatement()
{
    return QStringLiteral(" delete from  TosifiScore2 where 1=1 ");
}

// The insert names no columns, so the select list must match the column order of TosifiScore2
// exactly. Both joins are inner: a score row whose course or pupil is not found is left out. The
// order by decides the order of insertion, which the score grid then shows, since it selects
// without sorting.
QString rebuildStatement(const QString& grade, const QString& classCode, int exam, bool groupEntry,
                         const QString& courseOrPupil)
{
    // Courses is joined on the grade as well: a course code listed for two grades must not double
    // the score rows.
    const QString select = QStringLiteral(
        " insert into TosifiScore2  select T1.TimeYear, T1.TimeDore, T1.SchoolCode, T1.GradeId, T1.ClassCode, T1.CourseCode, C2.CourseName, T1.StudentCode,S2.FirstName,S2.LastName, T1.exammodel, T1.Val1, T1.Val2, T1.Val3, T1.Val4, T1.Tosifi1, T1.Tosifi2, T1.Tosifi3, T1.Tosifi4  from TosifiScore T1  inner join Courses C2    on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId)  inner join Students S2 on (T1.StudentCode = S2.StudentCode)   ");
    // This string hides the where() helper on purpose of order: the helper ends in its own order
    // by, after which no further condition could be added.
    const QString where = QStringLiteral(" where  T1.GradeId=+%1 and T1.ClassCode = %2 and T1.exammodel=%3")
                              .arg(sql::code(grade), sql::code(classCode), sql::code(exam));
    // Group entry takes one course with pupils by last name; individual entry takes one pupil with
    // courses by code.
    const QString last =
        groupEntry
            ? QStringLiteral(" and T1.CourseCode=%1 order by LastName COLLATE PERSIAN ")
                  .arg(sql::code(courseOrPupil))
            : QStringLiteral(" and T1.StudentCode=%1 order by T1.CourseCode ").arg(sql::code(courseOrPupil));
    return sql::lines({select, where, last});
}

// A sentence stored twice for a course comes back once, whereas catalogueListStatement() returns
// both rows.
QString sentenceStatement(const QString& grade, const QString& course)
{
    return QStringLiteral(
               " select distinct T1.Tosifi  from TosifiTbl T1 where T1.Gradeid= %1 and T1.coursecode= %2")
        .arg(sql::code(grade), sql::code(course));
}

// Writes the four levels and four sentences of the score row that all eight key fields identify;
// the key itself is not changed.
QString updateStatement(const QSqlRecord& row)
{
    const auto b = [&row](const char* field) {
        return sql::boolean(sql::isTrue(row.value(QLatin1String(field))));
    };
    const auto q = [&row](const char* field) {
        const QString text = row.value(QLatin1String(field)).toString();
        // The length is checked on the text itself, before quoting adds characters that are not
        // stored.
        schema::checkLength(QStringLiteral("TosifiScore"), QLatin1String(field), text);
        return sql::quote(text);
    };
    const auto k = [&row](const char* field) {
        return sql::code(row.value(QLatin1String(field)).toString());
    };
    const QString val1 = b("Val1"), val2 = b("Val2"), val3 = b("Val3"), val4 = b("Val4");
    const QString tosifi1 = q("Tosifi1"), tosifi2 = q("Tosifi2"), tosifi3 = q("Tosifi3"),
                  tosifi4 = q("Tosifi4");
    // The sentences go in through a single arg() call with all its values. Chained calls would
    // search text already inserted, so a sentence containing %5 would have a later value put
    // inside it.
    return sql::lines({
        QStringLiteral("  update TosifiScore set "),
        QStringLiteral("  Val1=%1 ").arg(val1),
        QStringLiteral(" ,Val2= %1,Val3= %2,Val4= %3,Tosifi1= %4,Tosifi2= %5,Tosifi3= %6,Tosifi4= %7  ")
            .arg(val2, val3, val4, tosifi1, tosifi2, tosifi3, tosifi4),
        QStringLiteral("  where TimeYear = %1 and TimeDore = %2 and SchoolCode = %3   ")
            .arg(k("TimeYear"), k("TimeDore"), k("SchoolCode")),
        QStringLiteral(
            "  and  GradeId = %1 and ClassCode = %2 and CourseCode = %3 and StudentCode = %4 and exammodel = %5   ")
            .arg(k("GradeId"), k("ClassCode"), k("CourseCode"), k("StudentCode"), k("exammodel")),
    });
}

// One arg() call here too, so a percent sign and digit in the sentence stay as typed.
QString catalogueInsertStatement(const QString& grade, const QString& course, const QString& sentence)
{
    return QStringLiteral(" insert into TosifiTbl(Gradeid,  CourseCode,  Tosifi) values(%1,%2,%3) ")
        .arg(sql::quote(grade), sql::quote(course), sql::quote(sentence));
}

// The rowid is selected because it is how the update and delete below address a sentence.
QString catalogueListStatement(const QString& grade, const QString& course)
{
    return QStringLiteral(
               " select rowid, Tosifi from TosifiTbl where Gradeid= %1 and CourseCode= %2 order by rowid ")
        .arg(sql::code(grade), sql::code(course));
}

QString catalogueUpdateStatement(const QString& rowid, const QString& sentence)
{
    return QStringLiteral(" update TosifiTbl set Tosifi= %1 where rowid= %2")
        .arg(sql::quote(sentence), sql::code(rowid));
}

// Deletes by rowid, so another row with the same sentence stays.
QString catalogueDeleteStatement(const QString& rowid)
{
    return QStringLiteral(" delete from TosifiTbl where rowid= %1").arg(sql::code(rowid));
}

QString pickerCourseStatement(const QString& grade)
{
    return sql::lines({
        QStringLiteral(" select  distinct   "),
        QStringLiteral("    c.CourseCode,  c.CourseName FROM  Courses c where GradeId=%1")
            .arg(sql::code(grade)),
    });
}

// loadStaff() reads these columns by position: modirname first, then mejraee.
QString staffLoadStatement()
{
    return QStringLiteral("select modirname,mejraee  from schoolmanager");
}

QString staffSaveStatement(const QString& head, const QString& deputy)
{
    return QStringLiteral("update  schoolmanager set modirname=%1,mejraee=%2")
        .arg(sql::quote(head), sql::quote(deputy));
}

} // namespace entry
