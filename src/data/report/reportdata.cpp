/*
 * Builds the report's SQL text and copies query results into in-memory tables that are read by row
 * number and field name. A statement goes through openDataSet, which runs it and hands the query
 * to readDataSet; that copies the column names first and then the rows, in the order the database
 * returns them. Lookups need only the copied set, so they work in any order and after the query is
 * gone.
 */
#include "data/report/reportdata.h"

#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

// Names match exactly, case included; an unknown name gives -1, and of two equal names the first
// wins.
int DataSet::fieldIndex(const QString& field) const
{
    return fields.indexOf(field);
}

QVariant DataSet::value(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    // An unknown field or a row out of range gives an invalid QVariant, so callers need no check
    // of their own. With 3 rows, rows 0 to 2 are read, and -1 or 3 stops here.
    if (i < 0 || row < 0 || row >= rows.size())
        return QVariant();
    return rows[row][i];
}

// The select list is written out so that every field has one name: the teacher keeps FirstName and
// LastName, the pupil's copies take the suffix _1, and the join keys' second copies too. Pupils are
// ordered by name in Persian order and then by code, so that two pupils of the same name never
// interleave; Courses is joined on the grade as well, since a course code can recur across grades.
QString reportStatement(const QString& classCode, const QString& gradeCode, int exam)
{
    // The joins are inner, so a score without a match in any joined table drops out, and one with
    // several matching topics comes back once for each. Grade codes are powers of two: 4 gives the
    // third grade's name, and a code outside the list gives a null Grade. As exam also filters the
    // rows, exam 2 gives td1=0, td2=1, td3=0 in every row.
    return sql::lines({
        QStringLiteral(
            "  select  C40.radif as radif, T4.TimeYear, T4.TimeDore, T4.SchoolCode, T4.GradeId, T4.ClassCode, T4.CourseCode, T4.StudentCode, T4.exammodel, T4.Val1, T4.Val2, T4.Val3, T4.Val4, T4.Tosifi1, T4.Tosifi2, T4.Tosifi3, T4.Tosifi4,case  when T4.gradeid=1 then 'اول'  when T4.gradeid=2 then 'دوم'  when T4.gradeid=4 then 'سوم'  when T4.gradeid=8 then 'چهارم' when T4.gradeid=16 then 'پنجم'  when T4.gradeid=32 then 'ششم'  end as Grade ,T5.Description, S1.SchoolName, S1.RegionCode, R2.RegionName, O3.OstanName, C6.CourseName, C7.ClassCode as ClassCode_1, C7.ClassName, T8.FirstName as FirstName, T8.LastName as LastName, S9.StudentCode as StudentCode_1, S9.FirstName as FirstName_1, S9.LastName as LastName_1, S9.NationalCode, S9.FatherName, S9.IssuePlace, S9.BirthDate, S9.BirthPlace, C10.sharh   "),
        QStringLiteral(
            " ,case when T4.exammodel=1 then 1 else 0 end as td1,case when T4.exammodel=2 then 1 else 0 end as td2,case when T4.exammodel=3 then 1 else 0 end as td3    "),
        QStringLiteral(" from  TosifiScore T4    "),
        QStringLiteral(" inner join Schools S1       on (T4.SchoolCode = S1.SchoolCode)   "),
        QStringLiteral(" inner join Regions R2       on (S1.RegionCode = R2.RegionCode) "),
        QStringLiteral(" inner join Ostans O3        on (R2.OstanCode = O3.OstanCode)   "),
        QStringLiteral(
            " inner join Times T5         on (T4.TimeYear = T5.TimeYear) and (T4.TimeDore = T5.TimeDore)   "),
        QStringLiteral(
            " inner join Courses C6       on (T4.GradeId = C6.GradeId) and (T4.CourseCode = C6.CourseCode)  "),
        QStringLiteral(
            " inner join ClassGroups C7   on (T4.TimeYear = C7.TimeYear) and (T4.TimeDore = C7.TimeDore) and (T4.SchoolCode = C7.SchoolCode) and (T4.ClassCode = C7.ClassCode ) and (T4.GradeId = C7.GradeId )    "),
        QStringLiteral(" inner join Teachers T8      on (C7.TeacherCode = T8.TeacherCode) "),
        QStringLiteral(" inner join Students S9      on (T4.StudentCode = S9.StudentCode) "),
        QStringLiteral(
            " inner join CourseTopics C10 on (T4.GradeId = C10.GradeId) and  (T4.CourseCode = C10.CourseCode)     "),
        QStringLiteral(
            " inner join courseradif C40 on (T4.GradeId = C40.GradeId) and  (T4.CourseCode = C40.CourseCode)     "),
        QStringLiteral(
            " where T4.ClassCode=%1   and  T4.GradeId =%2 and T4.exammodel=%3 order by S9.lastname COLLATE PERSIAN,S9.firstname COLLATE PERSIAN,T4.StudentCode,C40.radif")
            .arg(sql::code(classCode), sql::code(gradeCode), sql::code(qint64(exam))),
    });
}

QString staffStatement()
{
    // The table decides the columns and their order here, so read them by name.
    return QStringLiteral("  select *  from schoolmanager ");
}

DataSet openDataSet(const QString& name, const QString& statement)
{
    QSqlQuery q = store::query(statement);
    return readDataSet(name, q);
}

// The query must already be executed and stand before its first row; it is left past its last.
DataSet readDataSet(const QString& name, QSqlQuery& q)
{
    DataSet set;
    set.name = name;
    // Taken before the first next(), so a result without rows still has its field names.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        set.fields << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        // One value per field, nulls included, keeps each row as long as fields, which value()
        // relies on when it indexes.
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        set.rows << row;
    }
    return set;
}

} // namespace report
