#include "data/common/apperror.h"
#include "data/merge/merge.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/storerows.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/backup/restoredialog.h"
#include "ui/merge/mergedialog.h"
#include "ui/merge/mergeprogress.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QDateTime BackupTime(QDate(2026, 12, 21), QTime(8, 0, 0));

// The fixture with one entry, backed up once at BackupTime; returns the backup's path.
QString backedUpStore(TempStore& t)
{
    t.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val4=1, Tosifi1='عالی'")));
    return backup::makeBackup(BackupTime);
}

} // namespace

class TestWorkflow : public QObject {
    Q_OBJECT
private slots:
    void backupOnlyWhenSomethingWouldBeLost();
    void backupOpensWithOldContent();
    void backupsOfOneSecondStandApartAndNewestTenAreKept();
    void mergeTakesSkipsAndSettlesConflicts();
    void mergeRefusesOtherSchoolYearAndStrangeFiles_data();
    void mergeRefusesOtherSchoolYearAndStrangeFiles();
    void failedMergeChangesNothing();
    void mergeCommandAsksAndBacksUp();
    void mergeCommandStopsFromItsProgressWindow();
    void mergeEndedWithoutWritingLeavesNoCopy_data();
    void mergeEndedWithoutWritingLeavesNoCopy();
    void handoutCommandMakesACopyTheMergeKnows();
    void handoutOffersAFolderOtherThanTheStores();
    void restoreCommandPutsABackupInPlaceAndReopens();
    void restoreCommandMendsADamagedStore();
};

void TestWorkflow::backupOnlyWhenSomethingWouldBeLost()
{
    TempStore t;
    t.open();
    QVERIFY(!backup::storeHoldsEntries()); // no extraction yet
    fixture::build();
    QVERIFY(!backup::storeHoldsEntries()); // blank score rows, empty catalogue
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi2='x'")));
    QVERIFY(backup::storeHoldsEntries());
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi2=''")));
    store::exec(scoreUpdate(9002, 302, 2, QStringLiteral("Val3=1")));
    QVERIFY(backup::storeHoldsEntries());
    store::exec(scoreUpdate(9002, 302, 2, QStringLiteral("Val3=0")));
    store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'خوب می خواند')"));
    QVERIFY(backup::storeHoldsEntries());
}

void TestWorkflow::backupOpensWithOldContent()
{
    TempStore t;
    const QString first = backedUpStore(t);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Kestrova-20261221-080000.abs"));
    const QStringList before = scoresAndCatalogue();
    store::exec(QStringLiteral("update TosifiScore set Val4=0, Tosifi1=''"));
    {
        TempStore other; // reads the copy through the store's own start-up path
        QFile::copy(first, other.file());
        QCOMPARE(other.open(), QString());
        QCOMPARE(scoresAndCatalogue(), before);
        QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|عالی|||"));
    }
    store::setPath(t.file());
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
}

void TestWorkflow::backupsOfOneSecondStandApartAndNewestTenAreKept()
{
    TempStore t;
    const QString first = backedUpStore(t);
    const QString same = backup::makeBackup(BackupTime); // same second: a second copy, not an overwrite
    QCOMPARE(QFileInfo(same).fileName(), QStringLiteral("Kestrova-20261221-080000-2.abs"));
    for (int i = 1; i <= 10; ++i)
        backup::makeBackup(BackupTime.addSecs(60 * i));
    const QStringList kept = backup::backupsIn(t.dir());
    QCOMPARE(kept.size(), 10);
    QCOMPARE(QFileInfo(kept.first()).fileName(), QStringLiteral("Kestrova-20261221-081000.abs"));
    QVERIFY(!QFile::exists(first) && !QFile::exists(same));
    QVERIFY(QFile::exists(t.file()));
}

void TestWorkflow::mergeTakesSkipsAndSettlesConflicts()
{
    TempStore here;
    here.openWithFixture();
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Val3=1, Tosifi1='اینجا'"))); // entered only here
    store::exec(scoreUpdate(9001, 302, 1, QStringLiteral("Val2=1, Tosifi1='یکسان'"))); // identical in both
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=1")));                  // conflict, keep ours
    store::exec(scoreUpdate(9002, 302, 1, QStringLiteral("Val1=1, Tosifi4='ما'"))); // conflict, take theirs
    store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله مشترک')"));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(),
           {scoreUpdate(9001, 301, 1, QStringLiteral("Val3=0, Tosifi1=''")),
            scoreUpdate(9003, 303, 1, QStringLiteral("Val4=1, Tosifi2='از آنجا''ست'")), // blank here
            scoreUpdate(9004, 601, 3, QStringLiteral("Val2=1")),                        // blank here
            scoreUpdate(9002, 301, 1, QStringLiteral("Val1=0, Val4=1")),
            scoreUpdate(9002, 302, 1, QStringLiteral("Val1=0, Val2=1, Tosifi4='آنها'")),
            QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله مشترک')"),
            QStringLiteral("insert into TosifiTbl values (32, 601, 'جمله تازه')"),
            QStringLiteral("insert into TosifiTbl values (32, 601, 'جمله تازه')")});
    store::setPath(here.file());
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());

    merge::Plan plan = merge::analyse(there.file());
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.toTake, 2);
    QCOMPARE(plan.newSentences, 1);
    QCOMPARE(plan.conflicts.size(), 2);
    QCOMPARE(plan.conflicts[0].key[6], 9002);
    QCOMPARE(plan.conflicts[0].course, QStringLiteral("بخوانیم"));
    QCOMPARE(plan.conflicts[0].pupil, QStringLiteral("پویا گودرزی"));
    QCOMPARE(plan.conflicts[0].here.levels, (std::array<bool, 4>{true, false, false, false}));
    QCOMPARE(plan.conflicts[0].there.levels, (std::array<bool, 4>{false, false, false, true}));
    QCOMPARE(plan.conflicts[1].there.sentences[3], QStringLiteral("آنها"));
    QCOMPARE(rowOf(9003, 303, 1), QStringLiteral("0000||||")); // analysing changes nothing
    plan.conflicts[1].takeTheirs = true;

    const merge::Summary sum = merge::apply(plan);
    QCOMPARE(sum.taken, 2);
    QCOMPARE(sum.resolvedTheirs, 1);
    QCOMPARE(sum.keptOurs, 1);
    QCOMPARE(sum.sentencesAdded, 1);
    QCOMPARE(rowOf(9003, 303, 1), QStringLiteral("0001||از آنجا'ست||"));
    QCOMPARE(rowOf(9004, 601, 3), QStringLiteral("0100||||"));
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0010|اینجا|||")); // blank there: ours stays
    QCOMPARE(rowOf(9001, 302, 1), QStringLiteral("0100|یکسان|||"));
    QCOMPARE(rowOf(9002, 301, 1), QStringLiteral("1000||||"));
    QCOMPARE(rowOf(9002, 302, 1), QStringLiteral("0100||||آنها"));
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt(), 2);
    QVERIFY(!sum.text().isEmpty());
    // A second merge of the same copy finds nothing left to do.
    const merge::Plan again = merge::analyse(there.file());
    QCOMPARE(again.toTake, 0);
    QCOMPARE(again.conflicts.size(), 1); // the one kept as ours differs still
    QCOMPARE(again.newSentences, 0);
}

void TestWorkflow::mergeRefusesOtherSchoolYearAndStrangeFiles_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("says");
    QTest::newRow("other school") << QStringList{"update Schools set SchoolCode = 999"}
                                  << QStringLiteral("مدرسه");
    QTest::newRow("other year") << QStringList{"update Times set TimeYear = 97"}
                                << QStringLiteral("سال تحصیلی");
    QTest::newRow("not extracted") << QStringList{"drop table TosifiScore"} << QStringLiteral("ندارد");
}

void TestWorkflow::mergeRefusesOtherSchoolYearAndStrangeFiles()
{
    QFETCH(QStringList, change);
    QFETCH(QString, says);
    TempStore here;
    here.openWithFixture();
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), change);
    store::setPath(here.file());
    store::openOrCreate();
    const QStringList before = scoresAndCatalogue();
    const merge::Plan plan = merge::analyse(there.file());
    QVERIFY2(plan.refusal && plan.refusal->contains(says), qPrintable(plan.refusal.value_or(QString())));
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(scoresAndCatalogue(), before);
    // The store itself is not a teacher's copy to merge.
    QVERIFY(merge::analyse(here.file()).refusal.has_value());
}

void TestWorkflow::failedMergeChangesNothing()
{
    TempStore here;
    here.openWithFixture();
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), {scoreUpdate(9003, 303, 1, QStringLiteral("Val4=1")),
                          QStringLiteral("insert into TosifiTbl values (4, 303, 'تازه')")});
    store::setPath(here.file());
    store::openOrCreate();
    const merge::Plan plan = merge::analyse(there.file());
    QCOMPARE(plan.toTake, 1);
    // The catalogue insert, the last step, fails after the score rows were updated.
    store::exec(QStringLiteral(
        "create trigger boom before insert on TosifiTbl begin select raise(abort, 'boom'); end"));
    const QStringList before = scoresAndCatalogue();
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(scoresAndCatalogue(), before);
}

void TestWorkflow::mergeCommandAsksAndBacksUp()
{
    Recorder rec;
    TempStore here;
    here.openWithFixture();
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=1")));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), {scoreUpdate(9002, 301, 1, QStringLiteral("Val1=0, Val2=1")),
                          scoreUpdate(9003, 303, 2, QStringLiteral("Tosifi1='تازه'"))});
    store::setPath(here.file());
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->mergebtn->isEnabled());

    rec.fileNames << there.file();
    ModalDriver drive;
    int rows = 0;
    QString klass;
    drive.when(QStringLiteral("MergeDialog"), [&rows, &klass](QWidget* w) {
        auto* d = static_cast<MergeDialog*>(w);
        rows = d->grid->rowCount();
        klass = d->grid->item(0, 0)->text();
        d->allTheirsbtn->click();
        d->okbtn->click();
    });
    mainfrm->mergebtn->click();
    QVERIFY(drive.waitFinished());
    QCOMPARE(rows, 1);
    QCOMPARE(klass, QStringLiteral("سوم الف (۱۰۰۱)")); // the class of the row, named as every list names it
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(rec.messages.first().contains(QStringLiteral("نسخه پشتیبان")));
    QCOMPARE(rowOf(9002, 301, 1), QStringLiteral("0100||||"));
    QCOMPARE(rowOf(9003, 303, 2), QStringLiteral("0000|تازه|||"));
    QCOMPARE(backup::backupsIn(here.dir()).size(), 1);

    // Cancelling the choice leaves the store as it was.
    onFile(there.file(), {scoreUpdate(9002, 301, 1, QStringLiteral("Val2=0, Val3=1"))});
    rec.fileNames << there.file();
    const QStringList before = scoresAndCatalogue();
    ModalDriver cancel;
    cancel.when(QStringLiteral("MergeDialog"),
                [](QWidget* w) { static_cast<MergeDialog*>(w)->Cancelbtn->click(); });
    mainfrm->mergebtn->click();
    QVERIFY(cancel.waitFinished());
    QCOMPARE(scoresAndCatalogue(), before);
    destroyForms();
}

// A long merge shows what it does with a stop button; the button stops it and the store stays as
// it was, and the same merge let run afterwards goes through.
void TestWorkflow::mergeCommandStopsFromItsProgressWindow()
{
    Recorder rec;
    TempStore here;
    here.openWithFixture();
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=1")));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(),
           {scoreUpdate(9003, 303, 2, QStringLiteral("Tosifi1='تازه'")),
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                           "insert into TosifiTbl select 4, 301, 'جمله شماره ' || i from n")});
    store::setPath(here.file());
    createForms();
    mainfrm->show();
    mainfrm->mergeprogress = new MergeProgressDialog(mainfrm);
    mainfrm->mergeprogress->showAfterMs = 0;
    const QStringList before = scoresAndCatalogue();

    rec.fileNames << there.file();
    QString stage;
    ModalDriver drive;
    drive.when(QStringLiteral("MergeProgressDialog"), [&stage](QWidget*) {
        stage = mainfrm->mergeprogress->stageLabel->text();
        mainfrm->mergeprogress->Abortbtn->click();
    });
    mainfrm->mergebtn->click();
    QVERIFY(drive.finished());
    QVERIFY2(!stage.isEmpty(), "the window said nothing of the work");
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY2(rec.messages.first().contains(QStringLiteral("متوقف")), qPrintable(rec.messages.first()));
    QCOMPARE(scoresAndCatalogue(), before);
    QVERIFY(!mainfrm->mergeprogress->isVisible());

    rec.fileNames << there.file();
    mainfrm->mergebtn->click();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    QVERIFY2(rec.messages.at(1).contains(QStringLiteral("ادغام انجام شد")), qPrintable(rec.messages.at(1)));
    QCOMPARE(rowOf(9003, 303, 2), QStringLiteral("0000|تازه|||"));
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt(), 200000);
    destroyForms();
}

void TestWorkflow::mergeEndedWithoutWritingLeavesNoCopy_data()
{
    QTest::addColumn<QStringList>("there"); // what the teacher's copy holds apart from ours
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("says"); // in the one message shown; empty: none
    QTest::newRow("refused") << QStringList{QStringLiteral("update Schools set SchoolCode = 999")}
                             << QString() << QStringLiteral("مدرسه");
    QTest::newRow("nothing new") << QStringList() << QString() << QStringLiteral("تازه ای");
    QTest::newRow("choice cancelled")
        << QStringList{scoreUpdate(9002, 301, 1, QStringLiteral("Val1=0, Val2=1"))}
        << QStringLiteral("cancel") << QString();
    QTest::newRow("stopped")
        << QStringList{scoreUpdate(9003, 303, 2, QStringLiteral("Tosifi1='تازه'")),
                       QStringLiteral(
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i "
                           "< 200000) insert into TosifiTbl select 4, 301, 'جمله شماره ' || i from n")}
        << QStringLiteral("stop") << QStringLiteral("متوقف");
}

// The copy of the store begun with the merge is dropped when the merge writes nothing: the folder
// holds the same files as before (no copy named, none half-made, none of the ten earlier rotated).
void TestWorkflow::mergeEndedWithoutWritingLeavesNoCopy()
{
    QFETCH(QStringList, there);
    QFETCH(QString, end);
    QFETCH(QString, says);
    Recorder rec;
    TempStore here;
    here.openWithFixture();
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=1")));
    QVERIFY(backup::storeHoldsEntries());
    const QDateTime base(QDate(2026, 12, 1), QTime(8, 0, 0));
    for (int i = 0; i < 10; ++i)
        backup::makeBackup(base.addSecs(60 * i));
    store::close();
    TempStore other;
    QFile::copy(here.file(), other.file());
    onFile(other.file(), there);
    // Copies named or half-made (the store's own lock files aside).
    const auto files = [&here] {
        return QDir(here.dir())
            .entryList({QStringLiteral("Kestrova-*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    const QStringList filesBefore = files();
    QCOMPARE(filesBefore.size(), 10);
    store::setPath(here.file());
    createForms();
    mainfrm->show();
    mainfrm->mergeprogress = new MergeProgressDialog(mainfrm);
    if (end == QLatin1String("stop"))
        mainfrm->mergeprogress->showAfterMs = 0;
    const QStringList before = scoresAndCatalogue();

    rec.fileNames << other.file();
    // Nothing is left half-made while the user reads why nothing was merged (the program may be
    // closed or killed then).
    QStringList filesWhileShown;
    rec.onMessage = [&](const QString&) { filesWhileShown = files(); };
    ModalDriver drive;
    if (end == QLatin1String("cancel"))
        drive.when(QStringLiteral("MergeDialog"),
                   [](QWidget* w) { static_cast<MergeDialog*>(w)->Cancelbtn->click(); });
    else if (end == QLatin1String("stop"))
        drive.when(QStringLiteral("MergeProgressDialog"),
                   [](QWidget*) { mainfrm->mergeprogress->Abortbtn->click(); });
    mainfrm->mergebtn->click();
    QVERIFY(drive.waitFinished());
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), says.isEmpty() ? 0 : 1);
    if (!says.isEmpty())
        QVERIFY2(rec.messages.first().contains(says), qPrintable(rec.messages.first()));
    if (!says.isEmpty())
        QCOMPARE(filesWhileShown, filesBefore);
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(files(), filesBefore);
    destroyForms();
}

// The head who accepts the name the save dialog offers gets the copy: the copy keeps the store's name,
// so it is offered in another folder, never over the open store beside the program.
void TestWorkflow::handoutOffersAFolderOtherThanTheStores()
{
    Recorder rec;
    TempStore here;
    const QString folder = QDir::currentPath();
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(folder);
        qputenv("HOME", home);
        if (!config.isNull())
            qputenv("XDG_CONFIG_HOME", config);
    });
    // The program started from its own folder, which is also the user's home.
    QDir::setCurrent(here.dir());
    qputenv("HOME", QFile::encodeName(here.dir()));
    qunsetenv("XDG_CONFIG_HOME");
    const QString documents = QDir(here.dir()).filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    store::setPath(here.file());
    here.openWithFixture();
    createForms();
    mainfrm->show();
    mainfrm->handoutAction->trigger(); // the recorder cancels: only the offer is looked at
    const QString offered = rec.lastSuggested;
    QCOMPARE(QFileInfo(offered).absoluteFilePath(), QDir(documents).filePath(QStringLiteral("Kestrova.abs")));
    rec.fileNames << offered;
    mainfrm->handoutAction->trigger();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(backup::isWholeStore(QFileInfo(offered).absoluteFilePath()));
}

// The head makes a teacher's copy from the main window; merged back after the head cleared a row the
// teacher left alone, the row stays cleared, and the summary says the copy was known.
void TestWorkflow::handoutCommandMakesACopyTheMergeKnows()
{
    Recorder rec;
    TempStore here;
    TempStore there; // a folder of its own
    store::setPath(here.file());
    here.openWithFixture();
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=1, Tosifi1='پیش از نسخه'")));
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->headbtn->isEnabled() && mainfrm->handoutAction->isEnabled());
    rec.fileNames << there.file();
    mainfrm->handoutAction->trigger();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY2(rec.messages.first().contains(QDir::toNativeSeparators(there.file())),
             qPrintable(rec.messages.first()));
    QVERIFY(backup::isWholeStore(there.file()));

    onFile(there.file(), {scoreUpdate(9003, 303, 2, QStringLiteral("Tosifi1='معلم'"))});
    store::exec(scoreUpdate(9002, 301, 1, QStringLiteral("Val1=0, Tosifi1=''")));
    rec.fileNames << there.file();
    mainfrm->mergebtn->click();
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 2);
    QVERIFY2(rec.messages.at(1).contains(QStringLiteral("برای معلم ساخته شد")),
             qPrintable(rec.messages.at(1)));
    QCOMPARE(rowOf(9002, 301, 1), QStringLiteral("0000||||"));
    QCOMPARE(rowOf(9003, 303, 2), QStringLiteral("0000|معلم|||"));

    // The teacher and the head enter the same: nothing new, yet what was read is remembered, so
    // that the head's later change is no conflict with the teacher's unchanged row.
    onFile(there.file(), {scoreUpdate(9004, 601, 1, QStringLiteral("Val3=1"))});
    store::exec(scoreUpdate(9004, 601, 1, QStringLiteral("Val3=1")));
    rec.fileNames << there.file();
    mainfrm->mergebtn->click();
    QCOMPARE(rec.messages.size(), 3);
    QVERIFY2(rec.messages.at(2).contains(QStringLiteral("تازه ای")), qPrintable(rec.messages.at(2)));
    // The message names the file it is about.
    QVERIFY2(rec.messages.at(2).contains(QDir::toNativeSeparators(there.file())),
             qPrintable(rec.messages.at(2)));
    store::exec(scoreUpdate(9004, 601, 1, QStringLiteral("Val3=0, Val4=1")));
    rec.fileNames << there.file();
    bool asked = false;
    ModalDriver conflicts(2000);
    conflicts.when(QStringLiteral("MergeDialog"), [&asked](QWidget* w) {
        asked = true;
        static_cast<MergeDialog*>(w)->Cancelbtn->click();
    });
    mainfrm->mergebtn->click();
    QVERIFY(!asked);
    QCOMPARE(rowOf(9004, 601, 1), QStringLiteral("0001||||"));
    QCOMPARE(rec.errors, QStringList());
    destroyForms();
}

// The head lists the backups, picks one and confirms: the store is backed up, the backup put in
// place, and the main window offers what the restored store allows.
void TestWorkflow::restoreCommandPutsABackupInPlaceAndReopens()
{
    Recorder rec;
    TempStore t;
    const QString earlier = backedUpStore(t);
    // The store then loses its pupils' table: the commands that need it are closed.
    store::exec(QStringLiteral("drop table Students"));
    createForms();
    mainfrm->show();
    QVERIFY(!mainfrm->inputscorebtn->isEnabled());
    QVERIFY(mainfrm->restoreAction->isEnabled());

    ModalDriver drive;
    QStringList listed;
    drive.when(QStringLiteral("RestoreDialog"), [&listed](QWidget* w) {
        auto* d = static_cast<RestoreDialog*>(w);
        for (int r = 0; r < d->grid->rowCount(); ++r)
            listed << d->grid->item(r, 3)->text();
        d->okbtn->click();
    });
    mainfrm->restoreAction->trigger();
    QVERIFY(drive.waitFinished());
    QCOMPARE(listed, QStringList{QFileInfo(earlier).fileName()});
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.questions.size(), 1);
    QVERIFY(rec.questions.first().contains(QDir::toNativeSeparators(earlier)));
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY2(rec.messages.first().contains(QStringLiteral("دوباره باز شد")),
             qPrintable(rec.messages.first()));
    QVERIFY(mainfrm->inputscorebtn->isEnabled());
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|عالی|||"));
    QCOMPARE(backup::backupsIn(t.dir()).size(), 2);

    // Said no to, the question leaves the store as it is.
    store::exec(scoreUpdate(9001, 301, 1, QStringLiteral("Tosifi1='پس از آن'")));
    const QStringList before = scoresAndCatalogue();
    rec.answers << false;
    ModalDriver again;
    again.when(QStringLiteral("RestoreDialog"),
               [](QWidget* w) { static_cast<RestoreDialog*>(w)->okbtn->click(); });
    mainfrm->restoreAction->trigger();
    QVERIFY(again.waitFinished());
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(backup::backupsIn(t.dir()).size(), 2);
    destroyForms();
}

// A store whose score table is damaged is opened for nothing but reading, its commands closed; the
// restore stays offered, keeps the damaged file as it is and opens the store again whole.
void TestWorkflow::restoreCommandMendsADamagedStore()
{
    Recorder rec;
    TempStore t;
    const QString earlier = backedUpStore(t);
    qint64 root = 0;
    {
        store::SqliteFile f(t.file(), store::SqliteFile::ReadOnly);
        root = f.scalar(QStringLiteral("select rootpage from sqlite_master where name = 'TosifiScore'"))
                   .toLongLong();
    }
    store::close();
    QVERIFY(root > 1);
    QByteArray bytes = readAll(t.file());
    bytes[(root - 1) * 4096] = '\x07'; // a page type that does not exist
    writeAll(t.file(), bytes);
    createForms();
    mainfrm->show();
    QVERIFY(!mainfrm->awaitStoreCheck());
    QVERIFY(!mainfrm->inputscorebtn->isEnabled());
    QVERIFY(mainfrm->restoreAction->isEnabled());
    rec.errors.clear();

    ModalDriver drive;
    drive.when(QStringLiteral("RestoreDialog"),
               [](QWidget* w) { static_cast<RestoreDialog*>(w)->okbtn->click(); });
    mainfrm->restoreAction->trigger();
    QVERIFY(drive.waitFinished());
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(!integrity::damaged());
    QVERIFY(!store::readOnly());
    QVERIFY(mainfrm->inputscorebtn->isEnabled());
    QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|عالی|||"));
    const QStringList kept = QDir(t.dir()).entryList({QStringLiteral("Kestrova-damaged-*.abs")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readAll(QDir(t.dir()).filePath(kept.first())), bytes);
    QVERIFY(rec.messages.first().contains(kept.first()));
    QVERIFY(QFileInfo::exists(earlier));
    destroyForms();
}

QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
