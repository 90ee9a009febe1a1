// A teacher's file is read, never written or trusted: its schema is checked before any row is read,
// every value as typed input would be, duplicated rows refuse the merge, a stop anywhere leaves the
// store as it was. Each case is a real file made hostile in one way.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/common/stop.h"
#include "data/merge/merge.h"
#include "data/store/localdb.h"
#include "support/fixture.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// The teacher's file and whatever lies beside it, byte for byte.
QByteArray filesOf(const QString& path)
{
    // One digest covers the database and both side files. Each suffix is hashed ahead of its
    // file's bytes, and a file that can't be opened adds its suffix alone, so a journal with
    // content that appears or vanishes changes the result.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char* suffix : {"", "-journal", "-wal"}) {
        QFile f(path + QLatin1String(suffix));
        h.addData(suffix);
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
    }
    return h.result();
}

// A store here, and a teacher's copy of it with one sound entry (pupil 9004, course 601, turn 3).
struct Pair {
    TempStore here;
    TempStore there;
    Pair()
    {
        // The second TempStore is built after the first and leaves the store pointed at the
        // teacher's path, so the path is turned back before the fixture is opened.
        store::setPath(here.file()); // each TempStore points the store at itself
        here.openWithFixture();
        // Closed before the copy, so that the file is copied with no connection of the store still
        // open on it.
        store::close();
        QFile::copy(here.file(), there.file());
        // Made in the copy alone: this row is the one difference between the two files, which is
        // why later cases expect toTake to be 1.
        onFile(there.file(), {scoreUpdate(9004, 601, 3, QStringLiteral("Val2=1, Tosifi1='از آنجا'"))});
        store::setPath(here.file());
        store::openOrCreate();
    }
};

// What rowOf gives for that entry: the four levels as digits, then the four sentences, each after
// a bar. Val2=1 gives 0100, and Tosifi1 fills the first of the four places.
const QString SoundRow = QStringLiteral("0100|از آنجا|||");

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// once for each row of it. Each run builds its own Pair, so no case depends on what another left
// behind.
class TestMergeChecks : public QObject {
    Q_OBJECT
private slots:
    void unsoundRowsAreNotMerged_data();
    void unsoundRowsAreNotMerged();
    void incompleteCatalogueRowsAreNotAdded();
    void duplicatedRowsRefuseBeforeAnythingIsWritten();
    void schemaIsCheckedBeforeAnyRow_data();
    void schemaIsCheckedBeforeAnyRow();
    void hotJournalIsRolledBackInOurCopyOnly();
    void lockedFileIsRefusedInPersian();
    void otherTextEncodingIsRefusedInPersian();
    void teacherFileInPersianFolder();
    void stopAnywhereLeavesTheStoreUnchanged();
};

// Each row is the SET part of an update to one score row (pupil 9003, course 303, turn 1) in the
// teacher's file, with a piece of the message that must explain its refusal.
void TestMergeChecks::unsoundRowsAreNotMerged_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("fault"); // empty: the row is sound and taken
    const QString big = QStringLiteral("update TosifiScore set Tosifi1 = printf('%.*c', 200000, 'x')");
    // In SQLite's printf, '%.*c' repeats a character as often as the argument says, so long texts
    // need not be spelled out here.
    QTest::newRow("200,000 characters")
        << QStringLiteral("Tosifi1 = printf('%.*c', 200000, 'b')") << QStringLiteral("بیش از ۱۰۰ نویسه");
    QTest::newRow("101 characters") << QStringLiteral("Tosifi2 = printf('%.*c', 101, 'b')")
                                    << QStringLiteral("بیش از ۱۰۰ نویسه");
    // The last length that is still taken; the 101 above is the first that is not.
    QTest::newRow("100 characters") << QStringLiteral("Tosifi2 = printf('%.*c', 100, 'b')") << QString();
    // U+1F600 is one character to SQLite but a surrogate pair in UTF-16. The text is 99 + 1 = 100
    // by length() and 99 + 2 = 101 in a QString, so it passes the width in characters and is
    // refused as invalid instead.
    QTest::newRow("100 letters, 101 UTF-16 units")
        << QStringLiteral("Tosifi3 = printf('%.*c', 99, 'b') || char(128512)") << QStringLiteral("نامعتبر");
    QTest::newRow("U+FFFE") << QStringLiteral("Tosifi1 = 'a' || char(65534)") << QStringLiteral("نامعتبر");
    // The width in characters is counted as SQLite's length() counts: a stray byte alone, nothing
    // after a NUL.
    QTest::newRow("101 bytes that are not UTF-8")
        << QStringLiteral("Tosifi4 = cast(x'%1' as text)").arg(QStringLiteral("80").repeated(101))
        << QStringLiteral("بیش از ۱۰۰ نویسه");
    // One byte fewer brings length() to 100, within the width, so the encoding is now the fault
    // named. With 101 bytes the width was named, though those bytes are no better as text.
    QTest::newRow("100 bytes that are not UTF-8")
        << QStringLiteral("Tosifi4 = cast(x'%1' as text)").arg(QStringLiteral("80").repeated(100))
        << QStringLiteral("نامعتبر");
    // length() stops at the NUL and answers 1 for these 202 characters, so the width alone would
    // let the row through.
    QTest::newRow("a NUL, then 200 characters")
        << QStringLiteral("Tosifi1 = 'a' || char(0) || printf('%.*c', 200, 'b')")
        << QStringLiteral("نامعتبر");
    // x'41' is a blob literal, and column affinity leaves a blob as it is, so the value arrives
    // with a type other than text although its one byte is a letter.
    QTest::newRow("a sentence that is a number")
        << QStringLiteral("Tosifi1 = x'41'") << QStringLiteral("متن نیست");
    // SQLite keeps a text it can't turn into a number even in a numeric column, so a level's type
    // has to be checked value by value.
    QTest::newRow("text in a level") << QStringLiteral("Val2 = 'yes'") << QStringLiteral("مقدار سطح");
    // An integer, but a level may only be 0 or 1, or NULL as a row below shows.
    QTest::newRow("level 2") << QStringLiteral("Val3 = 2") << QStringLiteral("مقدار سطح");
    QTest::newRow("four levels ticked")
        << QStringLiteral("Val1 = 1, Val2 = 1, Val3 = 1, Val4 = 1") << QStringLiteral("بیش از یک سطح");
    QTest::newRow("two levels ticked")
        << QStringLiteral("Val1 = 1, Val4 = 1") << QStringLiteral("بیش از یک سطح");
    // NULL counts as unticked, which leaves Val3 as the only tick: the row is sound and must be
    // taken.
    QTest::newRow("NULL level is not ticked") << QStringLiteral("Val1 = NULL, Val3 = 1") << QString();
    // Val3 = 1 is sound by itself, here and in the next two rows, so the key is the only thing at
    // fault.
    QTest::newRow("NULL key") << QStringLiteral("Val3 = 1, StudentCode = NULL") << QStringLiteral("کد ردیف");
    QTest::newRow("text key") << QStringLiteral("Val3 = 1, CourseCode = '303x'") << QStringLiteral("کد ردیف");
    QTest::newRow("real key") << QStringLiteral("Val3 = 1, exammodel = 1.5") << QStringLiteral("کد ردیف");
    Q_UNUSED(big);
}

// An unsound row costs only itself. The plan is not refused, the row is counted in refusedRows and
// left out, and the sound row for pupil 9004 is still merged in the same run.
void TestMergeChecks::unsoundRowsAreNotMerged()
{
    QFETCH(QString, values);
    QFETCH(QString, fault);
    Pair p;
    onFile(p.there.file(), {scoreUpdate(9003, 303, 1, values)});
    // Taken after the hostile update, so that any later difference comes from the merge and not
    // from the setup.
    const QByteArray teacher = filesOf(p.there.file());
    const QString before = rowOf(9003, 303, 1);

    const merge::Plan plan = merge::analyse(p.there.file());
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.refusedRows, fault.isEmpty() ? 0 : 1);
    const merge::Summary sum = merge::apply(plan);
    QCOMPARE(rowOf(9004, 601, 3), SoundRow); // the sound row goes in
    if (fault.isEmpty()) {
        // A sound case must really change the row; otherwise a merge that skipped it would pass
        // unnoticed.
        QVERIFY(rowOf(9003, 303, 1) != before);
    } else {
        QCOMPARE(rowOf(9003, 303, 1), before);
        QVERIFY2(sum.text().contains(fault), qPrintable(sum.text()));
        // The count is compared in Persian digits, so "1" is looked for as "۱".
        QVERIFY2(sum.text().contains(persian::digits(QStringLiteral("1 ردیف نمره"))), qPrintable(sum.text()));
        // The row is named as the windows name it: pupil, course and turn in words.
        if (!values.contains(QStringLiteral("exammodel")))
            QVERIFY2(sum.text().contains(QStringLiteral("، نوبت اول:")), qPrintable(sum.text()));
    }
    QCOMPARE(filesOf(p.there.file()), teacher);
    // Nothing stored here is longer than a field would take.
    QCOMPARE(store::scalar(
                 QStringLiteral("select count(*) from TosifiScore where length(Tosifi1) > 100 or "
                                "length(Tosifi2) > 100 or length(Tosifi3) > 100 or length(Tosifi4) > 100"))
                 .toInt(),
             0);
}

// Catalogue sentences are judged one by one like score rows: an incomplete, empty or overlong one
// is left out and counted, and the sound one beside it still goes in.
void TestMergeChecks::incompleteCatalogueRowsAreNotAdded()
{
    Pair p;
    // Five faults, then one sound row: all values NULL, no sentence, no course, an empty sentence,
    // 5,000 characters.
    onFile(p.there.file(),
           {QStringLiteral("insert into TosifiTbl values (NULL, NULL, NULL)"),
            QStringLiteral("insert into TosifiTbl values (4, 301, NULL)"),
            QStringLiteral("insert into TosifiTbl values (4, NULL, 'بی درس')"),
            QStringLiteral("insert into TosifiTbl values (4, 301, '')"),
            QStringLiteral("insert into TosifiTbl values (4, 301, printf('%.*c', 5000, 'x'))"),
            QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله درست')")});
    for (int round = 0; round < 2; ++round) { // a second merge adds nothing again
        const merge::Plan plan = merge::analyse(p.there.file());
        // The refused rows stay in the teacher's file, so both rounds count all 5. The sound one
        // is new in the first round only, since the second finds it already in the store.
        QCOMPARE(plan.refusedSentences, 5);
        QCOMPARE(plan.newSentences, round == 0 ? 1 : 0);
        const merge::Summary sum = merge::apply(plan);
        QVERIFY2(sum.text().contains(persian::digits(QStringLiteral("5 جمله فهرست"))),
                 qPrintable(sum.text()));
        // The total is 1 after either round, so neither a refused sentence nor a second copy of
        // the sound one got in.
        QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt(), 1);
    }
}

// Two rows for one key refuse the whole merge, unlike an unsound row, which is merely left out:
// nothing in the file says which of the two is meant.
void TestMergeChecks::duplicatedRowsRefuseBeforeAnythingIsWritten()
{
    Pair p;
    // The key is the eight columns from TimeYear to exammodel, copied unchanged from a row already
    // there. Only the levels and sentences differ, so each insert makes a group of two.
    onFile(
        p.there.file(),
        {QStringLiteral(
             "insert into TosifiScore select TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, "
             "CourseCode, StudentCode, exammodel, 0, 0, 0, 1, 'دوباره', '', '', '' from TosifiScore "
             "where StudentCode = 9003 and CourseCode = 303 and exammodel = 1"),
         // A second row for another pupil, itself unsound: still two rows for one key.
         QStringLiteral("insert into TosifiScore select TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, "
                        "CourseCode, StudentCode, exammodel, 'yes', 0, 0, 0, '', '', '', '' from TosifiScore "
                        "where StudentCode = 9002 and CourseCode = 301 and exammodel = 1")});
    const QStringList before = scoresAndCatalogue();
    const merge::Plan plan = merge::analyse(p.there.file());
    QVERIFY2(plan.refusal && plan.refusal->contains(QStringLiteral("بیش از یک ردیف")),
             qPrintable(plan.refusal.value_or(QString())));
    // The name is read from the store, so the check follows whatever the fixture calls this pupil.
    const QString pupil =
        store::scalar(QStringLiteral("select FirstName || ' ' || LastName from Students where "
                                     "StudentCode = 9003"))
            .toString();
    QVERIFY2(plan.refusal && plan.refusal->contains(pupil), qPrintable(plan.refusal.value_or(QString())));
    const QString other =
        store::scalar(QStringLiteral("select FirstName || ' ' || LastName from Students where "
                                     "StudentCode = 9002"))
            .toString();
    QVERIFY2(plan.refusal && plan.refusal->contains(other), qPrintable(plan.refusal.value_or(QString())));
    // Each group named as the windows name it, its count in Persian digits.
    QVERIFY2(plan.refusal && plan.refusal->contains(QStringLiteral("، نوبت اول (۲ ردیف)")),
             qPrintable(plan.refusal.value_or(QString())));
    // A refused plan can't be applied by mistake: apply throws before it writes, so a caller that
    // overlooks the refusal still changes nothing.
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(scoresAndCatalogue(), before);
}

// Each row gives statements run in order on the teacher's file, and a piece of the refusal they
// must bring about.
void TestMergeChecks::schemaIsCheckedBeforeAnyRow_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("says");
    // The fifteen columns without Tosifi4. In the table below that one is generated, and SQLite
    // accepts no inserted value for a generated column.
    const QString columns = QStringLiteral(
        "TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, CourseCode, StudentCode, exammodel, Val1, Val2, Val3, "
        "Val4, Tosifi1, Tosifi2, Tosifi3");
    // Reading a row of this table would build a 50,000,000-character text for every row.
    QTest::newRow("generated column")
        << QStringList{QStringLiteral("alter table TosifiScore rename to T0"),
                       QStringLiteral(
                           "create table TosifiScore (TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, "
                           "CourseCode, StudentCode, exammodel, Val1, Val2, Val3, Val4, Tosifi1, "
                           "Tosifi2, Tosifi3, Tosifi4 as (printf('%.*c', 50000000, 'z')))"),
                       QStringLiteral("insert into TosifiScore (%1) select %1 from T0").arg(columns),
                       QStringLiteral("drop table T0")}
        << QStringLiteral("محاسبه شده");
    // The view answers a select just as the table did, so having the right name and columns is not
    // enough: the kind of object is checked too.
    QTest::newRow("view in place of the score table")
        << QStringList{QStringLiteral("alter table TosifiScore rename to T0"),
                       QStringLiteral("create view TosifiScore as select * from T0")}
        << QStringLiteral("جدول ساده نیست");
    QTest::newRow("view in place of the catalogue")
        << QStringList{QStringLiteral("drop table TosifiTbl"),
                       QStringLiteral("create view TosifiTbl as select 4 as Gradeid, 301 as CourseCode, "
                                      "printf('%.*c', 50000000, 'z') as Tosifi")}
        << QStringLiteral("جدول ساده نیست");
    // The trigger sits on Times but deletes from TosifiScore, so a write to one table would
    // silently empty another.
    QTest::newRow("trigger")
        << QStringList{QStringLiteral(
               "create trigger t after update on Times begin delete from TosifiScore; end")}
        << QStringLiteral("تریگر");
    // An index on an expression makes SQLite evaluate that expression whenever it writes the
    // index, so the file's own schema would decide what is computed.
    QTest::newRow("index on an expression")
        << QStringList{QStringLiteral("create index i on TosifiScore (lower(Tosifi1))")}
        << QStringLiteral("عبارت");
    // The refusal has to name the missing column, not only say that the table is wrong.
    QTest::newRow("a level column missing")
        << QStringList{QStringLiteral("alter table TosifiScore drop column Val3")} << QStringLiteral("Val3");
    QTest::newRow("virtual table") << QStringList{QStringLiteral("drop table Times"),
                                                  QStringLiteral(
                                                      "create virtual table Times using fts4(TimeYear, "
                                                      "TimeDore)")}
                                   << QStringLiteral("جدول ساده نیست");
    // Rows are marked and paired by their row ids: nothing may stand in for those.
    QTest::newRow("a column named rowid")
        << QStringList{QStringLiteral("alter table TosifiScore add column rowid integer")}
        << QStringLiteral("نام نادرستی");
    // A WITHOUT ROWID table is stored by its primary key and has no row id to mark or pair by.
    QTest::newRow("a table without row ids")
        << QStringList{QStringLiteral("drop table Times"),
                       QStringLiteral(
                           "create table Times (TimeYear integer, TimeDore integer, Description text, "
                           "primary key (TimeYear, TimeDore)) without rowid")}
        << QStringLiteral("بدون شماره ردیف");
    // The empty list tells the test to overwrite the file with plain bytes instead of running SQL
    // on it.
    QTest::newRow("not a database") << QStringList{} << QStringLiteral("Kestrova را ندارد");
}

void TestMergeChecks::schemaIsCheckedBeforeAnyRow()
{
    QFETCH(QStringList, change);
    QFETCH(QString, says);
    Pair p;
    if (change.isEmpty()) {
        QFile f(p.there.file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8,192 equal bytes: long enough to hold a database header, but without the text every
        // SQLite file begins with.
        f.write(QByteArray(8192, 'k'));
    } else {
        onFile(p.there.file(), change);
    }
    const QByteArray teacher = filesOf(p.there.file());
    const QStringList before = scoresAndCatalogue();
    const merge::Plan plan = merge::analyse(p.there.file());
    QVERIFY2(plan.refusal && plan.refusal->contains(says), qPrintable(plan.refusal.value_or(QString())));
    // As with duplicated rows, the refused plan must throw here rather than write.
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(filesOf(p.there.file()), teacher);
}

// The teacher's program died in the middle of a write: its file holds half of that write and the
// journal beside it the way back. The merge sees the last whole state and writes neither file.
void TestMergeChecks::hotJournalIsRolledBackInOurCopyOnly()
{
    Pair p;
    // The write is staged in a second copy, because the connection that makes it must roll back in
    // the end, and that would also clear the journal this case needs.
    const QString working = QDir(p.there.dir()).filePath(QStringLiteral("working.abs"));
    QVERIFY(QFile::copy(p.there.file(), working));
    {
        // The inner block destroys the connection and its query before removeDatabase, which must
        // not be called while either is still in use.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash"));
        d.setDatabaseName(working);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("pragma cache_size = 1"))); // pages reach the file before the commit
        QVERIFY(d.transaction());
        // No WHERE: every score row is rewritten, more than a one-page cache can hold back, so
        // changed pages reach the file and their old content the journal.
        QVERIFY(q.exec(QStringLiteral("update TosifiScore set Val1 = 1, Tosifi4 = 'نیمه کاره'")));
        QVERIFY(QFileInfo(working + QStringLiteral("-journal")).size() > 0);
        // QFile::copy does not overwrite, so the old file goes first. Database and journal are
        // both copied while the transaction is open, which is the state a crash would leave.
        QFile::remove(p.there.file());
        QVERIFY(QFile::copy(working, p.there.file()));
        QVERIFY(
            QFile::copy(working + QStringLiteral("-journal"), p.there.file() + QStringLiteral("-journal")));
        d.rollback();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crash"));
    const QByteArray teacher = filesOf(p.there.file());

    const merge::Plan plan = merge::analyse(p.there.file());
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    // Only the entry for pupil 9004 counts. Had the half-finished write been believed, the other
    // rows would differ from the store as well.
    QCOMPARE(plan.toTake, 1);
    merge::apply(plan);
    QCOMPARE(rowOf(9004, 601, 3), SoundRow);
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore where Tosifi4 <> ''")).toInt(),
             0);
    QCOMPARE(filesOf(p.there.file()), teacher);
    // SQLite deletes a journal once it has rolled it back. This one still being here shows that
    // the recovery was done on another copy.
    QVERIFY(QFileInfo::exists(p.there.file() + QStringLiteral("-journal")));
}

// The same tables and rows in a file that keeps its text as UTF-16: SQLite attaches no such file to
// the program's UTF-8 store.
void TestMergeChecks::otherTextEncodingIsRefusedInPersian()
{
    Pair p;
    const QString utf16 = QDir(p.there.dir()).filePath(QStringLiteral("utf16.abs"));
    {
        QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("from"));
        from.setDatabaseName(p.there.file());
        QVERIFY(from.open());
        QSqlDatabase to = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("to"));
        to.setDatabaseName(utf16);
        QVERIFY(to.open());
        QSqlQuery w(to);
        // The encoding can be set only while the database is still empty, so this comes before the
        // first table is created.
        QVERIFY(w.exec(QStringLiteral("pragma encoding = 'UTF-16le'")));
        QSqlQuery tables(from);
        QVERIFY(tables.exec(QStringLiteral("select name, sql from sqlite_master where type = 'table'")));
        while (tables.next()) {
            QVERIFY2(w.exec(tables.value(1).toString()), qPrintable(w.lastError().text()));
            QSqlQuery rows(from);
            QVERIFY(rows.exec(QStringLiteral("select * from \"%1\"").arg(tables.value(0).toString())));
            while (rows.next()) {
                const int n = rows.record().count();
                QStringList marks(n, QStringLiteral("?"));
                // One placeholder for each column: a table of three gives "values (?,?,?)", and
                // the values are then bound in column order.
                QVERIFY(w.prepare(QStringLiteral("insert into \"%1\" values (%2)")
                                      .arg(tables.value(0).toString(), marks.join(QLatin1Char(',')))));
                for (int i = 0; i < n; ++i)
                    w.addBindValue(rows.value(i));
                QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
            }
        }
        // Read back because SQLite ignores a late change of encoding without an error, and the
        // case would then be testing a UTF-8 file.
        QVERIFY(w.exec(QStringLiteral("pragma encoding")) && w.next());
        QCOMPARE(w.value(0).toString(), QStringLiteral("UTF-16le"));
        from.close();
        to.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("from"));
    QSqlDatabase::removeDatabase(QStringLiteral("to"));
    const QStringList before = scoresAndCatalogue();
    const merge::Plan plan = merge::analyse(utf16);
    QVERIFY2(plan.refusal && plan.refusal->contains(QStringLiteral("UTF-8")),
             qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(scoresAndCatalogue(), before);
}

// The teacher's file reaches SQLite by its UTF-8 name, characters a URI reserves included.
void TestMergeChecks::teacherFileInPersianFolder()
{
    Pair p;
    // Left unescaped in a URI, '#' would end the path, '?' would start the parameters and '%'
    // would start an escape, so SQLite would look for a file of another name.
    const QString folder = QDir(p.there.dir()).filePath(QStringLiteral("فایل معلم کلاس چهارم #2 ?%"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("کلاس ۴۱.abs"));
    QVERIFY(QFile::copy(p.there.file(), file));
    const QByteArray teacher = filesOf(file);
    const merge::Plan plan = merge::analyse(file);
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.toTake, 1);
    merge::apply(plan);
    QCOMPARE(rowOf(9004, 601, 3), SoundRow);
    QCOMPARE(filesOf(file), teacher);
}

// A file held by another connection is refused with a message in the plan rather than an
// exception, and the refusal doesn't outlast the lock.
void TestMergeChecks::lockedFileIsRefusedInPersian()
{
    Pair p;
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    d.setDatabaseName(p.there.file());
    QVERIFY(d.open());
    {
        QSqlQuery q(d);
        // Written as SQL because QSqlDatabase::transaction() sends a plain BEGIN, which takes no
        // lock until the first read or write. An exclusive one shuts out other readers at once.
        QVERIFY(q.exec(QStringLiteral("begin exclusive")));
        QVERIFY(q.exec(QStringLiteral("update Times set Description = 'در حال نوشتن'")));
    }
    const QStringList before = scoresAndCatalogue();
    const merge::Plan plan = merge::analyse(p.there.file());
    QVERIFY2(plan.refusal && plan.refusal->contains(QStringLiteral("در دست برنامه دیگری")),
             qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(scoresAndCatalogue(), before);
    d.rollback();
    d.close();
    // d lives in the function's own scope, so it must be emptied before removeDatabase, or the
    // connection would still count as in use.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Once the other program lets go, the same file merges.
    const merge::Plan again = merge::analyse(p.there.file());
    QVERIFY2(!again.refusal, qPrintable(again.refusal.value_or(QString())));
    QCOMPARE(again.toTake, 1);
}

// A single "no" at its first, second, ... question, analysing or applying, stops the merge and
// leaves the store as it was (the window asks again for each stage, so one answer must be
// enough), until the merge is let run to its end. The questions come often enough to count.
void TestMergeChecks::stopAnywhereLeavesTheStoreUnchanged()
{
    Pair p;
    // A changed score row and 3,000 new sentences give both stages enough work for many questions.
    onFile(p.there.file(),
           {scoreUpdate(9003, 303, 2, QStringLiteral("Val4=1")),
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                           "insert into TosifiTbl select 4, 301, 'جمله تازه ' || i from n")});
    const QStringList before = scoresAndCatalogue();
    int stoppedAt = 0;
    for (int n = 1; n < 10000; ++n) {
        int asked = 0;
        // The count runs on through analyse and apply, and only question n gets a no. With n = 2
        // the answers are yes, no, yes, ..., so code that ignores the no is let run on and is
        // caught below.
        const KeepGoing keepGoing = [&] { return ++asked != n; };
        try {
            const merge::Plan plan = merge::analyse(p.there.file(), keepGoing);
            merge::apply(plan, keepGoing);
        } catch (const Stopped& e) {
            // This also lets the loop go on with the same Pair: the next round starts from the
            // same rows as this one.
            QCOMPARE(scoresAndCatalogue(), before);
            QVERIFY(e.text().contains(QStringLiteral("متوقف")));
            stoppedAt = n;
            continue;
        }
        // Reached only when nothing was thrown. If the merge asks 12 questions, round 13 ends with
        // asked = 12 and its no was never given; asked at n or above means a no was given and
        // ignored.
        QVERIFY2(asked < n, qPrintable(QStringLiteral("a no at question %1 went unheeded").arg(n)));
        break;
    }
    QVERIFY(stoppedAt > 3); // stops were tried in both halves
    // The last n that stopped the merge is also the number of questions it asks, since the next
    // round ran to its end.
    qInfo("a stop at each of the merge's %d questions: every one left the store unchanged", stoppedAt);
    QCOMPARE(rowOf(9004, 601, 3), SoundRow);
    // Val4=1 alone with no sentences. With the two checks beside it, this shows that the run that
    // was not stopped merged everything in spite of all the stopped ones before it.
    QCOMPARE(rowOf(9003, 303, 2), QStringLiteral("0001||||"));
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt(), 3000);
}

// The class has Q_OBJECT in a .cpp file, so the output of moc has to be included here, after the
// class, for its slots to be found and linked.
QTEST_MAIN(TestMergeChecks)
#include "test_merge_checks.moc"
