// Import of a large school's score sheet (1,500 pupils, 12 courses, 3 turns: 54,000 rows) from an
// in-memory result through the extraction's import, against a bare SQLite bulk insert of the same
// rows in one transaction (sqlite3 API, one prepared statement, values bound as they are held, the
// store's file settings), without and with the key index every extraction builds. Prints both.
#include "data/extract/import.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using extract::ColumnDesc;
using extract::SourceType;

constexpr int Pupils = 1500;
constexpr int CoursesPerPupil = 12;
constexpr int Turns = 3;
// An odd number, so the median is a run that really took place.
constexpr int Rounds = 9;

// The order is the contract with scoreRows(), whose values have no names: twelve number columns
// first, then four texts, sixteen in all. bareRows() splits each row at the same place.
QList<ColumnDesc> scoreColumns()
{
    QList<ColumnDesc> c;
    for (const char* n : {"TimeYear", "TimeDore"})
        c << ColumnDesc{QString::fromLatin1(n), SourceType::Integer, 0};
    c << ColumnDesc{QStringLiteral("SchoolCode"), SourceType::BigInt, 0};
    for (const char* n : {"GradeId", "ClassCode", "CourseCode"})
        c << ColumnDesc{QString::fromLatin1(n), SourceType::Integer, 0};
    c << ColumnDesc{QStringLiteral("StudentCode"), SourceType::BigInt, 0};
    c << ColumnDesc{QStringLiteral("exammodel"), SourceType::Integer, 0};
    for (const char* n : {"Val1", "Val2", "Val3", "Val4"})
        c << ColumnDesc{QString::fromLatin1(n), SourceType::Bit, 0};
    for (const char* n : {"Tosifi1", "Tosifi2", "Tosifi3", "Tosifi4"})
        c << ColumnDesc{QString::fromLatin1(n), SourceType::Text, 100};
    return c;
}

// The rows as the ODBC driver delivers them: int, qlonglong, uint for bit, QString.
QList<QVariantList> scoreRows()
{
    QList<QVariantList> rows;
    rows.reserve(Pupils * CoursesPerPupil * Turns);
    for (int p = 0; p < Pupils; ++p) {
        // One bit for each grade, 1 to 32: pupil 8 gives 8 % 6 = 2 and so 1 << 2 = 4.
        const int grade = 1 << (p % 6);
        for (int c = 0; c < CoursesPerPupil; ++c)
            for (int t = 1; t <= Turns; ++t)
                rows.append({96, 1, qlonglong(11223344), grade, 10 + p / 25, (p % 6 + 1) * 100 + c + 1,
                             qlonglong(960000 + p), t, 0u, 0u, 0u, 0u, QString(), QString(), QString(),
                             QString()});
    }
    return rows;
}

// The rows as a bare program would hold them: numbers and texts, bound without any conversion.
struct BareRow {
    // Columns 0 to 11 of a row, in the order of scoreColumns(); texts holds columns 12 to 15.
    qint64 numbers[12];
    QString texts[4];
};

// Called once before any timing, so the cost of unpacking the QVariants does not fall on the bare
// insert.
QList<BareRow> bareRows(const QList<QVariantList>& rows)
{
    QList<BareRow> out;
    out.reserve(rows.size());
    for (const QVariantList& row : rows) {
        BareRow b;
        for (int i = 0; i < 12; ++i)
            b.numbers[i] = row.at(i).toLongLong();
        for (int i = 0; i < 4; ++i)
            b.texts[i] = row.at(12 + i).toString();
        out << b;
    }
    return out;
}

// Opening the store and building the in-memory result come before the timer starts. The import,
// the index if asked for, and the commit are inside it.
double viaImport(const QString& dir, const QList<QVariantList>& rows, bool keyIndex)
{
    store::setPath(QDir(dir).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    extract::MemoryResult result(scoreColumns(), rows);
    QStringList log;
    QElapsedTimer timer;
    timer.start();
    {
        store::Transaction t;
        extract::importTable(QStringLiteral("TosifiScore"), result, nullptr, log);
        if (keyIndex)
            store::exec(schema::scoreKeyIndexStatement());
        // Committed before the time is read, so that writing the rows to the file counts here as
        // it does in bare().
        t.commit();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    store::close();
    return ms;
}

// SQLITE_DONE is accepted because sqlite3_step() returns it for a finished insert. Any other code
// ends the process, since a failed step would make the comparison worthless.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same file settings as the store: page size 4096, rollback journal, synchronous=FULL.
double bare(const QString& dir, const QList<BareRow>& rows, bool keyIndex)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(dir).filePath(QStringLiteral("bare.db")).toUtf8().constData(), &db), db);
    // The page size has to come before the first table: SQLite fixes it once the database has been
    // written.
    check(sqlite3_exec(db, "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL",
                       nullptr, nullptr, nullptr),
          db);
    QElapsedTimer timer;
    timer.start();
    // Without this each insert would be a transaction of its own, with its own journal and sync.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(
              db,
              "create table TosifiScore (TimeYear INTEGER, TimeDore INTEGER, SchoolCode LARGEINT, GradeId "
              "INTEGER, ClassCode INTEGER, CourseCode INTEGER, StudentCode LARGEINT, exammodel INTEGER, Val1 "
              "LOGICAL, Val2 LOGICAL, Val3 LOGICAL, Val4 LOGICAL, Tosifi1 WIDECHAR(100), Tosifi2 "
              "WIDECHAR(100), Tosifi3 WIDECHAR(100), Tosifi4 WIDECHAR(100))",
              nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into TosifiScore values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1,
                             &insert, nullptr),
          db);
    for (const BareRow& row : rows) {
        // SQLite numbers its parameters from 1, so the numbers take 1 to 12 and the texts 13 to
        // 16.
        for (int i = 0; i < 12; ++i)
            sqlite3_bind_int64(insert, i + 1, row.numbers[i]);
        // The length is in bytes: ten UTF-16 units are 20. SQLITE_STATIC makes SQLite keep the
        // pointer without copying, which holds because rows outlives every step.
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text16(insert, 13 + i, row.texts[i].utf16(),
                                int(row.texts[i].size() * sizeof(char16_t)), SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        // The statement must be reset before the next row can be bound to it.
        sqlite3_reset(insert);
    }
    // Needed before sqlite3_close(), which refuses to close a connection that still has a
    // statement.
    sqlite3_finalize(insert);
    // Built after the rows and inside the same transaction, as in viaImport(), so that both sides
    // do the work in the same order.
    if (keyIndex)
        check(sqlite3_exec(db, schema::scoreKeyIndexStatement().toUtf8().constData(), nullptr, nullptr,
                           nullptr),
              db);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

// Takes a copy, so the caller's list keeps its order. The list must not be empty; of nine values,
// index 4 is returned.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QVariantList> rows = scoreRows();
    const QList<BareRow> plain = bareRows(rows);
    double ratio[2] = {0, 0}, ours[2] = {0, 0}, theirs[2] = {0, 0};
    // The flag also serves as the index of the three arrays: 0 without the key index, 1 with it.
    for (const bool keyIndex : {false, true}) {
        QList<double> imports, bares;
        for (int round = 0; round < Rounds; ++round) {
            // Each run gets new folders under the current directory, so both sides start from an
            // empty file on the same disk. They are deleted at the end of the round.
            QTemporaryDir a(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
            QTemporaryDir b(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
            imports << viaImport(a.path(), rows, keyIndex);
            bares << bare(b.path(), plain, keyIndex);
        }
        const double imp = median(imports), base = median(bares);
        ratio[keyIndex] = imp / base;
        ours[keyIndex] = imp;
        theirs[keyIndex] = base;
        std::printf(
            "import of %lld score rows %s the key index: extraction import %.1f ms, bare insert binding "
            "values directly %.1f ms (median of %d), ratio %.2f\n",
            static_cast<long long>(rows.size()), keyIndex ? "with" : "without", imp, base, Rounds,
            ratio[keyIndex]);
    }
    std::printf(
        "import: without the key index %.1f ms vs bare %.1f ms, ratio %.2f; with it %.1f ms vs bare %.1f "
        "ms, ratio %.2f (goal <= 1.5 each)\n",
        ours[0], theirs[0], ratio[0], ours[1], theirs[1], ratio[1]);
    return 0;
}
