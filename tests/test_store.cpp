/*
 * Drives the store layer against real SQLite files in temporary folders, and checks the helpers
 * beside it that build SQL literals, explain engine errors, check column widths and fold Persian
 * letters. A test that needs a file makes its own TempStore, runs the start-up path through
 * open(), where an empty text means success, and then looks at the result through store::query,
 * store::scalar or rows. The store functions take no connection argument, so the code works on one
 * current store at a time; a test closes it before it compares the file's bytes or changes its
 * permissions. A slot whose name ends in _data fills a table, and the slot of the same name then
 * runs once for each row of it.
 */
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/overview/proofread.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

const QString Null = QStringLiteral("NULL"); // a NULL cell, apart from an empty text

QStringList columnsOf(const QString& table)
{
    QStringList out;
    QSqlQuery q = store::query(QStringLiteral("pragma table_info(%1)").arg(table));
    while (q.next())
        out << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() +
                   (q.value(3).toInt() ? QStringLiteral(" NOT NULL") : QString());
    return out;
}

} // namespace

// Keeps no fields: what a test needs lives in its own locals, so a single test can be run by name
// without the ones before it.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesTablesAndSeeds();
    void laterStartsAddNothing();
    void onlyMissingTablesAreCreated();
    void emptyExistingTableIsNotReseeded();
    void damagedFileIsLeftAsItWas_data();
    void damagedFileIsLeftAsItWas();
    void fileThatCannotBeCreatedShowsEngineText();
    void persianCollationOrdersNames();
    void transactionRollsBackUnlessCommitted();
    void textLiteralsKeepEveryCharacter();
    void codeLiteralsAreNumbersOnly();
    void booleanLiteralsAndTypedTruth();
    void engineTextsAreExplained_data();
    void engineTextsAreExplained();
    void storedBooleanReadOneWay_data();
    void storedBooleanReadOneWay();
    void textLongerThanColumnIsRefused();
    void foldingIgnoresLetterForms();
    void sameLetterTable_data();
    void sameLetterTable();
    void fileHeldByAnotherProgramIsExplained();
    void readOnlyFileIsExplained();
};

void TestStore::firstStartCreatesTablesAndSeeds()
{
    TempStore t;
    // Shows that making a TempStore creates no file, so the file found after open() comes from the
    // start-up path.
    QVERIFY(!QFile::exists(t.file()));
    QCOMPARE(t.open(), QString());
    QVERIFY(QFile::exists(t.file()));
    // The page size is kept in the file, but synchronous belongs to the connection and has to be
    // set again at each open. Both are read back from the engine instead of being taken on trust
    // from the code that sets them.
    QCOMPARE(store::scalar(QStringLiteral("pragma page_size")).toInt(), 4096);
    QCOMPARE(store::scalar(QStringLiteral("pragma synchronous")).toInt(), 3); // EXTRA
    QCOMPARE(store::scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));

    // The whole list is compared, so a changed order, type or NOT NULL fails too. SQLite does not
    // enforce a width such as WIDECHAR(30); it takes from the declared type only how values are
    // converted, which is why lengths are checked separately in schema::checkLength.
    QCOMPARE(
        columnsOf(QStringLiteral("TosifiScore2")),
        QStringList({"TimeYear INTEGER NOT NULL", "TimeDore INTEGER NOT NULL", "SchoolCode LARGEINT",
                     "GradeId INTEGER", "ClassCode INTEGER", "CourseCode INTEGER NOT NULL",
                     "CourseName WIDECHAR(30)", "StudentCode LARGEINT NOT NULL", "FirstName WIDECHAR(30)",
                     "LastName WIDECHAR(30)", "exammodel INTEGER NOT NULL", "Val1 LOGICAL", "Val2 LOGICAL",
                     "Val3 LOGICAL", "Val4 LOGICAL", "Tosifi1 WIDECHAR(100)", "Tosifi2 WIDECHAR(100)",
                     "Tosifi3 WIDECHAR(100)", "Tosifi4 WIDECHAR(100)"}));
    QCOMPARE(columnsOf(QStringLiteral("schoolmanager")),
             QStringList({"modirname WIDECHAR(50)", "mejraee WIDECHAR(50)"}));
    QCOMPARE(columnsOf(QStringLiteral("courseradif")),
             QStringList({"Radif INTEGER", "GradeId INTEGER", "CourseCode INTEGER"}));

    // rows gives one text per record with the cells joined by "|", and prints a NULL cell as the
    // marker passed to it. The seeded record therefore has a name and a real NULL in mejraee, not
    // an empty text.
    QCOMPARE(rows(QStringLiteral("select modirname, mejraee from schoolmanager"), Null),
             QStringList({QStringLiteral("نام مدیر|NULL")}));
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore2")).toInt(), 0);

    // Stored order is insertion order: Radif 1..53 along the grades, x02 before x01 in grades two to five.
    const QStringList radif =
        rows(QStringLiteral("select Radif, GradeId, CourseCode from courseradif"), Null);
    // Checked before the loop so that a short or doubled seed is reported as a wrong count first.
    QCOMPARE(radif.size(), 53);
    for (int i = 0; i < radif.size(); ++i)
        QCOMPARE(radif[i].section(QLatin1Char('|'), 0, 0).toInt(), i + 1);
    // GradeId is a power of two: a course code starting with digit n goes with 2 to the power n-1.
    // Row 16, for example, has course 302 and so GradeId 4, and 601 goes with 32. The query has no
    // "order by", so this list also fixes the order in which the seed is inserted.
    const QStringList expected = {
        "1|1|101",   "2|1|102",   "3|1|103",   "4|1|104",   "5|1|105",   "6|1|106",   "7|1|107",
        "8|2|202",   "9|2|201",   "10|2|203",  "11|2|204",  "12|2|205",  "13|2|206",  "14|2|207",
        "15|2|210",  "16|4|302",  "17|4|301",  "18|4|303",  "19|4|304",  "20|4|305",  "21|4|306",
        "22|4|307",  "23|4|308",  "24|4|310",  "25|8|402",  "26|8|401",  "27|8|403",  "28|8|404",
        "29|8|405",  "30|8|406",  "31|8|407",  "32|8|408",  "33|8|410",  "34|16|502", "35|16|501",
        "36|16|503", "37|16|504", "38|16|505", "39|16|506", "40|16|507", "41|16|508", "42|16|510",
        "43|32|601", "44|32|602", "45|32|603", "46|32|604", "47|32|605", "48|32|607", "49|32|608",
        "50|32|609", "51|32|610", "52|32|611", "53|32|612"};
    QCOMPARE(radif, expected);

    // Start-up must leave the extraction tables out; the failure message names the first one
    // found.
    for (const schema::Table& e : schema::extractionTables())
        QVERIFY2(!store::tableExists(e.name), qPrintable(e.name));
}

void TestStore::laterStartsAddNothing()
{
    TempStore t;
    QCOMPARE(t.open(), QString());
    // Changes the seeded record so that a second seeding would show: either the old name would be
    // back or there would be two records.
    store::exec(QStringLiteral("update schoolmanager set modirname='x'"));
    QCOMPARE(t.open(), QString());
    QCOMPARE(t.open(), QString());
    // Seeding again without creating the table would give 106 here.
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from courseradif")).toInt(), 53);
    QCOMPARE(rows(QStringLiteral("select modirname from schoolmanager"), Null), QStringList({"x"}));
}

void TestStore::onlyMissingTablesAreCreated()
{
    TempStore t;
    QCOMPARE(t.open(), QString());
    // Leaves a store with one table missing and user data in the others, so creation has to be
    // decided table by table and not once for the whole file.
    store::exec(QStringLiteral("drop table courseradif"));
    store::exec(QStringLiteral("update schoolmanager set modirname='kept'"));
    // Gives values for the five NOT NULL columns; the rest of the record stays NULL.
    store::exec(
        QStringLiteral("insert into TosifiScore2 (TimeYear, TimeDore, CourseCode, StudentCode, exammodel) "
                       "values (96, 1, 301, 5, 1)"));
    QCOMPARE(t.open(), QString());
    // The dropped table is back with its full seed, while the edited name and the inserted score
    // are untouched.
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from courseradif")).toInt(), 53);
    QCOMPARE(rows(QStringLiteral("select modirname from schoolmanager"), Null), QStringList({"kept"}));
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore2")).toInt(), 1);
}

// Seeding goes with creating a table, not with finding it empty: records that were deleted stay
// deleted at the next start.
void TestStore::emptyExistingTableIsNotReseeded()
{
    TempStore t;
    QCOMPARE(t.open(), QString());
    store::exec(QStringLiteral("delete from courseradif"));
    store::exec(QStringLiteral("delete from schoolmanager"));
    QCOMPARE(t.open(), QString());
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from courseradif")).toInt(), 0);
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from schoolmanager")).toInt(), 0);
}

void TestStore::damagedFileIsLeftAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero bytes") << QByteArray();
    // The text is 41 bytes long, so 300 copies make 12300 bytes, a little over three pages of
    // 4096. The file is thus refused for its content and not for being too short to hold a header.
    QTest::newRow("random bytes")
        << QByteArray("\x13\x7f garbage that is not a database at all ").repeated(300);
    {
        // The first half of a real store: the header claims pages that are not there.
        TempStore real;
        real.open();
        // Closed before the file is read, so that the bytes are those of a finished store and no
        // connection is left on a folder about to go.
        store::close();
        const QByteArray whole = readAll(real.file());
        QTest::newRow("cut in half") << whole.left(whole.size() / 2);
    }
}

void TestStore::damagedFileIsLeftAsItWas()
{
    QFETCH(QByteArray, bytes);
    TempStore t;
    writeAll(t.file(), bytes);
    const QString shown = t.open();
    // The tag is wrapped in a QByteArray because comparing two char pointers would compare
    // addresses. Only the cut store may open without a message; the other rows have to reach the
    // exact text below.
    if (QByteArray(QTest::currentDataTag()) == "cut in half" && shown.isEmpty()) {
        // SQLite may read the surviving pages; then nothing may have been written either.
        QCOMPARE(readAll(t.file()), bytes);
        return;
    }
    // SQLite itself accepts a file of zero bytes as a new, empty database, so for that row the
    // message has to come from the store's own check, before any table is created.
    QCOMPARE(shown,
             QStringLiteral("Cannot open \"%1\" database file").arg(QDir::toNativeSeparators(t.file())));
    // The connection is closed first, so that anything it would still write is in the file when
    // the bytes are compared.
    store::close();
    QCOMPARE(readAll(t.file()), bytes);
}

void TestStore::fileThatCannotBeCreatedShowsEngineText()
{
    TempStore t;
    // SQLite creates a missing file but not missing folders, so this open fails in the engine and
    // not on the file's content.
    store::setPath(t.dir() + QStringLiteral("/no/such/folder/Kestrova.abs"));
    // openOrCreate returns its message as an optional; no message becomes an empty text here,
    // which the next check rejects.
    const QString shown = store::openOrCreate().value_or(QString());
    QVERIFY(!shown.isEmpty());
    // The fixed "Cannot open" sentence is for a damaged file. Here the reason lies outside the
    // file, so the engine's own words must come through.
    QVERIFY2(!shown.startsWith(QStringLiteral("Cannot open")), qPrintable(shown));
    QVERIFY(!QFile::exists(t.dir() + QStringLiteral("/no/such/folder/Kestrova.abs")));
}

void TestStore::persianCollationOrdersNames()
{
    TempStore t;
    t.open();
    store::exec(QStringLiteral("create table n (name WIDECHAR(30))"));
    // Binary order would give ل before گ and ی before پ.
    for (const char* name : {"لطفی", "یزدانی", "گودرزی", "احمدی", "پاکزاد", "آذری", "چمران", "حسینی"})
        store::exec(QStringLiteral("insert into n values (%1)").arg(sql::quote(QString::fromUtf8(name))));
    // PERSIAN is no built-in collation of SQLite: the connection has to register it, or this query
    // fails. By code point ح (U+062D) would come before چ (U+0686) and ل (U+0644) before گ
    // (U+06AF); the expected list has both pairs the other way round. The names are inserted
    // unsorted, so the order can come only from the query.
    QCOMPARE(rows(QStringLiteral("select name from n order by name collate PERSIAN"), Null),
             QStringList({"آذری", "احمدی", "پاکزاد", "چمران", "حسینی", "گودرزی", "لطفی", "یزدانی"}));
}

void TestStore::transactionRollsBackUnlessCommitted()
{
    TempStore t;
    t.open();
    {
        // The inner block ends the life of tx without a commit, and its destructor has to undo the
        // update; the seeded name is therefore read after the block.
        store::Transaction tx;
        store::exec(QStringLiteral("update schoolmanager set modirname='a'"));
    }
    QCOMPARE(rows(QStringLiteral("select modirname from schoolmanager"), Null), QStringList({"نام مدیر"}));
    {
        store::Transaction tx;
        store::exec(QStringLiteral("update schoolmanager set modirname='b'"));
        // After the commit the destructor must leave the change alone, which the check after the
        // block shows.
        tx.commit();
    }
    QCOMPARE(rows(QStringLiteral("select modirname from schoolmanager"), Null), QStringList({"b"}));
    // A failing statement arrives as an exception, so callers need not test a result. Inside a
    // transaction this means that leaving by the exception destroys tx and rolls back.
    QVERIFY_THROWS_EXCEPTION(AppError, store::exec(QStringLiteral("select * from NoSuchTable")));
}

void TestStore::textLiteralsKeepEveryCharacter()
{
    TempStore t;
    t.open();
    // The texts cover what could end or change a literal: no characters at all, quotes alone and
    // in pairs, a whole statement, a backslash, which SQLite does not treat as an escape, a line
    // break, and the zero-width non-joiner U+200C found inside Persian words.
    const QStringList texts = {"",
                               "O'Brien",
                               "''",
                               "'; drop table schoolmanager; --",
                               "a\\b",
                               "خط اول\nخط دوم",
                               "نام\u200cخانوادگی"};
    for (const QString& text : texts) {
        // A round trip through the engine's parser: the quoted text is selected as a constant and
        // must come back unchanged, with no table or column type involved.
        QSqlQuery q = store::query(QStringLiteral("select ") + sql::quote(text));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), text);
    }
    // A quote inside the text is doubled, so a'b becomes 'a''b'.
    QCOMPARE(sql::quote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    // SQLite stops reading a statement at a NUL character, which would cut the literal in the
    // middle; quote therefore throws instead of returning a text that cannot arrive whole.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             sql::quote(QStringLiteral("before") + QChar(0) + QStringLiteral("after")));
}

void TestStore::codeLiteralsAreNumbersOnly()
{
    // Codes are put into SQL without quotes, so the result has to be a bare number; blanks around
    // it are dropped.
    QCOMPARE(sql::code(QStringLiteral(" 42 ")), QStringLiteral("42"));
    // This value is beyond the 32-bit limit of 2147483647, so codes must stay 64-bit on the way to
    // text.
    QCOMPARE(sql::code(qint64(12345678901)), QStringLiteral("12345678901"));
    // The text is judged as a whole: "4 or 1=1" starts with a valid number and is still refused,
    // as are empty and blank texts.
    for (const char* bad : {"", " ", "4 or 1=1", "1;drop", "x"})
        QVERIFY_THROWS_EXCEPTION(AppError, sql::code(QString::fromUtf8(bad)));
}

void TestStore::booleanLiteralsAndTypedTruth()
{
    TempStore t;
    t.open();
    QCOMPARE(sql::boolean(true), QStringLiteral("True"));
    QCOMPARE(sql::boolean(false), QStringLiteral("False"));
    // SQLite reads the word True as the integer 1, so the literal works unquoted in a statement.
    QCOMPARE(store::scalar(QStringLiteral("select ") + sql::boolean(true)).toInt(), 1);
    // Typed values from other drivers and from the models: QODBC's bit arrives as uint.
    QVERIFY(sql::isTrue(QVariant(true)) && !sql::isTrue(QVariant(false)) && sql::isTrue(QVariant(1u)) &&
            !sql::isTrue(QVariant(0u)) && sql::isTrue(QVariant(0.5)) && !sql::isTrue(QVariant(0.0)));
}

void TestStore::engineTextsAreExplained_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("first");
    QTest::newRow("locked") << "database is locked"
                            << QString::fromUtf8("فایل اطلاعات در دست برنامه دیگری است");
    QTest::newRow("read-only") << "attempt to write a readonly database"
                               << QString::fromUtf8("فایل اطلاعات فقط خواندنی است");
    QTest::newRow("full") << "database or disk is full" << QString::fromUtf8("فضای دیسک پر است");
    QTest::newRow("no table") << "no such table: Students"
                              << QString::fromUtf8("بخشی از اطلاعات در فایل نیست");
    // A text with no known explanation is shown as it is, so the expected beginning is the engine
    // text itself.
    QTest::newRow("other") << "UNIQUE constraint failed: x.a"
                           << "UNIQUE constraint failed: x.a";
    // With no engine text there is still something to show. The check on the ending holds for this
    // row too, since any text ends with an empty one.
    QTest::newRow("none") << "" << QString::fromUtf8("خطای پایگاه داده");
}

// The explanation comes first and the engine's own text stays, from QtSql and from SQLite's interface alike.
void TestStore::engineTextsAreExplained()
{
    QFETCH(QString, engine);
    QFETCH(QString, first);
    const QString text = store::errorText(engine);
    QVERIFY2(text.startsWith(first), qPrintable(text));
    QVERIFY(text.endsWith(engine));
    // The second argument of QSqlError is the database text and the first, the driver text, is
    // empty here; both overloads must give the same result.
    QCOMPARE(store::errorText(QSqlError(QString(), engine)), text);
}

void TestStore::storedBooleanReadOneWay_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("ticked");
    // Values as a LOGICAL column may hold them: as this program writes them, as a source or another
    // tool wrote them, and texts that numeric affinity keeps as text.
    const QList<QPair<const char*, bool>> cases = {
        {"0", false},     {"1", true},      {"0.5", true},    {"-1", true},       {"2", true},
        {"0.0", false},   {"'1'", true},    {"'0'", false},   {"'0.5'", true},    {"' 1 '", true},
        {"'True'", true}, {"'TRUE'", true}, {"'true'", true}, {"'False'", false}, {"'false'", false},
        {"''", false},    {"'yes'", false}, {"NULL", false},  {"True", true},     {"False", false},
        {"x'01'", false}, {"'nan'", false},
    };
    // The SQL literal doubles as the row's name, so a failure shows exactly which stored value was
    // misread.
    for (const auto& c : cases)
        QTest::newRow(c.first) << QString::fromLatin1(c.first) << c.second;
}

void TestStore::storedBooleanReadOneWay()
{
    QFETCH(QString, literal);
    QFETCH(bool, ticked);
    TempStore t;
    t.open();
    // LOGICAL is a type name SQLite does not know, so the column gets numeric affinity: '1' is
    // stored as the number 1, while 'True' stays text. isTrue thus meets numbers, texts, blobs and
    // NULL from one and the same column.
    store::exec(QStringLiteral("create table b (v LOGICAL)"));
    // The literal goes in unquoted on purpose: the row already holds SQL, with its own quotes
    // where it has any.
    store::exec(QStringLiteral("insert into b values (%1)").arg(literal));
    QSqlQuery q = store::query(QStringLiteral("select v from b"));
    QVERIFY(q.next());
    QCOMPARE(sql::isTrue(q.value(0)), ticked);
    // The same answer is needed after the value has turned into text: 0.5 becomes "0.5" and stays
    // true, NULL becomes an empty text and stays false.
    QCOMPARE(sql::isTrue(QVariant(q.value(0).toString())), ticked); // as a grid cell's text
}

void TestStore::textLongerThanColumnIsRefused()
{
    // Column names are matched without regard to case, as in SQL: the table declares this one as
    // mejraee.
    QCOMPARE(schema::width(QStringLiteral("schoolmanager"), QStringLiteral("MEJRAEE")), 50);
    QCOMPARE(schema::width(QStringLiteral("TosifiScore2"), QStringLiteral("Tosifi4")), 100);
    // A known column may have width 0, whereas an unknown one throws, as the next check shows; so
    // 0 never stands for a misspelt name.
    QCOMPARE(schema::width(QStringLiteral("CourseTopics"), QStringLiteral("sharh")), 0);
    QVERIFY_THROWS_EXCEPTION(AppError, schema::width(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi5")));
    // Exactly 50 characters fit. The letter U+0645 takes two bytes in UTF-8, so this is 100 bytes,
    // and the limit must count characters. Success shows in nothing being thrown.
    schema::checkLength(QStringLiteral("schoolmanager"), QStringLiteral("modirname"),
                        QString(50, QChar(0x0645)));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             schema::checkLength(QStringLiteral("schoolmanager"), QStringLiteral("MODIRNAME"),
                                                 QString(51, QChar(0x0645))));
    schema::checkLength(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi"),
                        QString(100, QLatin1Char('x')));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             schema::checkLength(QStringLiteral("TosifiScore"), QStringLiteral("Tosifi3"),
                                                 QString(101, QLatin1Char('x'))));
}

void TestStore::foldingIgnoresLetterForms()
{
    // Arabic yeh and kaf against Persian ones, in both directions.
    QVERIFY(persian::matches(QStringLiteral("کریمی"), QStringLiteral("كريمي")));
    QVERIFY(persian::matches(QStringLiteral("كريمي"), QStringLiteral("کریم")));
    // The typed words are looked for one by one: the text does not contain "احمد 90" as a whole,
    // but it contains "احمد" within the family name and "90" within 9001.
    QVERIFY(persian::matches(QStringLiteral("زهرا احمدی 9001"), QStringLiteral("احمد 90")));
    QVERIFY(!persian::matches(QStringLiteral("زهرا احمدی"), QStringLiteral("لطفی")));
    // An empty filter hides nothing.
    QVERIFY(persian::matches(QStringLiteral("anything"), QString()));
    // A code is shown in Persian digits and typed in whichever digits the keyboard gives.
    QVERIFY(persian::matches(QStringLiteral("زهرا احمدی 9001"), QStringLiteral("۹۰۰")));
    // These are the Arabic digits from U+0660, a different block from the Persian ones at U+06F0
    // in the check before; both must meet the plain 9001.
    QVERIFY(persian::matches(QStringLiteral("زهرا احمدی 9001"), QStringLiteral("٩٠٠١")));
    QVERIFY(persian::matches(QStringLiteral("کلاس ۱۰۱"), QStringLiteral("101")));
    // Folding digits must not loosen the comparison: 9002 shares three digits with 9001 and is
    // still no match.
    QVERIFY(!persian::matches(QStringLiteral("زهرا احمدی 9001"), QStringLiteral("۹۰۰۲")));
}

void TestStore::sameLetterTable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("persian");
    QTest::newRow("Arabic yeh") << u8("علي") << u8("علی");
    QTest::newRow("alef maksura") << u8("موسى") << u8("موسی");
    QTest::newRow("Arabic kaf") << u8("كتاب") << u8("کتاب");
    QTest::newRow("teh marbuta") << u8("مدرسة") << u8("مدرسه");
    QTest::newRow("mixed in one word") << u8("كريمي") << u8("کریمی");
    // A text already in Persian letters must pass unchanged, so folding twice gives the same as
    // folding once.
    QTest::newRow("Persian forms kept") << u8("یک کلاس خوب") << u8("یک کلاس خوب");
    // Letters with a hamza or madda keep their form: folding them as well would change words and
    // not just their spelling on another keyboard.
    QTest::newRow("other letters kept") << u8("آ ئ ؤ ۀ Ab 12") << u8("آ ئ ؤ ۀ Ab 12");
}

// One folding for the list filter and proof-reading: both find the Persian form for the typed one.
void TestStore::sameLetterTable()
{
    QFETCH(QString, typed);
    // The variable has the same name as the namespace. Before "::" the compiler looks only for
    // namespaces and types, so persian::matches(persian, typed) means both without a clash.
    QFETCH(QString, persian);
    QCOMPARE(persian::sameLetters(typed), persian);
    QVERIFY(persian::matches(persian, typed));
    QVERIFY(persian::matches(typed, persian));
    // Replacing the typed form finds the Persian one, and the quotation marks must survive on both
    // sides: the match covers exactly the folded letters.
    QCOMPARE(overview::replaceAll(u8("«") + persian + u8("»"), typed, QStringLiteral("X")), u8("«X»"));
}

void TestStore::fileHeldByAnotherProgramIsExplained()
{
    TempStore t;
    QCOMPARE(t.open(), QString());
    {
        // The connection gets a name of its own; without one it would replace Qt's default
        // connection.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(t.file());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // An exclusive transaction keeps other connections from writing until the rollback below.
        QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
        try {
            store::exec(QStringLiteral("update schoolmanager set modirname='x'"));
            // Reached only if the update did not throw.
            QFAIL("the update went through a lock");
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("فایل اطلاعات در دست برنامه دیگری است")),
                     qPrintable(e.text()));
            // The engine's own word stays in the message after the explanation.
            QVERIFY(e.text().contains(QStringLiteral("locked")));
        }
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        other.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; the block
    // above ends the lives of both.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    store::exec(QStringLiteral("update schoolmanager set modirname='x'")); // free again
}

void TestStore::readOnlyFileIsExplained()
{
    TempStore t;
    QCOMPARE(t.open(), QString());
    store::close();
    // Done while the store is closed, because a handle that is already open would keep its right
    // to write.
    QFile::setPermissions(t.file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    QFile probe(t.file());
    // Root may write whatever the mode says. The test would then prove nothing, so it is skipped.
    if (probe.open(QIODevice::ReadWrite))
        QSKIP("running with rights that ignore file permissions");
    QCOMPARE(t.open(), QString()); // every start-up table is there: the program starts
    QVERIFY_THROWS_EXCEPTION(AppError, store::exec(QStringLiteral("update schoolmanager set modirname='x'")));
    // The check before proves that the write throws; this second try is there to read the text.
    try {
        store::exec(QStringLiteral("update schoolmanager set modirname='x'"));
    } catch (const AppError& e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("فایل اطلاعات فقط خواندنی است")), qPrintable(e.text()));
    }
}

// Q_OBJECT in a .cpp file needs moc's output compiled in with it, which the include after this
// line brings.
QTEST_MAIN(TestStore)
#include "test_store.moc"
