// Damaged store files found before they mislead: index entries out of step with their tables (what a
// torn write on a stick leaves) and broken table pages, made for real in small fixture files, met
// at start-up through the main window and before whole-school work.
#include "data/entry/scoretable.h"
#include "data/extract/samplesource.h"
#include "data/report/classrun.h"
#include "data/report/schoolpdf.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/storerows.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/extract/createdbunit.h"
#include "ui/overview/schooloverview.h"
#include "ui/report/reportrun.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A connection of its own to a store file, opened past the program's store layer. Tests use it
// inside a short scope, because the file is next read as plain bytes or opened again, and the
// destructor must have closed this handle by then.
struct Raw {
    explicit Raw(const QString& file) { QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK); }
    ~Raw() { sqlite3_close(db); }
    void exec(const QString& sql)
    {
        // The error text belongs to SQLite, so it is copied into a QString and freed before QFAIL,
        // which returns from here at once. That return leaves exec and not its caller; the test is
        // marked as failed but the calling helper goes on.
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            QFAIL(qPrintable(sql + QStringLiteral(": ") + text));
        }
    }
    // Gives the first column of each result row as text. A statement that can't be prepared leaves
    // s null and gives an empty list, so callers take value(0) and get an empty string, not an
    // index error.
    QStringList column(const QString& sql)
    {
        QStringList out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        // The loop ends on an error as well as on the last row, so what was read up to then is
        // returned.
        while (s && sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* db = nullptr;
};

// The fixture school with the extraction's indexes, closed.
void wholeStore(const QString& file)
{
    // The path has to be set before opening. Comparing the returned text with an empty one, rather
    // than testing the optional, puts the store's own words in the output when opening fails.
    store::setPath(file);
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
    fixture::build();
    for (const QString& s : schema::joinIndexStatements())
        store::exec(s);
    // Closed so that the callers can alter or copy the file's bytes with no connection of the
    // store on it. They set the path again before they use it.
    store::close();
    store::setPath(QString());
}

// Points `index` at an index of the same columns built over only the rows `keep` selects, as a
// write torn between a table page and an index page leaves it: the table whole, the index short.
void shortenIndex(const QString& file, const QString& index, const QString& keep)
{
    {
        // This scope ends the first connection before the drop below. Its schema, loaded earlier,
        // still pairs each name with its old root page, and a drop through it would free the pages
        // the index has just been given.
        Raw r(file);
        const QString table =
            r.column(QStringLiteral("select tbl_name from sqlite_master where name = '%1'").arg(index))
                .value(0);
        const QStringList columns =
            r.column(QStringLiteral("select name from pragma_table_info('%1')").arg(table));
        const QStringList keyColumns =
            r.column(QStringLiteral("select name from pragma_index_info('%1')").arg(index));
        // Copies the column names with no rows. The rows are inserted separately because a plain
        // copy would number them anew from 1.
        r.exec(QStringLiteral("create table Shadow as select * from %1 where 0").arg(table));
        // Row ids are carried over, so each entry of the new index points at the right row of the
        // real table. With keep as "0" no row passes and the index is empty; with "rowid % 2 = 0"
        // rows 2, 4, 6 stay and 1, 3, 5 are missing.
        r.exec(QStringLiteral("insert into Shadow (rowid, %2) select rowid, %2 from %1 where %3")
                   .arg(table, columns.join(QLatin1Char(',')), keep));
        // The key columns come in the index's own order, so the new b-tree has the layout that the
        // real index's definition promises.
        r.exec(
            QStringLiteral("create index ShadowKey on Shadow (%1)").arg(keyColumns.join(QLatin1Char(','))));
        const QString real =
            r.column(QStringLiteral("select rootpage from sqlite_master where name = '%1'").arg(index))
                .value(0);
        const QString shadow =
            r.column(QStringLiteral("select rootpage from sqlite_master where name = 'ShadowKey'")).value(0);
        // The two root pages are exchanged, not overwritten. If the real index starts at page 12
        // and ShadowKey at page 40, the index now reads from 40 and ShadowKey owns 12. Each page
        // keeps one owner, so integrity_check reports missing entries and not pages that nobody
        // uses. Both numbers were read before the first update, which would otherwise spoil the
        // second.
        r.exec(QStringLiteral("pragma writable_schema = on; "
                              "update sqlite_master set rootpage = %2 where name = '%1'; "
                              "update sqlite_master set rootpage = %3 where name = 'ShadowKey'; "
                              "pragma writable_schema = off")
                   .arg(index, shadow, real));
    }
    // A new connection reads the exchanged root pages. Dropping Shadow takes ShadowKey with it,
    // which now frees the pages of the full index and leaves the short one under the real name.
    Raw r(file);
    r.exec(QStringLiteral("drop table Shadow"));
}

// The first byte of a table's root page made a page type that does not exist.
void breakTablePage(const QString& file, const QString& table)
{
    // Stays 0 when the table isn't found, which the check below catches.
    int root = 0;
    {
        Raw r(file);
        root = r.column(QStringLiteral("select rootpage from sqlite_master where name = '%1'").arg(table))
                   .value(0)
                   .toInt();
    }
    // Page 1 holds the file header and the schema table, so an ordinary table's root lies after
    // it. A root of 0 would also give a negative offset in the next step.
    QVERIFY(root > 1);
    QByteArray bytes = readAll(file);
    // Pages are numbered from 1, so root page 5 starts at byte 4 * 4096 = 16384. This counts on a
    // page size of 4096; with another size the byte changed would belong elsewhere.
    bytes[(root - 1) * 4096] = '\x07';
    writeAll(file, bytes);
}

// A whole file gives the single line "ok"; a damaged one gives a line for each problem found. The
// verdict is SQLite's own, so tests can hold the program's findings against it.
QStringList integrityLines(const QString& file)
{
    Raw r(file);
    return r.column(QStringLiteral("pragma integrity_check"));
}

// The score rows of class A as its windows find them (through the key index) and as the table holds them.
QPair<int, int> classAScoreRows()
{
    // The first count may use an index, while "not indexed" in the second forces a scan of the
    // table. The two are equal on a whole store, and callers unpack them in this order as found
    // and held.
    return {store::scalar(
                QStringLiteral("select count(*) from TosifiScore where ClassCode = %1").arg(fixture::ClassA))
                .toInt(),
            store::scalar(QStringLiteral("select count(*) from TosifiScore not indexed where ClassCode = %1")
                              .arg(fixture::ClassA))
                .toInt()};
}

// One way to damage a store, with what the program must make of it. The function in make expects a
// closed, whole store and changes it in place; name also labels the test row.
struct Damage {
    const char* name;
    std::function<void(const QString&)> make;
    integrity::Fault fault;
    const char* firstLine; // integrity_check's first line starts so
};

// The order matters: faultsAreFoundAndSorted treats position 0 as the emptied score index and
// checks the class's rows there. New kinds of damage go at the end.
QList<Damage> damages()
{
    return {
        {"score key index empty",
         [](const QString& f) { shortenIndex(f, QStringLiteral("TosifiScoreKey"), QStringLiteral("0")); },
         integrity::Fault::Indexes, "row 1 missing from index TosifiScoreKey"},
        {"pupil key index half",
         [](const QString& f) {
             // Keeps the even row ids, so row 1 is the first one missing, as the expected line
             // says.
             shortenIndex(f, QStringLiteral("StudentsKey"), QStringLiteral("rowid % 2 = 0"));
         },
         integrity::Fault::Indexes, "row 1 missing from index StudentsKey"},
        {"score table page broken",
         [](const QString& f) { breakTablePage(f, QStringLiteral("TosifiScore")); }, integrity::Fault::Tables,
         ""},
    };
}

} // namespace

// The store's path is shared by the whole process. Each test therefore makes its own temporary
// folder, points the store at a file in it, and destroys its windows before it lets go of the
// path.
class TestDamageFound : public QObject {
    Q_OBJECT
private slots:
    void faultsAreFoundAndSorted_data();
    void faultsAreFoundAndSorted();
    void startUpRepairsIndexesBeforeAnyCommand();
    void startUpCheckComesOnceTheWindowIsPainted();
    void startUpStopsOnDamagedTables();
    void wholeSchoolPdfAfterDamageMidSession();
    void readOnlyStoreWithShortIndexIsNotRead();
    void mergeAfterDamageMidSessionRepairsFirst();
    void schoolSpreadsheetAfterDamageMidSessionRepairsFirst();
    void extractionBackupAfterDamageMidSessionRepairsFirst();
    void damagedCopyTakesANameNothingHolds();
    void runThatReadsNothingOfHeldRowsFails_data();
    void runThatReadsNothingOfHeldRowsFails();
};

// The rows carry a position in damages() and not the struct itself; the test calls damages() again
// to look it up.
void TestDamageFound::faultsAreFoundAndSorted_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < damages().size(); ++i)
        QTest::newRow(damages().at(i).name) << i;
}

void TestDamageFound::faultsAreFoundAndSorted()
{
    QFETCH(int, index);
    const Damage d = damages().at(index);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    store::setPath(file);
    // The file must pass before it is damaged, so that a fault found later comes from d.make and
    // not from the fixture.
    QCOMPARE(integrity::checkStore().fault, integrity::Fault::None);
    // Closing before the damage and opening afresh later makes the check read the altered pages
    // and not ones held from before.
    store::close();
    d.make(file);
    // SQLite has to report the damage first. Without this, a helper that failed to damage anything
    // would look like a fault in checkStore.
    const QStringList lines = integrityLines(file);
    QVERIFY2(lines.value(0).startsWith(QLatin1String(d.firstLine)) &&
                 lines != QStringList{QStringLiteral("ok")},
             qPrintable(lines.join(QLatin1Char('\n'))));
    store::setPath(file);
    QVERIFY(!store::openOrCreate());
    if (d.fault == integrity::Fault::Indexes && index == 0) {
        // The fault as it misleads: the class's rows are not found through the index.
        const auto [found, held] = classAScoreRows();
        // The query answers 0 without any error although the table holds the rows, which is why
        // such damage has to be looked for.
        QCOMPARE(found, 0);
        QVERIFY(held > 0);
    }
    const integrity::Finding found = integrity::checkStore();
    QCOMPARE(found.fault, d.fault);
    store::close();
}

void TestDamageFound::startUpRepairsIndexesBeforeAnyCommand()
{
    // Table damage is left out of the loop because it can't be put right from an index;
    // startUpStopsOnDamagedTables covers it.
    for (const Damage& d : damages()) {
        if (d.fault != integrity::Fault::Indexes)
            continue;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
        wholeStore(file);
        d.make(file);
        // Taken after the damage and before the program sees the file, so the copy can be compared
        // with exactly what was met.
        const QByteArray asItWas = readAll(file);
        store::setPath(file);
        Recorder rec;
        createForms();
        mainfrm->show();
        // The command waits for the check: by the time it runs, the store is whole again.
        QVERIFY(mainfrm->awaitStoreCheck());
        QCOMPARE(rec.errors, QStringList());
        QCOMPARE(rec.messages.size(), 1);
        // The copy lies beside the store. It must equal the damaged bytes, which proves it was
        // made before the rebuild began, and the message must give its name.
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("Kestrova-damaged-*.abs")});
        QCOMPARE(copies.size(), 1);
        QVERIFY2(rec.messages.first().contains(copies.first()), qPrintable(rec.messages.first()));
        QVERIFY(readAll(dir.filePath(copies.first())) == asItWas);
        QCOMPARE(integrityLines(file), QStringList{QStringLiteral("ok")});
        // The score counts show the first kind of damage mended, and the pupil count below shows
        // the second, which hides pupils and not score rows.
        const auto [found, held] = classAScoreRows();
        QCOMPARE(found, held);
        QCOMPARE(store::scalar(QStringLiteral("select count(*) from Students where StudentCode > 0")).toInt(),
                 fixture::pupils().size());
        QVERIFY(mainfrm->inputscorebtn->isEnabled());
        destroyForms();
        store::setPath(QString());
    }
}

// The check waits for the first paint and then comes by itself, no command asked.
void TestDamageFound::startUpCheckComesOnceTheWindowIsPainted()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    shortenIndex(file, QStringLiteral("TosifiScoreKey"), QStringLiteral("0"));
    store::setPath(file);
    Recorder rec;
    createForms();
    // Events run for 100 ms with the window still hidden. If the check hung on a plain timer or on
    // creation, its message or its copy would turn up here.
    QTest::qWait(100);
    QCOMPARE(rec.messages, QStringList());
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("Kestrova-damaged-*.abs")}).isEmpty());
    mainfrm->show();
    // Keeps the event loop turning until the message arrives, so the paint and the check that
    // follows it get their chance to run.
    QTRY_COMPARE(rec.messages.size(), 1);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("Kestrova-damaged-*.abs")}).size(), 1);
    QCOMPARE(integrityLines(file), QStringList{QStringLiteral("ok")});
    destroyForms();
    store::setPath(QString());
}

void TestDamageFound::startUpStopsOnDamagedTables()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    // A whole copy made earlier is what the message points to.
    store::setPath(file);
    QVERIFY(!store::openOrCreate());
    store::exec(QStringLiteral("update TosifiScore set Tosifi1 = 'x' where rowid = 1"));
    // Made while the tables are still whole. Its path is kept because the error at start-up has to
    // contain it.
    const QString copy = backup::makeBackup();
    store::close();
    store::setPath(QString());
    breakTablePage(file, QStringLiteral("TosifiScore"));
    const QByteArray asItWas = readAll(file);

    store::setPath(file);
    Recorder rec;
    createForms();
    mainfrm->show();
    // False here means the store could not be made whole. Indexes can be built again from their
    // table, but a lost table page has no such source.
    QVERIFY(!mainfrm->awaitStoreCheck());
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY2(rec.errors.first().contains(QDir::toNativeSeparators(copy)), qPrintable(rec.errors.first()));
    for (QToolButton* b : {mainfrm->RzToolButton5, mainfrm->edaribtn, mainfrm->tosifimbtn,
                           mainfrm->inputscorebtn, mainfrm->exportbtn, mainfrm->mergebtn})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    QVERIFY(store::readOnly());
    // Whatever still tries: nothing more is read for whole-school work, and nothing is written.
    QVERIFY_THROWS_EXCEPTION(AppError, integrity::requireWhole());
    QVERIFY_THROWS_EXCEPTION(AppError,
                             store::exec(QStringLiteral("update schoolmanager set modirname = 'x'")));
    // The windows go before the bytes are compared, so anything written while they close would
    // show up too.
    destroyForms();
    store::setPath(QString());
    QVERIFY(readAll(file) == asItWas);
}

void TestDamageFound::wholeSchoolPdfAfterDamageMidSession()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    store::setPath(file);
    QVERIFY(!store::openOrCreate());
    // A passed check comes first on purpose: the run below must look again and not lean on this
    // earlier result.
    QCOMPARE(integrity::checkStore().fault, integrity::Fault::None);
    store::close();
    // Torn while the program runs: the next whole-school run finds it.
    shortenIndex(file, QStringLiteral("TosifiScoreKey"), QStringLiteral("0"));
    QVERIFY(!store::openOrCreate());
    Recorder rec;
    QTemporaryDir out;
    QWidget owner;
    ReportRunner runner(&owner);
    // Queued beforehand as the answer for the folder the run asks for, since no one is there to
    // choose it.
    rec.fileNames << out.path();
    runner.writeSchool(1);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    QVERIFY(rec.messages.first().contains(QStringLiteral("Kestrova-damaged-")));
    // One PDF for each class shows that the run went on after the repair and read the classes'
    // rows.
    QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).size(), fixture::classes().size());
    store::setPath(QString());
}

void TestDamageFound::readOnlyStoreWithShortIndexIsNotRead()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    shortenIndex(file, QStringLiteral("StudentsKey"), QStringLiteral("rowid % 2 = 0"));
    const QByteArray asItWas = readAll(file);
    store::setPath(file);
    // Set before opening, so that the store can't be rebuilt. The same damage that start-up mends
    // in a writable file has to stay a fault here.
    store::setReadOnly(true);
    QVERIFY(!store::openOrCreate());
    // settle gives back the fault it couldn't mend together with a text for the user. From then on
    // requireWhole throws, because reading through the short index would leave out half the
    // pupils.
    const integrity::Settled s = integrity::settle(integrity::checkStore());
    QCOMPARE(s.fault, integrity::Fault::Indexes);
    QVERIFY(integrity::damaged());
    QVERIFY(!s.text.isEmpty());
    QVERIFY_THROWS_EXCEPTION(AppError, integrity::requireWhole());
    store::setPath(QString());
    QVERIFY(readAll(file) == asItWas);
}

// Torn while the program runs, before a merge: the merge would compare with none of the store's
// score rows. The index is rebuilt first (the message names the copy), then the merge goes on.
void TestDamageFound::mergeAfterDamageMidSessionRepairsFirst()
{
    QTemporaryDir dir, other;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    const QString teacher = other.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    onFile(file, {scoreUpdate(9001, 301, 1, QStringLiteral("Val1=1, Tosifi1='اینجا'"))});
    // The teacher's file is copied after the change to pupil 301, so both files hold it. The next
    // change goes into the teacher's file alone and is what the merge has to bring over.
    QVERIFY(QFile::copy(file, teacher));
    onFile(teacher, {scoreUpdate(9003, 303, 1, QStringLiteral("Val4=1"))});
    store::setPath(file);
    Recorder rec;
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->awaitStoreCheck());
    // No message at start-up means that the ones counted later come from the merge.
    QCOMPARE(rec.messages, QStringList());
    shortenIndex(file, QStringLiteral("TosifiScoreKey"), QStringLiteral("0"));
    rec.fileNames << teacher;
    mainfrm->mergebtn->click();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("Kestrova-damaged-*.abs")});
    QCOMPARE(copies.size(), 1);
    QVERIFY2(rec.messages.first().contains(copies.first()), qPrintable(rec.messages.first()));
    QCOMPARE(integrityLines(file), QStringList{QStringLiteral("ok")});
    // The four digits are Val1 to Val4 and the fields after them the sentences. Val4=1 arrives
    // from the teacher as 0001, while 301 keeps its 1000 and its sentence.
    QCOMPARE(rowOf(9003, 303, 1), QStringLiteral("0001||||"));
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("1000|اینجا|||"));
    destroyForms();
    store::setPath(QString());
}

void TestDamageFound::schoolSpreadsheetAfterDamageMidSessionRepairsFirst()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    store::setPath(file);
    Recorder rec;
    createForms();
    mainfrm->R1->setChecked(true);
    mainfrm->show();
    QVERIFY(mainfrm->awaitStoreCheck());
    shortenIndex(file, QStringLiteral("StudentsKey"), QStringLiteral("rowid % 2 = 0"));
    {
        // The dialog is a stack object whose parent is the main window. It must be gone before
        // destroyForms, or the parent would delete it as a child.
        SchoolOverviewDialog school(mainfrm);
        school.schoolpro();
        rec.fileNames << dir.filePath(QStringLiteral("school.xlsx"));
        school.exportSchoolXlsx();
    }
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    QVERIFY2(rec.messages.first().contains(QStringLiteral("Kestrova-damaged-")),
             qPrintable(rec.messages.first()));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("school.xlsx"))));
    QCOMPARE(integrityLines(file), QStringList{QStringLiteral("ok")});
    destroyForms();
    store::setPath(QString());
}

// The copy made before an extraction is of the whole store, not of one whose index hides rows.
void TestDamageFound::extractionBackupAfterDamageMidSessionRepairsFirst()
{
    QTemporaryDir dir, work;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    // Kept in a second folder, so the store's folder holds just the store and the copies made of
    // it.
    const QString source = work.filePath(QStringLiteral("source.db"));
    sample::buildSource(source);
    wholeStore(file);
    onFile(file, {scoreUpdate(9001, 301, 1, QStringLiteral("Val1=1, Tosifi1='اینجا'"))});
    store::setPath(file);
    Recorder rec;
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->awaitStoreCheck());
    shortenIndex(file, QStringLiteral("TosifiScoreKey"), QStringLiteral("0"));
    // The sample database stands in for the real source before the extraction starts.
    createdbfrm->setConnection(std::make_unique<extract::SampleSource>(source));
    createdbfrm->show();
    createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
    createdbfrm->RzBitBtn2->click();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    QVERIFY2(rec.messages.first().contains(QStringLiteral("Kestrova-damaged-")),
             qPrintable(rec.messages.first()));
    const QStringList copies = backup::backupsIn(dir.path());
    // The copy of the damaged file lies in the same folder but isn't counted as a backup. The one
    // backup listed must itself pass SQLite's check, which shows that the repair came before it
    // was made.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(integrityLines(copies.first()), QStringList{QStringLiteral("ok")});
    destroyForms();
    store::setPath(QString());
}

// Damage that comes after the last check (the file torn while the program runs): a run that finds
// none of a class's rows, while the table holds them, says so instead of reporting an empty class.
void TestDamageFound::runThatReadsNothingOfHeldRowsFails_data()
{
    // The numbers select a branch in attempt below: 0 and 1 are tested for, and 2 falls through to
    // the whole-school report.
    QTest::addColumn<int>("run");
    QTest::newRow("score window") << 0;
    QTest::newRow("class report") << 1;
    QTest::newRow("whole-school report") << 2;
}

void TestDamageFound::runThatReadsNothingOfHeldRowsFails()
{
    QFETCH(int, run);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    wholeStore(file);
    store::setPath(file);
    QVERIFY(!store::openOrCreate());
    const QString grade = QString::number(fixture::GradeA), klass = QString::number(fixture::ClassA);
    // Returns how many rows or files a run produced. The branches must agree on the type int,
    // hence the casts.
    const auto attempt = [&] {
        if (run == 0) {
            ScoreTable table;
            table.rebuild(grade, klass, 1, true, QStringLiteral("302"));
            return table.rowCount();
        }
        if (run == 1)
            return int(report::loadClassRun(klass, grade, 1)->data.rows.size());
        QTemporaryDir out;
        std::map<QString, report::Template> forms;
        // Hands out references into a map whose entries stay where they are as more are added, so
        // a template given out earlier remains valid.
        const auto formFor = [&forms](const QString& name) -> const report::Template& {
            return forms.try_emplace(name, report::makeTemplate(name)).first->second;
        };
        return int(report::writeSchoolPdfs(out.path(), 1, formFor, {}).written.size());
    };
    QVERIFY(attempt() > 0); // whole: the rows are read
    // No check is made between the damage and the second attempt, so the run itself has to notice
    // that rows are held but not found.
    store::close();
    shortenIndex(file, QStringLiteral("TosifiScoreKey"), QStringLiteral("0"));
    QVERIFY(!store::openOrCreate());
    try {
        attempt();
        QFAIL("a run that read no rows of a class that has some went on as if all were well");
    } catch (const AppError& e) {
        // Other failures also arrive as AppError, so the text is checked for the sentence saying
        // that no row of it was read.
        QVERIFY2(e.text().contains(QStringLiteral("هیچ ردیفی از آن خوانده نشد")), qPrintable(e.text()));
    }
    store::setPath(QString());
}

QTEST_MAIN(TestDamageFound)
// The copy of a damaged store never goes under a name something already holds: a dangling link,
// a folder or a FIFO there stays as it is and the copy takes the next name.
void TestDamageFound::damagedCopyTakesANameNothingHolds()
{
    TempStore store;
    QStringList taken;
    for (const char* kind : {"link", "folder", "fifo"}) {
        // Asked again on each round, with one more name taken. Each answer has to be new although
        // nothing else changed in the folder.
        const QString name = integrity::damagedCopyName(store.file());
        QVERIFY(!taken.contains(name));
        // The link's target doesn't exist. An ordinary existence test follows the link and would
        // call this name free.
        if (qstrcmp(kind, "link") == 0)
            QVERIFY(QFile::link(QDir(store.dir()).filePath(QStringLiteral("nowhere")), name));
        else if (qstrcmp(kind, "folder") == 0)
            QVERIFY(QDir().mkdir(name));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        taken << name;
    }
    // With all three names occupied, a fourth one must still be offered.
    QVERIFY(!taken.contains(integrity::damagedCopyName(store.file())));
}

#include "test_damage_found.moc"
