// Backups on real files: whole or absent under a backup's name (a process killed while it copies
// included), leftovers of killed copies removed, rotation by the copies' own time, a Persian
// folder, a full disk, a stop; a copy made ahead of the work it guards, named only when the store
// is still what it copied.
#include "data/common/apperror.h"
#include "data/common/plainfile.h"
#include "data/common/stop.h"
#include "data/common/wholefile.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/smalldisk.h"
#include "support/tempstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList namesIn(const QString& folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    out.removeAll(QStringLiteral("Kestrova.abs"));
    return out;
}

void setWritten(const QString& file, const QDateTime& when)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QString entered()
{
    return store::scalar(QStringLiteral("select Tosifi1 from TosifiScore where StudentCode = 9001 and "
                                        "CourseCode = 301 and exammodel = 1"))
        .toString();
}

void enterSomething()
{
    store::exec(QStringLiteral("update TosifiScore set Val4 = 1, Tosifi1 = %1 where StudentCode = 9001 and "
                               "CourseCode = 301 and exammodel = 1")
                    .arg(sql::quote(QStringLiteral("خوب می خواند"))));
}

// The day the tests' backups are stamped from.
const QDateTime Base(QDate(2026, 12, 1), QTime(8, 0, 0));

// Ten whole backups of the store, a minute apart from Base on, as the program names them.
QStringList tenBackups()
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << backup::makeBackup(Base.addSecs(60 * i));
    return names;
}

// A store of some megabytes (150,000 catalogue lines), so that a copy of it takes a while.
void growToSomeMegabytes()
{
    store::exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 150000) "
        "insert into TosifiTbl select 4, 301, 'جمله ای برای پر کردن فهرست، شماره ' || i from n"));
}

// What a copy holds, read without the program's connection.
QString enteredIn(const QString& copy)
{
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        d.setDatabaseName(copy);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select Tosifi1 from TosifiScore where StudentCode = 9001 and "
                                      "CourseCode = 301 and exammodel = 1")) &&
                q.next())
                out = q.value(0).toString();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return out;
}

// Every row of every table of a store file, read without the program's connection; a backup made
// by SQLite differs from its store in header bytes only.
QStringList contentOf(const QString& file)
{
    store::SqliteFile f(file, store::SqliteFile::Immutable);
    QStringList out;
    for (const QVariant& table :
         f.column(QStringLiteral("select name from sqlite_master where type = 'table' order by name"))) {
        const QString name = table.toString();
        QStringList cells;
        for (const QVariant& column :
             f.column(QStringLiteral("select name from pragma_table_info(%1)").arg(sql::quote(name))))
            cells << QStringLiteral("quote(\"%1\")").arg(column.toString());
        QStringList rows;
        for (const QVariant& row : f.column(QStringLiteral("select %1 from \"%2\"")
                                                .arg(cells.join(QStringLiteral(" || '|' || ")), name)))
            rows << row.toString();
        rows.sort();
        out << name + QLatin1Char(':') << rows;
    }
    return out;
}

// Waits until a copy begun ahead is made and checked, so that whatever the test does next comes
// after it. Returns the path of its temporary file, the only one in the folder.
QString madeAhead(const backup::Pending& pending, const QString& folder)
{
    QElapsedTimer waited;
    waited.start();
    while (!pending.ready() && waited.elapsed() < 20000)
        QTest::qWait(1);
    const QStringList parts = QDir(folder).entryList({QStringLiteral("Kestrova-*.part")}, QDir::Files);
    return pending.ready() && parts.size() == 1 ? QDir(folder).filePath(parts.first()) : QString();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void laterNamedCopiesNeverPushOutTheNewOne();
    void leftoversOfKilledCopiesAreRemovedAndNotCounted();
    void linksAndOtherFilesUnderABackupsNameAreLeftAlone();
    void persianFolderName();
    void namesReachSqliteAsUtf8_data();
    void namesReachSqliteAsUtf8();
    void stopLeavesNoCopy();
    void copyMadeAheadOfAnUnchangedStoreIsNamedAndRotated();
    void storeWrittenAfterTheCopyAheadGetsAFreshOne_data();
    void storeWrittenAfterTheCopyAheadGetsAFreshOne();
    void copyAheadChangedOnTheDiskIsNotNamed();
    void copyAheadNotFinishedLeavesNothing_data();
    void copyAheadNotFinishedLeavesNothing();
    void fullDiskLeavesNoCopy();
    void killedWhileCopying();
};

// Ten copies whose names sort after the new one (a clock ahead, copies from another computer).
void TestBackup::laterNamedCopiesNeverPushOutTheNewOne()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime future(QDate(2099, 1, 1), QTime(8, 0, 0));
    QStringList later;
    for (int i = 0; i < 10; ++i)
        later << backup::makeBackup(future.addSecs(60 * i));
    // Written on days before today, the later the name the earlier the file: names and times
    // disagree, so that an order by name is seen.
    for (int i = 0; i < 10; ++i)
        setWritten(later.at(i), now.addDays(-1 - i));

    const QString made = backup::makeBackup(now);
    QVERIFY2(QFileInfo::exists(made), qPrintable(made));
    QCOMPARE(enteredIn(made), entered());
    const QStringList kept = backup::backupsIn(t.dir());
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.first(), made);
    QVERIFY(!QFileInfo::exists(later.last())); // the one written longest ago
    for (int i = 0; i < 9; ++i)
        QVERIFY2(kept.contains(later.at(i)), qPrintable(later.at(i)));
    // Next to kept.at(1): order by time written, not by name.
    QCOMPARE(kept.at(1), later.first());
}

void TestBackup::leftoversOfKilledCopiesAreRemovedAndNotCounted()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    const QDateTime& base = Base;
    const QStringList whole = tenBackups();

    QFile storeFile(t.file());
    QVERIFY(storeFile.open(QIODevice::ReadOnly));
    const QByteArray head = storeFile.read(8192);
    const QDir dir(t.dir());
    // An earlier version killed mid-copy: the final name with a journal beside it.
    writeAll(dir.filePath(QStringLiteral("Kestrova-20991231-235959.abs")), head);
    writeAll(dir.filePath(QStringLiteral("Kestrova-20991231-235959.abs-journal")), QByteArray(4096, 'j'));
    // A journal without its copy.
    writeAll(dir.filePath(QStringLiteral("Kestrova-20991230-000000.abs-journal")), QByteArray(512, 'j'));
    // This version killed mid-copy: a temporary file (and the journal of an older SQLite run).
    writeAll(dir.filePath(QStringLiteral("Kestrova-20991229-000000.abs.Ab12Cd.part")), head);
    writeAll(dir.filePath(QStringLiteral("Kestrova-20991229-000000.abs.Ab12Cd.part-journal")), "j");
    // Cut short without a journal: not whole, not counted, left for the user to judge.
    const QString cut = dir.filePath(QStringLiteral("Kestrova-20991228-000000.abs"));
    writeAll(cut, head.left(100));
    // A whole copy that lost its last page: it still opens and lists its tables.
    QFile last(whole.last());
    QVERIFY(last.open(QIODevice::ReadOnly));
    const QString shortened = dir.filePath(QStringLiteral("Kestrova-20991227-000000.abs"));
    writeAll(shortened, last.readAll().chopped(4096));
    // Files that are not the program's own stay.
    writeAll(dir.filePath(QStringLiteral("Kestrova-notes.txt")), "mine");

    QVERIFY(!backup::isWholeStore(dir.filePath(QStringLiteral("Kestrova-20991231-235959.abs"))));
    QVERIFY(!backup::isWholeStore(cut));
    QVERIFY(!backup::isWholeStore(shortened));
    QCOMPARE(backup::backupsIn(t.dir()).size(), 10);

    const QString made = backup::makeBackup(base.addSecs(3600));
    QStringList expected = {QFileInfo(made).fileName(), QFileInfo(cut).fileName(),
                            QFileInfo(shortened).fileName(), QStringLiteral("Kestrova-notes.txt")};
    for (int i = 1; i < 10; ++i) // the oldest whole copy made room
        expected << QFileInfo(whole.at(i)).fileName();
    expected.sort();
    QCOMPARE(namesIn(t.dir()), expected);
    for (const QString& copy : backup::backupsIn(t.dir()))
        QCOMPARE(enteredIn(copy), entered());
}

// Names of newer copies held by links (to a copy, to the store, to nowhere), a second name of the
// store, a folder and a FIFO: none is counted, none removed, none followed, and a link never takes
// the new copy's name.
void TestBackup::linksAndOtherFilesUnderABackupsNameAreLeftAlone()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    const QDateTime& base = Base;
    const QStringList whole = tenBackups();
    const QDir dir(t.dir());
    const auto named = [&dir](const QString& stamp) {
        return dir.filePath(QStringLiteral("Kestrova-%1.abs").arg(stamp));
    };
    const auto link = [](const QString& target, const QString& name) {
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    };
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    writeAll(notes, "a teacher's notes\n");
    QStringList others;
    for (int i = 0; i < 10; ++i) {
        others << named(QStringLiteral("20991231-2300%1").arg(i, 2, 10, QLatin1Char('0')));
        link(whole.last(), others.last());
    }
    others << named(QStringLiteral("20991230-000000"));
    link(t.file(), others.last());
    others << named(QStringLiteral("20991229-000000"));
    QCOMPARE(::link(QFile::encodeName(t.file()).constData(), QFile::encodeName(others.last()).constData()),
             0);
    others << named(QStringLiteral("20991228-000000"));
    QVERIFY(QDir().mkdir(others.last()));
    others << named(QStringLiteral("20991227-000000"));
    QCOMPARE(::mkfifo(QFile::encodeName(others.last()).constData(), 0644), 0);
    // Where a leftover journal or temporary file would be, and the very name the new copy would take.
    others << named(QStringLiteral("20991226-000000")) + QStringLiteral("-journal");
    link(notes, others.last());
    others << named(QStringLiteral("20991225-000000")) + QStringLiteral(".Ab12Cd.part");
    link(notes, others.last());
    const QDateTime when = base.addSecs(3600);
    others << named(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    link(QStringLiteral("nowhere.abs"), others.last());
    const QByteArray storeBefore = readAll(t.file());
    const QByteArray newestBefore = readAll(whole.last());

    QCOMPARE(backup::backupsIn(t.dir()), QStringList(whole.crbegin(), whole.crend()));
    const QString made = backup::makeBackup(when);
    QCOMPARE(made,
             named(when.toString(QStringLiteral("yyyyMMdd-HHmmss"))).chopped(4) + QStringLiteral("-2.abs"));
    QStringList expected{made};
    for (int i = 9; i >= 1; --i) // the oldest real copy made room, nothing else did
        expected << whole.at(i);
    QCOMPARE(backup::backupsIn(t.dir()), expected);
    QVERIFY(!QFileInfo::exists(whole.first()));
    for (const QString& other : others)
        QVERIFY2(plainfile::kindOf(other) != plainfile::Kind::Missing, qPrintable(other));
    QCOMPARE(QFileInfo(others.first()).symLinkTarget(), whole.last());
    QCOMPARE(readAll(whole.last()), newestBefore);
    QCOMPARE(readAll(t.file()), storeBefore);
    QCOMPARE(readAll(notes), QByteArray("a teacher's notes\n"));
}

void TestBackup::persianFolderName()
{
    TempStore t;
    const QString folder = QDir(t.dir()).filePath(QStringLiteral("پوشه مدرسه ۱۴۰۵ #1 ?%"));
    QVERIFY(QDir().mkpath(folder));
    store::setPath(QDir(folder).filePath(QStringLiteral("Kestrova.abs")));
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
    fixture::build();
    enterSomething();
    const QString made = backup::makeBackup();
    QCOMPARE(QFileInfo(made).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY(backup::isWholeStore(made));
    QCOMPARE(enteredIn(made), entered());
    QCOMPARE(backup::backupsIn(folder), QStringList{made});
}

void TestBackup::namesReachSqliteAsUtf8_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Persian letters and digits") << QStringLiteral("پوشه مدرسه ۱۴۰۵");
    QTest::newRow("ZWNJ, Arabic ي and ك") << QStringLiteral("کلاس‌ها يك");
    QTest::newRow("what a URI reserves") << QStringLiteral("a #1 ?% &b=c;d");
}

// The copies and the teacher's files are opened by a URI: it holds ASCII only, and read back it is
// the path in UTF-8, whatever the system's code page (on Windows the ANSI one would lose the letters).
void TestBackup::namesReachSqliteAsUtf8()
{
    QFETCH(QString, folder);
    QTemporaryDir root;
    const QString file = QDir(root.path()).filePath(folder + QStringLiteral("/Kestrova.abs"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QByteArray uri = store::sqliteUri(file, QStringLiteral("mode=ro"));
    QVERIFY2(uri.startsWith("file:///") && uri.endsWith("?mode=ro"), uri.constData());
    for (const char c : uri)
        QVERIFY2(uchar(c) < 0x80, uri.constData());
    const QByteArray name = uri.mid(7, uri.size() - 7 - 8);
    QVERIFY2(!name.contains('?') && !name.contains('#'), name.constData());
    QCOMPARE(QByteArray::fromPercentEncoding(name), QFileInfo(file).absoluteFilePath().toUtf8());

    // SQLite finds the file by it.
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("named"));
        d.setDatabaseName(file);
        QVERIFY(d.open());
        QVERIFY(QSqlQuery(d).exec(QStringLiteral("create table here (x)")));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("named"));
    store::SqliteFile f(file, store::SqliteFile::ReadOnly);
    QCOMPARE(f.scalar(QStringLiteral("select name from sqlite_master")).toString(), QStringLiteral("here"));
}

void TestBackup::stopLeavesNoCopy()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    // Enough catalogue lines for a copy of many pieces.
    store::exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                       "insert into TosifiTbl select 4, 301, 'جمله شماره ' || i from n"));
    int asked = 0;
    QVERIFY_THROWS_EXCEPTION(
        Stopped, backup::makeBackup(QDateTime::currentDateTime(), 10, [&] { return ++asked < 2; }));
    QCOMPARE(asked, 2);
    QCOMPARE(namesIn(t.dir()), QStringList());
    QVERIFY(!backup::makeBackup().isEmpty()); // and the next one goes through
}

// The copy made while other work goes on is the one that gets the name, taken as a whole copy of
// the store, and the copies already there are rotated as makeBackup() rotates them.
void TestBackup::copyMadeAheadOfAnUnchangedStoreIsNamedAndRotated()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    const QDateTime& base = Base;
    const QStringList earlier = tenBackups();

    backup::Pending pending(true);
    const QString ahead = madeAhead(pending, t.dir());
    QVERIFY2(!ahead.isEmpty(), "no copy was made ahead");
    const QDateTime aheadWritten = QFileInfo(ahead).lastModified();
    const QString made = pending.finish(base.addSecs(3600));
    QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("Kestrova-20261201-090000.abs"));
    QVERIFY(!QFileInfo::exists(ahead));
    QCOMPARE(QFileInfo(made).lastModified(), aheadWritten); // renamed, not made again
    QVERIFY(backup::isWholeStore(made));
    QCOMPARE(contentOf(made), contentOf(t.file()));
    QCOMPARE(enteredIn(made), entered());
    QStringList expected{QFileInfo(made).fileName()};
    for (int i = 1; i < 10; ++i) // the oldest made room
        expected << QFileInfo(earlier.at(i)).fileName();
    expected.sort();
    QCOMPARE(namesIn(t.dir()), expected);
    QCOMPARE(backup::backupsIn(t.dir()).first(), made);
}

void TestBackup::storeWrittenAfterTheCopyAheadGetsAFreshOne_data()
{
    QTest::addColumn<bool>("byTheProgram");
    QTest::newRow("the program's connection") << true;
    QTest::newRow("another connection") << false;
}

// A row written between the copy and the moment it would be named: the copy no longer is the store,
// and the backup holds the row.
void TestBackup::storeWrittenAfterTheCopyAheadGetsAFreshOne()
{
    QFETCH(bool, byTheProgram);
    TempStore t;
    t.openWithFixture();
    enterSomething();
    const QString before = entered();
    backup::Pending pending(true);
    const QString ahead = madeAhead(pending, t.dir());
    QVERIFY2(!ahead.isEmpty(), "no copy was made ahead");
    QCOMPARE(enteredIn(ahead), before);

    const QString later = QStringLiteral("update TosifiScore set Tosifi1 = 'پس از نسخه' where StudentCode = "
                                         "9001 and CourseCode = 301 and exammodel = 1");
    if (byTheProgram) {
        store::exec(later);
    } else {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
            d.setDatabaseName(t.file());
            QVERIFY(d.open());
            QVERIFY(QSqlQuery(d).exec(later));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("side"));
    }
    QCOMPARE(entered(), QStringLiteral("پس از نسخه"));

    const QString made = pending.finish(QDateTime(QDate(2026, 12, 2), QTime(9, 30, 0)));
    QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("Kestrova-20261202-093000.abs"));
    QCOMPARE(enteredIn(made), QStringLiteral("پس از نسخه"));
    QCOMPARE(contentOf(made), contentOf(t.file()));
    QCOMPARE(namesIn(t.dir()), QStringList{QFileInfo(made).fileName()}); // the first copy is gone
}

// The merge may wait long for the user's choices: a copy cut short meanwhile (by whatever else
// writes the folder) is not given a backup's name.
void TestBackup::copyAheadChangedOnTheDiskIsNotNamed()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    backup::Pending pending(true);
    const QString ahead = madeAhead(pending, t.dir());
    QVERIFY2(!ahead.isEmpty(), "no copy was made ahead");
    QFile cut(ahead);
    QVERIFY(cut.resize(cut.size() / 2));
    const QString made = pending.finish();
    QVERIFY(backup::isWholeStore(made));
    QCOMPARE(contentOf(made), contentOf(t.file()));
    QCOMPARE(namesIn(t.dir()), QStringList{QFileInfo(made).fileName()});
}

void TestBackup::copyAheadNotFinishedLeavesNothing_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("dropped while copying") << QStringLiteral("drop");
    QTest::newRow("dropped once made") << QStringLiteral("drop made");
    QTest::newRow("stopped while finishing") << QStringLiteral("stop");
    QTest::newRow("nothing wanted") << QStringLiteral("unwanted");
}

// Work that ends without writing (a merge refused, cancelled or stopped) drops the copy made ahead:
// no file under a backup's name, no temporary file, no earlier copy rotated away.
void TestBackup::copyAheadNotFinishedLeavesNothing()
{
    QFETCH(QString, end);
    TempStore t;
    t.openWithFixture();
    enterSomething();
    // The copy is still being made when finish() first looks.
    growToSomeMegabytes();
    const QDateTime base(QDate(2026, 12, 1), QTime(8, 0, 0));
    for (int i = 0; i < 2; ++i)
        backup::makeBackup(base.addSecs(60 * i));
    const QStringList before = namesIn(t.dir());
    QCOMPARE(before.size(), 2);
    {
        backup::Pending pending(end != QLatin1String("unwanted"));
        if (end == QLatin1String("drop made")) {
            QVERIFY2(!madeAhead(pending, t.dir()).isEmpty(), "no copy was made ahead");
        } else if (end == QLatin1String("stop")) {
            int asked = 0;
            QVERIFY_THROWS_EXCEPTION(Stopped,
                                     pending.finish(base.addSecs(3600), 1, [&] { return ++asked > 1; }));
            QCOMPARE(asked, 1);
        } else if (end == QLatin1String("unwanted")) {
            QCOMPARE(pending.finish(base.addSecs(3600), 1), QString());
        }
    }
    QCOMPARE(namesIn(t.dir()), before);
    QVERIFY(!backup::makeBackup().isEmpty()); // and the next one goes through
}

void TestBackup::fullDiskLeavesNoCopy()
{
    SmallDisk disk(1024);
    SMALLDISK_OR_SKIP(disk);
    store::setPath(disk.filePath(QStringLiteral("Kestrova.abs")));
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
    fixture::build();
    enterSomething();
    const qint64 size = QFileInfo(store::path()).size();
    disk.fill(size / 2);
    QString error;
    try {
        backup::makeBackup();
    } catch (const AppError& e) {
        error = e.text();
    }
    QVERIFY2(error.contains(QStringLiteral("دیسک پر است")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("نسخه پشتیبان")), qPrintable(error));
    QCOMPARE(namesIn(disk.path()), QStringList{QStringLiteral("filler")});
    QCOMPARE(store::scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(entered(), QStringLiteral("خوب می خواند"));
    store::close();
}

// Run as a child ("--make-backups <store>"): makes copies one after the other until it is killed,
// saying the name of each once it is made.
static int makeBackupsUntilKilled(const QString& file)
{
    store::setPath(file);
    if (store::openOrCreate())
        return 2;
    QTextStream out(stdout);
    out << "open" << Qt::endl;
    for (;;)
        out << backup::makeBackup(QDateTime::currentDateTime(), 3) << Qt::endl;
}

// 30 SIGKILLs at seeded random moments while a process makes copies of a store with entries: after
// each, every file under a backup's name opens as a whole store with the entries; the next copy
// removes what the killed ones left and keeps only whole copies.
void TestBackup::killedWhileCopying()
{
    TempStore t;
    t.openWithFixture();
    enterSomething();
    // A copy takes long enough to be met half-way.
    growToSomeMegabytes();
    const QString want = entered();
    std::mt19937 random(20261222);
    int halfMade = 0;
    int copiesMade = 0;
    const QRegularExpression backupName(QStringLiteral("^Kestrova-\\d{8}-\\d{6}(-\\d+)?\\.abs$"));
    for (int run = 0; run < 30; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-backups"), t.file()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000)); // the store is open: the copies begin
        // A copy takes some hundred milliseconds here: kills fall during and between copies.
        QTest::qWait(int(std::uniform_int_distribution<int>(0, 400)(random)));
        child.kill();
        child.waitForFinished(10000);
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());
        copiesMade += int(child.readAll().count(".abs\n"));
        bool partLeft = false;
        for (const QString& name : namesIn(t.dir())) {
            const QString path = QDir(t.dir()).filePath(name);
            if (wholefile::isTemporaryName(name)) {
                partLeft = true;
                continue;
            }
            if (!backupName.match(name).hasMatch())
                continue;
            QVERIFY2(backup::isWholeStore(path), qPrintable(name));
            QCOMPARE(enteredIn(path), want);
        }
        halfMade += partLeft ? 1 : 0;
    }
    qInfo("30 kills while copying a %lld-byte store: %d met a copy half-made, %d copies finished in all",
          qlonglong(QFileInfo(t.file()).size()), halfMade, copiesMade);
    QVERIFY2(halfMade > 0, "no kill met a copy half-made: the store is too small or the moments too late");

    const QString made = backup::makeBackup(QDateTime::currentDateTime(), 3);
    for (const QString& name : namesIn(t.dir())) {
        QVERIFY2(backupName.match(name).hasMatch(), qPrintable(name));
        QVERIFY(backup::isWholeStore(QDir(t.dir()).filePath(name)));
    }
    QVERIFY(namesIn(t.dir()).size() <= 3);
    QVERIFY(QFileInfo::exists(made));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--make-backups") == 0) {
        QCoreApplication app(argc, argv);
        return makeBackupsUntilKilled(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_backup.moc"
