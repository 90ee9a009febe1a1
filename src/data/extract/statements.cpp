/*
 * Builds the SQL text that an extraction sends for each step number. The functions of the unnamed
 * namespace each return one statement as a list of lines, inputs already in place;
 * statementLines() picks one by step and statement() joins its lines. stepTable() names the local
 * table for the same number, so its list and the switch must keep the same order.
 */
#include "data/extract/statements.h"

#include "data/common/apperror.h"
#include "data/store/sqltext.h"

namespace extract {

namespace {

// Takes the pupils who have a history row in the year, at whatever school: the school code plays
// no part here. The convert calls cut longer names to 30 characters and places to 50.
QStringList students(const QString& y)
{
    return {
        QStringLiteral("  SELECT   s.StudentCode, convert(nvarchar(30), s.FirstName) as FirstName, "),
        QStringLiteral(" convert(nvarchar(30), s.LastName) as LastName,  s.NationalCode, "),
        QStringLiteral(" convert(nvarchar(30), s.FatherName) as FatherName,    "),
        QStringLiteral(" convert(nvarchar(50), s.IssuePlace) as IssuePlace,  s.BirthDate, "),
        QStringLiteral(" convert(nvarchar(50), s.BirthPlace) as BirthPlace  "),
        QStringLiteral(
            " FROM  dbo.Students s where s.StudentCode in ( select distinct h.StudentCode from dbo.Histories h  "),
        QStringLiteral(" WHERE  h.TimeYear = %1)  ").arg(y),
    };
}

// The condition TimeDore=1 is repeated in teachers(), classGroups() and tosifiScore(), so a change
// here has to be made there too.
QStringList times(const QString& y)
{
    return {
        QStringLiteral(
            " SELECT TimeYear,TimeDore,Description FROM   dbo.Times WHERE  TimeYear = %1 and TimeDore=1 ")
            .arg(y),
    };
}

// Takes no input, as only major 21 is read. Both halves of the union read uni, so it adds no rows;
// like Distinct, it leaves one row per grade, course and name.
QStringList courses()
{
    return {
        QStringLiteral(
            " with uni as (SELECT   m.Grade as GradeId,  m.CourseCode,  convert(nvarchar(30), c.CourseName) as CourseName FROM   dbo.MajorCourses m   INNER JOIN dbo.Courses c ON (m.CourseCode = c.CourseCode) WHERE  m.MajorCode = 21)"),
        QStringLiteral(
            " SELECT Distinct GradeId,CourseCode, CourseName FROM  ( SELECT GradeId,CourseCode, CourseName FROM  uni union SELECT GradeId,CourseCode, CourseName FROM  uni ) as uu"),
    };
}

// A teacher without a class in that year is left out. Several classes do not repeat a teacher,
// because the in test only asks for presence.
QStringList teachers(const QString& y)
{
    return {
        QStringLiteral(
            " SELECT   TeacherCode,  convert(nvarchar(30),FirstName) as FirstName,  convert(nvarchar(30), LastName) as LastName   "),
        QStringLiteral(
            " FROM  dbo.Teachers where  TeacherCode  in ( select distinct TeacherCode from  dbo.ClassGroups cg  WHERE   cg.TimeYear = %1 AND    cg.TimeDore = 1)  ")
            .arg(y),
    };
}

// Grade goes out as GradeId, the name that courses(), courseTopics() and tosifiScore() give it
// too. Classes are not limited to the one school.
QStringList classGroups(const QString& y)
{
    return {
        QStringLiteral(
            " SELECT   cg.TimeYear,  cg.TimeDore,  cg.SchoolCode,  cg.ClassCode, convert(nvarchar(50), cg.ClassName) as ClassName,  cg.TeacherCode,  cg.Grade as GradeId   "),
        QStringLiteral(" FROM  dbo.ClassGroups cg  WHERE   cg.TimeYear = %1 AND    cg.TimeDore = 1 ").arg(y),
    };
}

// The code arrives already quoted from statementLines(), so %1 stands bare here; quote marks
// around it would break the statement.
QStringList schools(const QString& s)
{
    return {
        QStringLiteral(
            "  SELECT   s.SchoolCode, convert(nvarchar(50),  s.SchoolName) as SchoolName,s.RegionCode FROM  dbo.Schools s  WHERE  s.SchoolCode=%1 ")
            .arg(s),
    };
}

QStringList regions(const QString& s)
{
    return {
        QStringLiteral(
            "  SELECT    r.RegionCode, convert(nvarchar(50),  r.Name) as RegionName,r.OstanCode FROM   dbo.Regions r  WHERE r.RegionCode in ( select distinct RegionCode from  dbo.Schools s  WHERE  s.SchoolCode=%1)  ")
            .arg(s),
    };
}

// Goes one link further than regions(): from the school to its RegionCode, and from that region to
// its OstanCode.
QStringList ostans(const QString& s)
{
    return {
        QStringLiteral("  SELECT o.OstanCode, convert(nvarchar(50),  o.Name) as OstanName   "),
        QStringLiteral(
            " FROM   dbo.Ostans o  WHERE  o.OstanCode in ( select distinct OstanCode from   dbo.Regions r  WHERE r.RegionCode in ( select distinct RegionCode from  dbo.Schools s  WHERE  s.SchoolCode=%1) )")
            .arg(s),
    };
}

// top(0) returns no rows, so the step delivers columns only. The constants 12 and 1254251 matter
// just by their type, and the convert makes the third column a text of 100 characters.
QStringList tosifiTbl()
{
    return {QStringLiteral(
        "  SELECT top(0) 12 as Gradeid,1254251 as CourseCode,convert(nvarchar(100),N'') as Tosifi ")};
}

// Gathers a course's topic descriptions into one text. Each distinct description gets a CHAR(10)
// in front, FOR XML PATH('') runs them together, STUFF removes the first character and a CHAR(10)
// closes the text: A and B end up as A, newline, B, newline. The subquery matches on CourseCode
// alone, so a course found in two grades gets the same text in both rows.
QStringList courseTopics(const QString& y)
{
    return {
        QStringLiteral(
            "   with uni as (SELECT distinct   mc.Grade as GradeId,  ct.CourseCode,  ct.TopicCode,   "),
        QStringLiteral(" ct.Description as sharh   "),
        QStringLiteral(" FROM    "),
        QStringLiteral(" dbo.CourseTopics ct     "),
        QStringLiteral(" INNER JOIN dbo.MajorCourses mc ON (ct.CourseCode = mc.CourseCode)   "),
        QStringLiteral(" WHERE   "),
        QStringLiteral("  ct.TimeYear = %1)   ").arg(y),
        QStringLiteral(" SELECT distinct  GradeId, CourseCode,   "),
        QStringLiteral("  sharh = STUFF(   "),
        QStringLiteral(" (SELECT  distinct    "),
        QStringLiteral("    CHAR(10) +sharh  "),
        QStringLiteral("  FROM uni su where su.CourseCode = u.CourseCode     "),
        QStringLiteral("   FOR XML PATH(''))   "),
        QStringLiteral("  ,1,1,'')+CHAR(10)  "),
        QStringLiteral(" FROM uni u    "),
    };
}

// Makes blank score rows for one school: CourseScores only tells which pupil has which course in
// which class, and its scores are not read. A row counts only when the pupil's history agrees on
// year, TimeDore, school and class.
QStringList tosifiScore(const QString& y, const QString& s)
{
    QStringList out = {
        QStringLiteral(" with uni as (  "),
        QStringLiteral("  SELECT   "),
        QStringLiteral("  cs.TimeYear, cs.TimeDore, cs.SchoolCode,  "),
        QStringLiteral("  h.Grade as GradeId,  "),
        QStringLiteral("  cs.ClassCode,  "),
        QStringLiteral("  cs.CourseCode,  "),
        QStringLiteral("  cs.StudentCode,  "),
        QStringLiteral("   CAST(0 as bit) AS  Val1,  "),
        QStringLiteral("   CAST(0 as bit) AS  Val2,  "),
        QStringLiteral("   CAST(0 as bit) AS  Val3,  "),
        QStringLiteral("   CAST(0 as bit) AS  Val4,  "),
        QStringLiteral("  convert(nvarchar(100),N'') as Tosifi1,  "),
        QStringLiteral("  convert(nvarchar(100),N'') as Tosifi2,  "),
        QStringLiteral("  convert(nvarchar(100),N'') as Tosifi3,  "),
        QStringLiteral("  convert(nvarchar(100),N'') as Tosifi4  "),
        QStringLiteral("FROM  "),
        QStringLiteral("  dbo.Histories h  "),
        QStringLiteral("  INNER JOIN dbo.CourseScores cs ON (h.StudentCode = cs.StudentCode)  "),
        QStringLiteral("  AND (h.TimeYear = cs.TimeYear)  "),
        QStringLiteral("  AND (h.TimeDore = cs.TimeDore)  "),
        QStringLiteral("  AND (h.SchoolCode = cs.SchoolCode)  "),
        QStringLiteral("  AND (h.ClassCode = cs.ClassCode)  "),
        QStringLiteral("WHERE  "),
        QStringLiteral("  h.TimeYear = %1 AND   ").arg(y),
        QStringLiteral("  h.TimeDore = 1 AND   "),
        QStringLiteral("  h.SchoolCode = %1 )  ").arg(s),
    };
    // Each pass reads the same uni under its own exammodel, so 200 distinct rows become 600. union
    // drops repeats within a pass but cannot merge rows of two passes, as their exammodel differs.
    for (int turn = 1; turn <= 3; ++turn) {
        out << QStringList{
            QStringLiteral("SELECT   "),
            QStringLiteral(" TimeYear,  "),
            QStringLiteral(" TimeDore,  "),
            QStringLiteral(" SchoolCode,  "),
            QStringLiteral(" GradeId,  "),
            QStringLiteral(" ClassCode,  "),
            QStringLiteral(" CourseCode,  "),
            QStringLiteral(" StudentCode,  "),
            QStringLiteral(" %1 as exammodel,  ").arg(turn),
            QStringLiteral(" Val1,  "),
            QStringLiteral(" Val2,  "),
            QStringLiteral(" Val3,  "),
            QStringLiteral(" Val4,  "),
            QStringLiteral(" Tosifi1,  "),
            QStringLiteral(" Tosifi2,  "),
            QStringLiteral(" Tosifi3,  "),
            QStringLiteral(" Tosifi4  "),
        };
        // union stands between two selects, so passes 1 and 2 add it and the last one must not.
        if (turn < 3)
            out << QStringLiteral("FROM uni  ") << QStringLiteral("union   ");
        else
            out << QStringLiteral("FROM uni ");
    }
    return out;
}

} // namespace

QString stepTable(int step)
{
    // A surplus name does not compile, but a missing one would leave a null pointer at the end.
    static const char* const names[StepCount] = {"Students",    "Times",        "Courses",    "Teachers",
                                                 "ClassGroups", "Schools",      "Regions",    "Ostans",
                                                 "TosifiTbl",   "CourseTopics", "TosifiScore"};
    // Tested before the lookup, whose index is step - 1: step 11 reads names[10], while 0 or 12
    // would read outside the array.
    if (step < 1 || step > StepCount)
        throw AppError(QStringLiteral("مرحله %1 در استخراج وجود ندارد.").arg(step));
    return QString::fromLatin1(names[step - 1]);
}

QStringList statementLines(int step, const QString& sals, const QString& schoolCode)
{
    // Quoted once, here, for the four statements that take the school code.
    const QString s = sql::quote(schoolCode);
    switch (step) {
    case 1:
        return students(sals);
    case 2:
        return times(sals);
    case 3:
        return courses();
    case 4:
        return teachers(sals);
    case 5:
        return classGroups(sals);
    case 6:
        return schools(s);
    case 7:
        return regions(s);
    case 8:
        return ostans(s);
    case 9:
        return tosifiTbl();
    case 10:
        return courseTopics(sals);
    case 11:
        return tosifiScore(sals, s);
    }
    // Each case returns, so only a step outside 1 to 11 gets here.
    throw AppError(QStringLiteral("مرحله %1 در استخراج وجود ندارد.").arg(step));
}

QString statement(int step, const QString& sals, const QString& schoolCode)
{
    return sql::lines(statementLines(step, sals, schoolCode), QStringLiteral("\r\n"));
}

} // namespace extract
