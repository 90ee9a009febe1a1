/*
 * Describes the local tables as plain Table and Column values and turns them into SQL text:
 * create, seed and index statements. No database is opened here; the callers run the strings. The
 * two table lists are built once, on first use, and then stay unchanged, so the pointers that
 * table() and Table::column() hand out into them can be kept. width() and checkLength() rest on
 * the same two lookups, so a width edited in a list moves both the generated create statement and
 * the limit on input.
 */
#include "data/store/schema.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"

namespace schema {

QString wideChar(int width)
{
    return QStringLiteral("WIDECHAR(%1)").arg(width);
}

namespace {

// Width stays 0 here, which checkLength() takes as "no limit"; a Memo column such as sharh is
// therefore never measured.
Column col(const char* name, const QString& type, bool notNull = false)
{
    return Column{QString::fromLatin1(name), type, 0, notNull};
}

// The one number goes into both the declared type and the width field, so the two cannot drift
// apart: 30 gives WIDECHAR(30) and a limit of 30.
Column text(const char* name, int width, bool notNull = false)
{
    return Column{QString::fromLatin1(name), wideChar(width), width, notNull};
}

// In TosifiScore2 five of the eight score key columns refuse null; SchoolCode, GradeId and
// ClassCode may be null.
QList<Table> makeStartup()
{
    return {
        Table{QStringLiteral("TosifiScore2"),
              {col("TimeYear", Integer, true), col("TimeDore", Integer, true), col("SchoolCode", LargeInt),
               col("GradeId", Integer), col("ClassCode", Integer), col("CourseCode", Integer, true),
               text("CourseName", 30), col("StudentCode", LargeInt, true), text("FirstName", 30),
               text("LastName", 30), col("exammodel", Integer, true), col("Val1", Logical),
               col("Val2", Logical), col("Val3", Logical), col("Val4", Logical), text("Tosifi1", 100),
               text("Tosifi2", 100), text("Tosifi3", 100), text("Tosifi4", 100)}},
        Table{QStringLiteral("schoolmanager"), {text("modirname", 50), text("mejraee", 50)}},
        Table{QStringLiteral("courseradif"),
              {col("Radif", Integer), col("GradeId", Integer), col("CourseCode", Integer)}},
    };
}

// Source types of the columns the extraction does not convert, as the source system declares
// them: codes are int, the pupil and school codes bigint, national code and dates short text.
QList<Table> makeExtraction()
{
    return {
        Table{QStringLiteral("Students"),
              {col("StudentCode", LargeInt), text("FirstName", 30), text("LastName", 30),
               text("NationalCode", 10), text("FatherName", 30), text("IssuePlace", 50),
               text("BirthDate", 10), text("BirthPlace", 50)}},
        Table{QStringLiteral("Times"),
              {col("TimeYear", Integer), col("TimeDore", Integer), text("Description", 50)}},
        Table{QStringLiteral("Courses"),
              {col("GradeId", Integer), col("CourseCode", Integer), text("CourseName", 30)}},
        Table{QStringLiteral("Teachers"),
              {col("TeacherCode", Integer), text("FirstName", 30), text("LastName", 30)}},
        Table{QStringLiteral("ClassGroups"),
              {col("TimeYear", Integer), col("TimeDore", Integer), col("SchoolCode", LargeInt),
               col("ClassCode", Integer), text("ClassName", 50), col("TeacherCode", Integer),
               col("GradeId", Integer)}},
        Table{QStringLiteral("Schools"),
              {col("SchoolCode", LargeInt), text("SchoolName", 50), col("RegionCode", Integer)}},
        Table{QStringLiteral("Regions"),
              {col("RegionCode", Integer), text("RegionName", 50), col("OstanCode", Integer)}},
        Table{QStringLiteral("Ostans"), {col("OstanCode", Integer), text("OstanName", 50)}},
        Table{QStringLiteral("TosifiTbl"),
              {col("Gradeid", Integer), col("CourseCode", Integer), text("Tosifi", 100)}},
        Table{QStringLiteral("CourseTopics"),
              {col("GradeId", Integer), col("CourseCode", Integer), col("sharh", Memo)}},
        Table{QStringLiteral("TosifiScore"),
              {col("TimeYear", Integer), col("TimeDore", Integer), col("SchoolCode", LargeInt),
               col("GradeId", Integer), col("ClassCode", Integer), col("CourseCode", Integer),
               col("StudentCode", LargeInt), col("exammodel", Integer), col("Val1", Logical),
               col("Val2", Logical), col("Val3", Logical), col("Val4", Logical), text("Tosifi1", 100),
               text("Tosifi2", 100), text("Tosifi3", 100), text("Tosifi4", 100)}},
    };
}

} // namespace

// There is no "if not exists", so running the result for a table already there fails. For
// schoolmanager it gives "create table schoolmanager (modirname WIDECHAR(50), mejraee
// WIDECHAR(50))".
QString Table::createStatement() const
{
    QStringList defs;
    for (const Column& c : columns)
        defs << c.name + QLatin1Char(' ') + c.type + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
    return QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", ")));
}

// The pointer leads into this table's own list and lasts only as long as that list is left alone.
// Null when no column has the name.
const Column* Table::column(const QString& n) const
{
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A function's static is built on the first call, even when several threads arrive together, and
// is never changed after it.
const QList<Table>& startupTables()
{
    static const QList<Table> tables = makeStartup();
    return tables;
}

const QList<Table>& extractionTables()
{
    static const QList<Table> tables = makeExtraction();
    return tables;
}

// Whole names are compared, so TosifiScore and TosifiScore2 stay apart. The start-up list is
// searched first; an unknown name gives null, which the caller must test.
const Table* table(const QString& name)
{
    for (const QList<Table>* list : {&startupTables(), &extractionTables()})
        for (const Table& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

// The name must be in one of the two lists, since the lookup's result is used without a test for
// null.
QString createStatement(const QString& startupTable)
{
    // This text differs from the generated one only in the explicit NULL and the space before it,
    // which SQLite accepts without effect.
    if (startupTable == QLatin1String("courseradif")) // declared as the data model writes it
        return QStringLiteral(
            "create table courseradif (Radif INTEGER, GradeId INTEGER, CourseCode INTEGER  NULL)");
    return table(startupTable)->createStatement();
}

// Fills modirname with a placeholder and leaves mejraee null. It is a plain insert: each run adds
// another row, so it belongs right after the table's creation.
QString schoolmanagerSeed()
{
    return QStringLiteral("insert into   schoolmanager (modirname) values('نام مدیر')");
}

// Radif runs on across the grades instead of starting again in each. Grade 1 has seven courses,
// numbered 1 to 7, so course 202, first of grade 2, gets 8 and course 201 gets 9; the last, 612,
// gets 53.
QStringList courseradifSeed()
{
    struct Grade {
        int code;
        QList<int> courses;
    };
    // The order inside each list is data: it decides the Radif. Moving or inserting a course
    // renumbers everything after it, in the later grades too.
    static const QList<Grade> grades = {
        {1, {101, 102, 103, 104, 105, 106, 107}},
        {2, {202, 201, 203, 204, 205, 206, 207, 210}},
        {4, {302, 301, 303, 304, 305, 306, 307, 308, 310}},
        {8, {402, 401, 403, 404, 405, 406, 407, 408, 410}},
        {16, {502, 501, 503, 504, 505, 506, 507, 508, 510}},
        {32, {601, 602, 603, 604, 605, 607, 608, 609, 610, 611, 612}},
    };
    QStringList out;
    int radif = 0;
    for (const Grade& g : grades)
        for (int course : g.courses)
            out << QStringLiteral("insert into courseradif (radif,GradeId,coursecode) values(%1,%2,%3)")
                       .arg(++radif)
                       .arg(g.code)
                       .arg(course);
    return out;
}

// The names hold for both score tables, whose columns are spelled alike.
const QStringList& scoreKeyFields()
{
    static const QStringList f = {QStringLiteral("TimeYear"),    QStringLiteral("TimeDore"),
                                  QStringLiteral("SchoolCode"),  QStringLiteral("GradeId"),
                                  QStringLiteral("ClassCode"),   QStringLiteral("CourseCode"),
                                  QStringLiteral("StudentCode"), QStringLiteral("exammodel")};
    return f;
}

// Four of the eight key columns are indexed, ClassCode first, so a search by class alone can use
// it too. The index is not unique: rows equal in these four columns are allowed.
QString scoreKeyIndexStatement()
{
    return QStringLiteral(
        "create index if not exists TosifiScoreKey on TosifiScore (ClassCode, StudentCode, CourseCode, exammodel)");
}

QString scoreCourseIndexStatement()
{
    // Partial: only the ranking's statement, which asks for rows with a level, can use it, so that
    // the class-level statements keep their plans on the key index.
    return QStringLiteral("create index if not exists TosifiScoreCourse on TosifiScore (GradeId, CourseCode) "
                          "where (Val1 or Val2 or Val3 or Val4)");
}

// Gives thirteen statements: the two score indexes, then one for each table below. Each table must
// exist when its statement runs, as "if not exists" speaks for the index alone. Changing the
// columns here does not rebuild an index already stored under the same name.
QStringList joinIndexStatements()
{
    QStringList out{scoreKeyIndexStatement(), scoreCourseIndexStatement()};
    const char* const keys[][2] = {
        {"Students", "StudentCode"},
        {"Courses", "GradeId, CourseCode"},
        {"CourseTopics", "GradeId, CourseCode"},
        {"courseradif", "GradeId, coursecode"},
        {"ClassGroups", "ClassCode, GradeId"},
        {"Teachers", "TeacherCode"},
        {"Schools", "SchoolCode"},
        {"Regions", "RegionCode"},
        {"Ostans", "OstanCode"},
        {"Times", "TimeYear, TimeDore"},
        {"TosifiTbl", "Gradeid, CourseCode"},
    };
    // The name "table" hides the function table() inside this loop. Both %1 are filled from it:
    // Courses gives the index CoursesKey on Courses (GradeId, CourseCode).
    for (const auto& [table, columns] : keys)
        out << QStringLiteral("create index if not exists %1Key on %1 (%2)")
                   .arg(QLatin1String(table), QLatin1String(columns));
    return out;
}

// An unknown name throws here, while checkLength() lets it pass: a limit asked for must exist.
int width(const QString& tableName, const QString& columnName)
{
    const Table* t = table(tableName);
    const Column* c = t ? t->column(columnName) : nullptr;
    if (!c)
        throw AppError(QStringLiteral("ستون %1.%2 در ساختار اطلاعات نیست.").arg(tableName, columnName));
    return c->width;
}

// The length is counted in UTF-16 units, so a character outside the basic plane counts as two. For
// a width of 30, a text of 30 passes and one of 31 is refused. Unknown columns and those of width
// 0 accept any length.
void checkLength(const QString& tableName, const QString& columnName, const QString& value)
{
    const Table* t = table(tableName);
    const Column* c = t ? t->column(columnName) : nullptr;
    if (c && c->width > 0 && value.size() > c->width)
        throw AppError(
            QStringLiteral(
                "متن وارد شده %1 نویسه دارد؛ این بخش حداکثر %2 نویسه می‌پذیرد.")
                .arg(persian::number(value.size()), persian::number(c->width)));
}

} // namespace schema
