/*
 * Writes a sample database in the source system's layout and answers the extraction steps from it.
 * The first half creates the file in one transaction: tables first, then rows whose values are
 * computed from running numbers, so the same size gives the same data. The second half attaches
 * that file under the schema name dbo, picks a query for the step asked for and pairs its result
 * columns, by position, with a list of type names. The file must be built before a source connects
 * to it, because a missing path is refused.
 */
#include "data/extract/samplesource.h"

#include "data/common/apperror.h"
#include "data/common/grade.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QAtomicInt>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

namespace sample {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The source system's tables with its column types.
const char* const SourceTables[] = {
    "create table Students (StudentCode bigint, FirstName nvarchar(50), LastName nvarchar(50), NationalCode nvarchar(10), FatherName nvarchar(50), IssuePlace nvarchar(50), BirthDate nvarchar(10), BirthPlace nvarchar(50))",
    "create table Histories (StudentCode bigint, TimeYear int, TimeDore int, SchoolCode bigint, ClassCode int, Grade int)",
    "create table Times (TimeYear int, TimeDore int, Description nvarchar(50))",
    "create table MajorCourses (MajorCode int, Grade int, CourseCode int)",
    "create table Courses (CourseCode int, CourseName nvarchar(100))",
    "create table Teachers (TeacherCode int, FirstName nvarchar(50), LastName nvarchar(50))",
    "create table ClassGroups (TimeYear int, TimeDore int, SchoolCode bigint, ClassCode int, ClassName nvarchar(100), TeacherCode int, Grade int)",
    "create table Schools (SchoolCode bigint, SchoolName nvarchar(100), RegionCode int)",
    "create table Regions (RegionCode int, Name nvarchar(100), OstanCode int)",
    "create table Ostans (OstanCode int, Name nvarchar(100))",
    "create table CourseTopics (TimeYear int, CourseCode int, TopicCode int, Description nvarchar(500))",
    "create table CourseScores (StudentCode bigint, TimeYear int, TimeDore int, SchoolCode bigint, ClassCode int, CourseCode int)",
};

// Course names by the last two digits of the code.
QString courseName(int code)
{
    static const char* const names[] = {"",
                                        "قرآن",
                                        "فارسی خوانداری",
                                        "فارسی نوشتاری",
                                        "ریاضی",
                                        "علوم تجربی",
                                        "هدیه‌های آسمان",
                                        "تربیت بدنی",
                                        "مطالعات اجتماعی",
                                        "تفکر و پژوهش",
                                        "هنر",
                                        "کار و فناوری",
                                        "آموزش سلامت"};
    // The last two digits must lie between 0 and 12, the indexes of the list above: 606 % 100 = 6
    // takes the seventh entry.
    return u(names[code % 100]);
}

// The moduli in fill() are the lengths of these four lists: 24 first names, 24 last names, 8
// fathers' names and 5 places. When a list grows or shrinks, its modulus there has to change with
// it.
const char* const FirstNames[] = {"آرش",   "آیدا",  "پویا", "پریسا", "چکامه", "ژیلا", "ژاله", "کیان",
                                  "کوثر",  "گلناز", "گیتی", "یاسمن", "یوسف",  "علی",  "زهرا", "محمد",
                                  "فاطمه", "حسین",  "مریم", "رضا",   "سارا",  "امیر", "نرگس", "مهدی"};
const char* const LastNames[] = {"آقایی", "آزادی", "پاکزاد", "پورمحمدی", "چراغی",   "چگینی",
                                 "ژیان",  "کریمی", "کاظمی",  "گودرزی",   "گلستانی", "یزدانی",
                                 "یوسفی", "احمدی", "محمدی",  "رضایی",    "حسینی",   "موسوی",
                                 "نوری",  "صادقی", "جعفری",  "رحیمی",    "عباسی",   "شریفی"};
const char* const FatherNames[] = {"محمود", "جواد", "کاظم", "غلامرضا", "پرویز", "یدالله", "حمید", "مصطفی"};
const char* const Places[] = {"اراک", "خمین", "ساوه", "تهران", "محلات"};

// Runs statements on one connection and keeps a prepared insert for each table it has seen. It
// holds queries on the connection and a reference to the handle, so it has to be destroyed before
// the connection is closed and removed.
class Writer {
public:
    explicit Writer(QSqlDatabase& d) : m_db(d) {}
    void exec(const QString& statement)
    {
        QSqlQuery q(m_db);
        if (!q.exec(statement))
            throw AppError(extract::driverText(q.lastError()));
    }
    // The first call for a table prepares its statement with as many marks as there are values:
    // two values for Ostans give "insert into Ostans values (?,?)". Later calls reuse it, so they
    // must pass the same number of values. No column names are written, so the values must follow
    // the column order of the create table statement.
    void insert(const char* table, const QVariantList& values)
    {
        auto it = m_inserts.find(table);
        if (it == m_inserts.end()) {
            it = m_inserts.insert(table, QSqlQuery(m_db));
            QSqlQuery& q = it.value();
            QStringList marks;
            marks.fill(QStringLiteral("?"), values.size());
            if (!q.prepare(QStringLiteral("insert into %1 values (%2)")
                               .arg(QString::fromLatin1(table), marks.join(QLatin1Char(',')))))
                throw AppError(extract::driverText(q.lastError()));
        }
        QSqlQuery& q = it.value();
        // Binding by position overwrites the values left from the previous row of the same table.
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
        if (!q.exec())
            throw AppError(extract::driverText(q.lastError()));
    }

private:
    QSqlDatabase& m_db;
    QHash<QByteArray, QSqlQuery> m_inserts;
};

// Fills the tables for year 96, with a few rows of another year, period, school and major that the
// step queries have to filter out. The fixed codes at the end depend on the numbering of classes,
// teachers and pupils in the loops, so changes to either must be checked against the other.
void fill(Writer& w, const Size& size)
{
    const int classes = size.classesPerGrade * 6;
    w.insert("Ostans", {11, u("مرکزی")});
    w.insert("Ostans", {23, u("تهران")});
    w.insert("Regions", {1101, u("ناحیه یک اراک"), 11});
    w.insert("Regions", {1102, u("ناحیه دو اراک"), 11});
    w.insert("Schools", {SchoolCode, u("دبستان شهید باهنر"), 1101});
    w.insert("Schools", {OtherSchoolCode, u("دبستان فردوسی"), 1102});
    // Step 2 asks for one year and period 1, so a run for year 96 takes the second of these three
    // rows.
    w.insert("Times", {95, 1, u("سال تحصیلی ۹۶-۱۳۹۵ نیم‌سال اول")});
    w.insert("Times", {96, 1, u("سال تحصیلی ۹۷-۱۳۹۶")});
    w.insert("Times", {96, 2, u("سال تحصیلی ۹۷-۱۳۹۶ نیم‌سال دوم")});

    // Curriculum of major 21 (and one course of another major that the run leaves out).
    for (int g = 0; g < 6; ++g) {
        // Grade codes are single bits: grades one to six are 1, 2, 4, 8, 16 and 32.
        const int grade = 1 << g;
        for (int code : coursesOf(grade)) {
            w.insert("MajorCourses", {21, grade, code});
            w.insert("Courses", {code, courseName(code)});
            // Gives 2 to 4 objectives, which keeps t - 1 inside the four topic texts. Course 606
            // has 606 % 3 = 0, so two objectives, with topic codes 6061 and 6062. Last year's
            // objective ends in 9 (6069) and cannot meet them, as t stops at 4.
            const int objectives = 2 + code % 3;
            for (int t = 1; t <= objectives; ++t) {
                static const char* const topics[] = {
                    "شناخت مفاهیم پایه درس %1",
                    "به کار بستن آموخته‌های %1 در زندگی روزانه",
                    "همکاری در فعالیت‌های گروهی %1",
                    "بیان آموخته‌های درس %1 به زبان خود"};
                w.insert("CourseTopics", {96, code, code * 10 + t, u(topics[t - 1]).arg(courseName(code))});
            }
            w.insert("CourseTopics", {95, code, code * 10 + 9, u("هدف سال گذشته")});
        }
    }
    // Step 3 drops this course by its major. Step 10 has no filter on the major and leaves it out
    // because course 199 has no CourseTopics rows; adding some for year 96 would bring it into
    // that result.
    w.insert("MajorCourses", {22, 1, 199});
    w.insert("Courses", {199, u("درس رشته دیگر")});

    // Teachers: one per class, one of the other school, one who teaches only in period 2.
    for (int t = 0; t < classes + 2; ++t)
        w.insert("Teachers", {501 + t, u(FirstNames[(t * 5) % 24]), u(LastNames[(t * 7 + 3) % 24])});

    // Large schools number their pupils and classes past the small school's codes.
    const bool large = size.classesPerGrade > 9 || classes * size.pupilsPerClass > 9000;
    // With up to 9000 pupils the small numbering ends at 969000 at the latest, below
    // OtherSchoolPupil (969999). Beyond that, numbering starts at 1000001, past the fixed pupils
    // 950001 and 969999.
    qint64 pupil = large ? 1000001 : 960001;
    for (int g = 0; g < 6; ++g) {
        const int grade = 1 << g;
        for (int k = 0; k < size.classesPerGrade; ++k) {
            // The second class of grade three (g = 2, k = 1) is 32, or 3002 in a large school.
            // With a factor of 10, an eleventh class of grade one would be 21, the same code as
            // the first class of grade two; the factor of 1000 leaves room for more classes.
            const int classCode = (g + 1) * (large ? 1000 : 10) + k + 1;
            // Teacher codes follow the order of the classes. With two classes in a grade, the
            // second class of grade three has 501 + 2 * 2 + 1 = 506, and the classes use 501 to
            // 512; the next two, 513 and 514, belong to the two separate classes added after the
            // loops.
            const int teacher = 501 + g * size.classesPerGrade + k;
            const QString className = grade::name(grade) + QLatin1Char(' ') +
                                      (k == 0   ? u("الف")
                                       : k == 1 ? u("ب")
                                                : QString::number(k + 1));
            for (int dore = 1; dore <= 2; ++dore)
                w.insert("ClassGroups", {96, dore, SchoolCode, classCode, className, teacher, grade});
            for (int p = 0; p < size.pupilsPerClass; ++p, ++pupil) {
                // Names, birth dates and places follow from the last three digits of the pupil
                // code. Pupil 960001 has n = 1, so first name 7, last name 11 and the birth date
                // 1390/02/02. The multipliers 7 and 11 share no factor with 24, so consecutive
                // pupils run through the whole list before a name repeats.
                const int n = int(pupil % 1000);
                // The national code is padded with zeros to ten digits: 960001 * 7919 = 7602247919
                // fits as it is, and the modulus cuts larger products. The day stops at 28, so it
                // exists in every month.
                w.insert("Students",
                         {pupil, u(FirstNames[(n * 7) % 24]), u(LastNames[(n * 11 + g) % 24]),
                          QStringLiteral("%1").arg(pupil * 7919 % 10000000000LL, 10, 10, QLatin1Char('0')),
                          u(FatherNames[n % 8]), u(Places[n % 5]),
                          QStringLiteral("%1/%2/%3")
                              .arg(1390 - g)
                              .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + n % 28, 2, 10, QLatin1Char('0')),
                          u(Places[(n + 2) % 5])});
                // School, class, year and period are the same in both kinds of row because step 11
                // joins them on all of these as well as on the pupil; a score row that differs in
                // one would drop out of the result.
                for (int dore = 1; dore <= 2; ++dore) {
                    w.insert("Histories", {pupil, 96, dore, SchoolCode, classCode, grade});
                    for (int code : coursesOf(grade))
                        w.insert("CourseScores", {pupil, 96, dore, SchoolCode, classCode, code});
                }
            }
        }
    }
    // Period 2 only: this teacher and class are not extracted.
    w.insert("ClassGroups", {96, 2, SchoolCode, 71, u("ششم ج"), 501 + classes + 1, 32});

    // A pupil of the other school of the database.
    w.insert("ClassGroups", {96, 1, OtherSchoolCode, 91, u("اول الف"), 501 + classes, 1});
    // Step 1 filters by year and not by school, so this pupil's Students row is extracted in a run
    // for year 96. Step 11 also filters by school, so the scores below are left out when
    // SchoolCode is asked for.
    w.insert("Students", {OtherSchoolPupil, u("چکاوک"), u("ژیان"), QStringLiteral("0019999990"), u("کاظم"),
                          u("خمین"), QStringLiteral("1390/07/01"), u("خمین")});
    w.insert("Histories", {OtherSchoolPupil, 96, 1, OtherSchoolCode, 91, 1});
    for (int code : coursesOf(1))
        w.insert("CourseScores", {OtherSchoolPupil, 96, 1, OtherSchoolCode, 91, code});

    // Last year's pupil: no history in the current year, so not extracted.
    w.insert("Students", {950001, u("کامران"), u("گودرزی"), QStringLiteral("0019500010"), u("پرویز"),
                          u("اراک"), QStringLiteral("1388/01/01"), u("اراک")});
    w.insert("Histories", {950001, 95, 1, SchoolCode, 61, 32});
}

} // namespace

// Reads the courses out of the store's own courseradif seed statements, so the sample curriculum
// follows that seed. Course 606, which has no seed row, is added for the sixth grade.
QList<int> coursesOf(int grade)
{
    QList<int> out;
    // Turns the grade code into the grade's number by counting shifts down to 1: 32 takes five
    // shifts and gives 6, while 1 takes none and gives 1.
    const int digit = [grade] {
        int d = 1;
        for (int g = grade; g > 1; g >>= 1)
            ++d;
        return d;
    }();
    // Takes the text after the last "(", drops the closing ")" and splits at the commas, so a seed
    // statement must end right after its values. A missing field reads as 0, which matches no
    // grade code.
    for (const QString& insert : schema::courseradifSeed()) {
        // "... values(radif,GradeId,coursecode)"
        const QStringList v = insert.section(QLatin1Char('('), -1).chopped(1).split(QLatin1Char(','));
        if (v.value(1).toInt() == grade)
            out << v.value(2).toInt();
    }
    if (digit == 6)
        out << CourseWithoutRadif;
    std::sort(out.begin(), out.end());
    return out;
}

// Factor 1 gives 6 * 6 * 42 = 1512 pupils with the small numbering. Factor 2 has twelve classes in
// a grade, more than nine, so fill() changes to the large numbering.
Size scaled(int factor)
{
    return Size{6 * factor, 42};
}

void buildSource(const QString& path, const Size& size)
{
    // An old file has to go first, or the create table statements would fail on tables that
    // already exist.
    QFile::remove(path);
    const QString name = QStringLiteral("KestrovaSampleBuild");
    // The error is kept as text and thrown at the end. The handle and the writer's queries must be
    // gone before removeDatabase, and throwing from inside the block would skip that call and
    // leave the connection registered.
    QString error;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        try {
            if (!d.open())
                throw AppError(extract::driverText(d.lastError()));
            Writer w(d);
            // One transaction around the whole build spares SQLite a commit for each row. After an
            // error the commit is not reached, and closing the connection rolls the work back.
            w.exec(QStringLiteral("begin"));
            for (const char* create : SourceTables)
                w.exec(QString::fromLatin1(create));
            fill(w, size);
            w.exec(QStringLiteral("commit"));
        } catch (const AppError& e) {
            error = e.text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw AppError(error);
}

} // namespace sample

namespace extract {

namespace {

struct StepQuery {
    QString text;
    QStringList types; // "Table.Column" for a column taken as it is, else the converted type
};

// Gives the SQLite query of a step and the type names of its columns. substr stands where the real
// statement converts to a shorter text, and the type list names that converted length. The two
// lists must be changed together, in the same order.
StepQuery stepQuery(const Step& step)
{
    const QString y = sql::code(step.sals);
    // The school code goes in as a quoted text; SQLite turns it into a number when comparing it
    // with a bigint column.
    const QString s = sql::quote(step.schoolCode);
    switch (step.number) {
    case 1:
        return {
            QStringLiteral(
                "SELECT s.StudentCode, substr(s.FirstName,1,30) AS FirstName, substr(s.LastName,1,30) AS LastName, s.NationalCode, substr(s.FatherName,1,30) AS FatherName, substr(s.IssuePlace,1,50) AS IssuePlace, s.BirthDate, substr(s.BirthPlace,1,50) AS BirthPlace FROM dbo.Students s WHERE s.StudentCode IN (SELECT DISTINCT h.StudentCode FROM dbo.Histories h WHERE h.TimeYear = %1)")
                .arg(y),
            {"Students.StudentCode", "nvarchar(30)", "nvarchar(30)", "Students.NationalCode", "nvarchar(30)",
             "nvarchar(50)", "Students.BirthDate", "nvarchar(50)"}};
    case 2:
        return {
            QStringLiteral(
                "SELECT TimeYear, TimeDore, Description FROM dbo.Times WHERE TimeYear = %1 AND TimeDore = 1")
                .arg(y),
            {"Times.TimeYear", "Times.TimeDore", "Times.Description"}};
    // The curriculum depends on neither the year nor the school, so nothing is filled in here.
    case 3:
        return {
            QStringLiteral(
                "SELECT DISTINCT m.Grade AS GradeId, m.CourseCode, substr(c.CourseName,1,30) AS CourseName FROM dbo.MajorCourses m JOIN dbo.Courses c ON m.CourseCode = c.CourseCode WHERE m.MajorCode = 21"),
            {"MajorCourses.Grade", "MajorCourses.CourseCode", "nvarchar(30)"}};
    case 4:
        return {
            QStringLiteral(
                "SELECT TeacherCode, substr(FirstName,1,30) AS FirstName, substr(LastName,1,30) AS LastName FROM dbo.Teachers WHERE TeacherCode IN (SELECT DISTINCT TeacherCode FROM dbo.ClassGroups cg WHERE cg.TimeYear = %1 AND cg.TimeDore = 1)")
                .arg(y),
            {"Teachers.TeacherCode", "nvarchar(30)", "nvarchar(30)"}};
    case 5:
        return {
            QStringLiteral(
                "SELECT cg.TimeYear, cg.TimeDore, cg.SchoolCode, cg.ClassCode, substr(cg.ClassName,1,50) AS ClassName, cg.TeacherCode, cg.Grade AS GradeId FROM dbo.ClassGroups cg WHERE cg.TimeYear = %1 AND cg.TimeDore = 1")
                .arg(y),
            {"ClassGroups.TimeYear", "ClassGroups.TimeDore", "ClassGroups.SchoolCode",
             "ClassGroups.ClassCode", "nvarchar(50)", "ClassGroups.TeacherCode", "ClassGroups.Grade"}};
    case 6:
        return {
            QStringLiteral(
                "SELECT s.SchoolCode, substr(s.SchoolName,1,50) AS SchoolName, s.RegionCode FROM dbo.Schools s WHERE s.SchoolCode = %1")
                .arg(s),
            {"Schools.SchoolCode", "nvarchar(50)", "Schools.RegionCode"}};
    case 7:
        return {
            QStringLiteral(
                "SELECT r.RegionCode, substr(r.Name,1,50) AS RegionName, r.OstanCode FROM dbo.Regions r WHERE r.RegionCode IN (SELECT DISTINCT RegionCode FROM dbo.Schools s WHERE s.SchoolCode = %1)")
                .arg(s),
            {"Regions.RegionCode", "nvarchar(50)", "Regions.OstanCode"}};
    case 8:
        return {
            QStringLiteral(
                "SELECT o.OstanCode, substr(o.Name,1,50) AS OstanName FROM dbo.Ostans o WHERE o.OstanCode IN (SELECT DISTINCT OstanCode FROM dbo.Regions r WHERE r.RegionCode IN (SELECT DISTINCT RegionCode FROM dbo.Schools s WHERE s.SchoolCode = %1))")
                .arg(s),
            {"Ostans.OstanCode", "nvarchar(50)"}};
    // LIMIT 0 gives no rows but still names the three columns, so the importer receives a
    // described, empty result.
    case 9:
        return {QStringLiteral("SELECT 12 AS Gradeid, 1254251 AS CourseCode, '' AS Tosifi LIMIT 0"),
                {"int", "int", "nvarchar(100)"}};
    // The inner query groups by course and text, so a text that occurs under several grades or
    // topic codes is kept once, at its lowest topic code. Each text then ends in a line feed, the
    // last one too: course 606 in year 96 gives two lines.
    case 10:
        // The server joins the distinct objective texts of a course through XML, which writes
        // & < > as entities; objectives come in topic order here.
        return {
            QStringLiteral(
                "WITH uni AS (SELECT DISTINCT mc.Grade AS GradeId, ct.CourseCode, ct.TopicCode, ct.Description AS sharh FROM dbo.CourseTopics ct JOIN dbo.MajorCourses mc ON ct.CourseCode = mc.CourseCode WHERE ct.TimeYear = %1), texts AS (SELECT CourseCode, group_concat(sharh, char(10)) || char(10) AS sharh FROM (SELECT CourseCode, replace(replace(replace(sharh, '&', '&amp;'), '<', '&lt;'), '>', '&gt;') AS sharh, min(TopicCode) AS topic FROM uni GROUP BY CourseCode, sharh ORDER BY CourseCode, topic) GROUP BY CourseCode) SELECT DISTINCT u.GradeId, u.CourseCode, t.sharh FROM uni u JOIN texts t ON t.CourseCode = u.CourseCode")
                .arg(y),
            {"MajorCourses.Grade", "CourseTopics.CourseCode", "nvarchar(max)"}};
    // The same score rows are repeated for exammodel 1, 2 and 3, so one pupil with one course
    // yields three rows. The grade comes from the history row, as CourseScores has no such column.
    case 11: {
        QStringList blocks;
        for (int turn = 1; turn <= 3; ++turn)
            blocks
                << QStringLiteral(
                       "SELECT TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, CourseCode, StudentCode, %1 AS exammodel, Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 FROM uni")
                       .arg(turn);
        // The two-argument arg fills both places in one pass, so a "%2" inside the first value
        // would not be replaced again.
        return {
            QStringLiteral(
                "WITH uni AS (SELECT cs.TimeYear, cs.TimeDore, cs.SchoolCode, h.Grade AS GradeId, cs.ClassCode, cs.CourseCode, cs.StudentCode, 0 AS Val1, 0 AS Val2, 0 AS Val3, 0 AS Val4, '' AS Tosifi1, '' AS Tosifi2, '' AS Tosifi3, '' AS Tosifi4 FROM dbo.Histories h JOIN dbo.CourseScores cs ON h.StudentCode = cs.StudentCode AND h.TimeYear = cs.TimeYear AND h.TimeDore = cs.TimeDore AND h.SchoolCode = cs.SchoolCode AND h.ClassCode = cs.ClassCode WHERE h.TimeYear = %1 AND h.TimeDore = 1 AND h.SchoolCode = %2) ")
                    .arg(y, s) +
                blocks.join(QStringLiteral(" UNION ")),
            {"CourseScores.TimeYear", "CourseScores.TimeDore", "CourseScores.SchoolCode", "Histories.Grade",
             "CourseScores.ClassCode", "CourseScores.CourseCode", "CourseScores.StudentCode", "int", "bit",
             "bit", "bit", "bit", "nvarchar(100)", "nvarchar(100)", "nvarchar(100)", "nvarchar(100)"}};
    }
    }
    // Reached for a step number outside 1 to 11, since each case returns.
    throw AppError(QStringLiteral("مرحله %1 در استخراج وجود ندارد.").arg(step.number));
}

// The declared type of a source column, as the server's catalogue gives it.
QString declaredType(QSqlDatabase& d, const QString& tableColumn)
{
    const QString table = tableColumn.section(QLatin1Char('.'), 0, 0);
    const QString column = tableColumn.section(QLatin1Char('.'), 1);
    QSqlQuery q(d);
    // The second argument limits the lookup to the attached file. The type comes back as written
    // in the create table statement: Students.NationalCode gives nvarchar(10). An unknown table
    // yields no rows and ends in the same error as an unknown column.
    if (!q.exec(QStringLiteral("select name, type from pragma_table_info(%1, 'dbo')").arg(sql::quote(table))))
        throw AppError(driverText(q.lastError()));
    while (q.next())
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return q.value(1).toString();
    throw AppError(QStringLiteral("Invalid column name '%1'.").arg(tableColumn));
}

} // namespace

SampleSource::SampleSource(const QString& path) : m_path(path)
{
    // Gives each object a connection name of its own, so several sources can be open at once; the
    // atomic counter keeps the names apart across threads too.
    static QAtomicInt counter;
    m_name = QStringLiteral("KestrovaSample%1").arg(counter.fetchAndAddRelaxed(1));
}

SampleSource::~SampleSource()
{
    // Results from open() hold queries on this connection, so they must be released before the
    // source is destroyed.
    dropConnection(m_name);
}

bool SampleSource::isOpen() const
{
    // The false argument looks the connection up without opening it, so asking has no side effect.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void SampleSource::connect()
{
    if (isOpen())
        return;
    // Attaching a path that does not exist would make SQLite create an empty database there, and
    // the fault would show later as missing tables.
    if (!QFile::exists(m_path))
        throw AppError(QStringLiteral("Cannot open database \"%1\" requested by the login.").arg(m_path));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // The main database is an empty one in memory; the file is attached beside it as dbo, which
    // makes names such as dbo.Students resolve. The path is bound as a value, so quotes in it need
    // no escaping.
    d.setDatabaseName(QStringLiteral(":memory:"));
    QString error;
    if (!d.open()) {
        error = driverText(d.lastError());
    } else {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("attach database ? as dbo"));
        q.addBindValue(m_path);
        if (!q.exec())
            error = driverText(q.lastError());
    }
    if (!error.isEmpty()) {
        // Closing makes isOpen() false again, so a later connect() starts afresh instead of
        // returning early.
        d.close();
        throw AppError(error);
    }
}

std::unique_ptr<Result> SampleSource::open(const Step& step)
{
    // Does nothing on an open connection, so a caller may go straight to open().
    connect();
    QSqlDatabase d = QSqlDatabase::database(m_name, false);
    const StepQuery sq = stepQuery(step);
    QSqlQuery q(d);
    // Has to be set before exec to take effect; rows are then read once, in order, without being
    // kept.
    q.setForwardOnly(true);
    if (!q.exec(sq.text))
        throw AppError(driverText(q.lastError()));
    const QSqlRecord r = q.record();
    // Types are matched to columns by index below, so a query and a type list of different lengths
    // must stop here.
    if (r.count() != sq.types.size())
        throw AppError(
            QStringLiteral("مرحله %1: شمار ستون‌ها درست نیست.").arg(step.number));
    QList<ColumnDesc> columns;
    for (int i = 0; i < r.count(); ++i) {
        const QString& t = sq.types.at(i);
        // A dot marks "Table.Column", whose type is looked up in the catalogue; a converted type
        // such as nvarchar(30) has no dot and is described directly.
        columns << describe(r.fieldName(i), t.contains(QLatin1Char('.')) ? declaredType(d, t) : t);
    }
    return std::make_unique<QueryResult>(std::move(q), std::move(columns));
}

} // namespace extract
