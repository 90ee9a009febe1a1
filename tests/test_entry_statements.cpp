// The statements of selection, score entry, the catalogue and the staff dialog, read without any
// window: the text each builds, and the values each refuses.
#include "data/common/apperror.h"
#include "data/entry/statements.h"
#include "support/basics.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

namespace {

} // namespace

// Calls the statement builders directly and compares the text they return, so no database is
// opened and no SQL runs. Most expected texts are compared whole: a changed space, line break or
// letter case in a builder fails here even where the SQL would mean the same.
class TestEntryStatements : public QObject {
    Q_OBJECT
private slots:
    void scoreEntry();
    void scoreEntryRefusesWhatIsNotACode();
    void catalogueInsertWritesThreeLiterals();
    void staffSaveQuotesBothNames();
};

void TestEntryStatements::scoreEntry()
{
    QCOMPARE(entry::clearStatement(), QStringLiteral(" delete from  TosifiScore2 where 1=1 "));
    // The flag decides what the last argument filters. With true, 302 is a course code and the
    // rows are ordered by last name; with false, further down, 9001 is a student code and the rows
    // are ordered by course.
    const QString group =
        entry::rebuildStatement(QStringLiteral("4"), QStringLiteral("1001"), 2, true, QStringLiteral("302"));
    const QStringList lines = group.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    // Only the start of the column list and the join are checked on this line. The join compares
    // grade as well as course, since a course code alone would match C2 rows of other grades too.
    QVERIFY(
        lines[0].startsWith(QStringLiteral(" insert into TosifiScore2  select T1.TimeYear, T1.TimeDore,")));
    QVERIFY(
        lines[0].contains(QStringLiteral("on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId)")));
    QCOMPARE(lines[1], QStringLiteral(" where  T1.GradeId=+4 and T1.ClassCode = 1001 and T1.exammodel=2"));
    QCOMPARE(lines[2], QStringLiteral(" and T1.CourseCode=302 order by LastName COLLATE PERSIAN "));
    const QString single = entry::rebuildStatement(QStringLiteral("4"), QStringLiteral("1001"), 1, false,
                                                   QStringLiteral("9001"));
    QCOMPARE(single.split(QLatin1Char('\n')).at(2),
             QStringLiteral(" and T1.StudentCode=9001 order by T1.CourseCode "));
    QCOMPARE(entry::sentenceStatement(QStringLiteral("4"), QStringLiteral("301")),
             QStringLiteral(
                 " select distinct T1.Tosifi  from TosifiTbl T1 where T1.Gradeid= 4 and T1.coursecode= 301"));

    // One row that mixes the forms a value can take: numbers, null, the text "False", an empty
    // string, and sentences holding quotes or a line break.
    QSqlRecord row;
    const QList<QPair<const char*, QVariant>> values = {{"TimeYear", 96},
                                                        {"TimeDore", 1},
                                                        {"SchoolCode", 12345678},
                                                        {"GradeId", 4},
                                                        {"ClassCode", 1001},
                                                        {"CourseCode", 302},
                                                        {"StudentCode", 9001},
                                                        {"exammodel", 1},
                                                        {"Val1", 0},
                                                        {"Val2", QVariant()},
                                                        {"Val3", 1},
                                                        {"Val4", QStringLiteral("False")},
                                                        {"Tosifi1", u8("it's \"خوب\"")},
                                                        {"Tosifi2", QString()},
                                                        {"Tosifi3", u8("یک\nدو")},
                                                        {"Tosifi4", QVariant()}};
    for (const auto& v : values) {
        QSqlField f(QString::fromLatin1(v.first));
        f.setValue(v.second);
        row.append(f);
    }
    // Levels come out as words: 0, null and the text "False" give False, 1 gives True. Null and
    // empty sentences both give ''. The apostrophe is doubled, while double quotes and the line
    // break stay as they are inside the literal.
    QCOMPARE(
        entry::updateStatement(row),
        QStringLiteral(
            "  update TosifiScore set \n"
            "  Val1=False \n"
            " ,Val2= False,Val3= True,Val4= False,Tosifi1= 'it''s \"خوب\"',Tosifi2= '',Tosifi3= 'یک\nدو',Tosifi4= ''  \n"
            "  where TimeYear = 96 and TimeDore = 1 and SchoolCode = 12345678   \n"
            "  and  GradeId = 4 and ClassCode = 1001 and CourseCode = 302 and StudentCode = 9001 and exammodel = 1   "));
}

void TestEntryStatements::scoreEntryRefusesWhatIsNotACode()
{
    // Codes go into these statements without quotes, so the builders must throw on anything else:
    // here an empty text, a code with a condition after it, and a code followed by a second
    // statement.
    for (const QString& bad :
         {QStringLiteral(""), QStringLiteral("302 or 1=1"), QStringLiteral("302; drop table x")}) {
        QVERIFY_THROWS_EXCEPTION(
            AppError, entry::rebuildStatement(QStringLiteral("4"), QStringLiteral("1001"), 1, true, bad));
        QVERIFY_THROWS_EXCEPTION(AppError, entry::sentenceStatement(bad, QStringLiteral("301")));
    }
}

void TestEntryStatements::catalogueInsertWritesThreeLiterals()
{
    // Here the two codes are written as quoted literals, unlike in the select statements, where
    // they stand bare.
    QCOMPARE(entry::catalogueInsertStatement(QStringLiteral("4"), QStringLiteral("302"), u8("it's\nخوب")),
             u8(" insert into TosifiTbl(Gradeid,  CourseCode,  Tosifi) values('4','302','it''s\nخوب') "));
    QCOMPARE(entry::pickerCourseStatement(QStringLiteral("8")),
             QStringLiteral(
                 " select  distinct   \n    c.CourseCode,  c.CourseName FROM  Courses c where GradeId=8"));
}

void TestEntryStatements::staffSaveQuotesBothNames()
{
    // A null QString is written as '', not as NULL.
    QCOMPARE(entry::staffSaveStatement(QStringLiteral("a'b"), QString()),
             QStringLiteral("update  schoolmanager set modirname='a''b',mejraee=''"));
    QCOMPARE(entry::staffLoadStatement(), QStringLiteral("select modirname,mejraee  from schoolmanager"));
}

QTEST_MAIN(TestEntryStatements)
#include "test_entry_statements.moc"
