// The backups beside the store are listed checked whole, with what each holds, and one of them is put
// in place of the store after the store as it is was backed up. Real files, through the real
// functions.
#include "data/common/apperror.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "data/store/restore.h"
#include "data/store/sqlitefile.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QDateTime Base(QDate(2026, 12, 1), QTime(8, 0, 0));

// Overwrites bytes of a file at an offset.
void scribble(const QString& path, qint64 at, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    f.write(QByteArray(size, char(0x5a)));
}

QString tosifiOf(const QString& file, qint64 pupil, int course, int exam)
{
    store::SqliteFile f(file, store::SqliteFile::Immutable);
    return f
        .scalar(
            QStringLiteral("select Tosifi1 from TosifiScore where StudentCode = %1 and CourseCode = %2 and "
                           "exammodel = %3")
                .arg(pupil)
                .arg(course)
                .arg(exam))
        .toString();
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
private slots:
    void backupsAreListedCheckedAndCounted();
    void restorePutsTheBackupInPlaceAfterBackingUpTheStore();
    void backupThatIsNotWholeIsRefused();
    void chosenBackupIsNotRotatedOut();
    void damagedStoreIsKeptAsItIsAndReplaced();
};

void TestRestore::backupsAreListedCheckedAndCounted()
{
    TempStore t;
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi1='بی سطح'")));
    const QString none = backup::makeBackup(Base);
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1")));
    store::exec(scoreUpdate(9002, 301, 2, QStringLiteral("Val2=1")));
    const QString two = backup::makeBackup(Base.addSecs(60));
    // A copy whose header is sound and a page in the middle is not.
    const QString damaged = QDir(t.dir()).filePath(QStringLiteral("Kestrova-20261201-090000.abs"));
    QVERIFY(QFile::copy(two, damaged));
    scribble(damaged, 4096, 4096 * 3);

    const qint64 pupils = store::scalar(QStringLiteral("select count(*) from Students")).toLongLong();
    QHash<QString, restore::Backup> byName;
    for (const restore::Backup& b : restore::listBackups())
        byName.insert(QFileInfo(b.path).fileName(), b);
    QCOMPARE(byName.size(), 3);
    const restore::Backup& n = byName.value(QFileInfo(none).fileName());
    QVERIFY(n.whole);
    QCOMPARE(n.written, Base);
    QCOMPARE(n.pupils, pupils);
    QCOMPARE(n.rowsWithLevel, 0);
    const restore::Backup& w = byName.value(QFileInfo(two).fileName());
    QVERIFY(w.whole);
    QCOMPARE(w.rowsWithLevel, 2);
    const restore::Backup& d = byName.value(QFileInfo(damaged).fileName());
    QVERIFY(!d.whole);
    QVERIFY(!d.fault.isEmpty());
}

void TestRestore::restorePutsTheBackupInPlaceAfterBackingUpTheStore()
{
    TempStore t;
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1, Tosifi1='پیش'")));
    const QString earlier = backup::makeBackup(Base);
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=0, Val3=1, Tosifi1='پس'")));
    store::exec(scoreUpdate(9002, 302, 3, QStringLiteral("Tosifi1='تازه'")));

    const restore::Restored r = restore::restoreFrom(earlier, Base.addDays(1));
    QVERIFY(store::isOpen());
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|پیش|||"));
    QCOMPARE(rowOf(9002, 302, 3), QStringLiteral("0000||||"));
    // The store as it was is a whole backup of its own, the one restored from still there.
    QVERIFY(backup::isWholeStore(r.savedAs));
    QCOMPARE(tosifiOf(r.savedAs, 9001, 301, 1), QStringLiteral("پس"));
    QCOMPARE(tosifiOf(r.savedAs, 9002, 302, 3), QStringLiteral("تازه"));
    QVERIFY(QFileInfo::exists(earlier));
    QVERIFY(r.text().contains(QFileInfo(earlier).fileName()) &&
            r.text().contains(QFileInfo(r.savedAs).fileName()));
    // The store is written and read again as usual, and stays whole.
    store::exec(scoreUpdate(9001, 301, 2, QStringLiteral("Val1=1")));
    QCOMPARE(store::scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

void TestRestore::backupThatIsNotWholeIsRefused()
{
    TempStore t;
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1")));
    const QString copy = backup::makeBackup(Base);
    scribble(copy, 4096, 4096 * 3);
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi1='کنونی'")));
    const QStringList before = scoresAndCatalogue();
    const QStringList files = QDir(t.dir()).entryList(QDir::Files);
    QVERIFY_THROWS_EXCEPTION(AppError, restore::restoreFrom(copy));
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(QDir(t.dir()).entryList(QDir::Files), files); // no backup made for nothing
}

// Backing the store up first rotates the backups; the one chosen must not be among those removed,
// even when it is the oldest of ten.
void TestRestore::chosenBackupIsNotRotatedOut()
{
    TempStore t;
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1, Tosifi1='قدیمی ترین'")));
    QString oldest;
    for (int i = 0; i < 10; ++i) {
        const QString b = backup::makeBackup(Base.addSecs(60 * i));
        QFile(b).setFileTime(Base.addSecs(60 * i), QFileDevice::FileModificationTime);
        if (i == 0)
            oldest = b;
        store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi1='%1'").arg(i)));
    }
    QCOMPARE(backup::backupsIn(t.dir()).last(), oldest);
    restore::restoreFrom(oldest, Base.addDays(1));
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|قدیمی ترین|||"));
    QVERIFY(QFileInfo::exists(oldest));
    QCOMPARE(backup::backupsIn(t.dir()).size(), 11);
}

// A store whose first page is damaged cannot be backed up or written through SQLite: its file is
// kept as it is under a name of its own, and the backup takes the store's name.
void TestRestore::damagedStoreIsKeptAsItIsAndReplaced()
{
    TempStore t;
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1, Tosifi1='سالم'")));
    const QString copy = backup::makeBackup(Base);
    store::close();
    scribble(t.file(), 0, 100);
    const QByteArray damaged = readAll(t.file());
    store::openOrCreate();

    const restore::Restored r = restore::restoreFrom(copy, Base.addDays(1));
    QVERIFY2(QFileInfo(r.savedAs).fileName().startsWith(QStringLiteral("Kestrova-damaged-")),
             qPrintable(r.savedAs));
    QCOMPARE(readAll(r.savedAs), damaged);
    QVERIFY(store::isOpen());
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|سالم|||"));
}

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
