#include "data/common/apperror.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "data/store/merge.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/merge/mergedialog.h"
#include "ui/merge/mergeprogress.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Runs statements on another store file through a connection of its own.
void onFile(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral(": ") + s));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
}

QString setRow(qint64 pupil, int course, int exam, const QString& values)
{
    return QStringLiteral("update TosifiScore set %1 where StudentCode=%2 and CourseCode=%3 and exammodel=%4")
        .arg(values)
        .arg(pupil)
        .arg(course)
        .arg(exam);
}

QString rowOf(qint64 pupil, int course, int exam)
{
    return store::scalar(
               QStringLiteral(
                   "select Val1||Val2||Val3||Val4||'|'||Tosifi1||'|'||Tosifi2||'|'||Tosifi3||'|'||"
                   "Tosifi4 from TosifiScore where StudentCode=%1 and CourseCode=%2 and exammodel=%3")
                   .arg(pupil)
                   .arg(course)
                   .arg(exam))
        .toString();
}

QString dump()
{
    QStringList out;
    QSqlQuery q =
        store::query(QStringLiteral("select * from TosifiScore order by StudentCode, CourseCode, exammodel"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 16; ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    QSqlQuery c = store::query(QStringLiteral("select * from TosifiTbl order by rowid"));
    while (c.next())
        out << c.value(0).toString() + QLatin1Char('|') + c.value(1).toString() + QLatin1Char('|') +
                   c.value(2).toString();
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestWorkflow : public QObject {
    Q_OBJECT
private slots:
    void backupOnlyWhenSomethingWouldBeLost();
    void backupOpensWithOldContentAndNewestTenAreKept();
    void mergeTakesSkipsAndSettlesConflicts();
    void mergeRefusesOtherSchoolYearAndStrangeFiles_data();
    void mergeRefusesOtherSchoolYearAndStrangeFiles();
    void failedMergeChangesNothing();
    void mergeCommandAsksAndBacksUp();
    void mergeCommandStopsFromItsProgressWindow();
    void mergeEndedWithoutWritingLeavesNoCopy_data();
    void mergeEndedWithoutWritingLeavesNoCopy();
};

void TestWorkflow::backupOnlyWhenSomethingWouldBeLost()
{
    TempStore t;
    t.open();
    QVERIFY(!backup::storeHoldsEntries()); // no extraction yet
    fixture::build();
    QVERIFY(!backup::storeHoldsEntries()); // blank score rows, empty catalogue
    store::exec(setRow(9001, 301, 1, QStringLiteral("Tosifi2='x'")));
    QVERIFY(backup::storeHoldsEntries());
    store::exec(setRow(9001, 301, 1, QStringLiteral("Tosifi2=''")));
    store::exec(setRow(9002, 302, 2, QStringLiteral("Val3=1")));
    QVERIFY(backup::storeHoldsEntries());
    store::exec(setRow(9002, 302, 2, QStringLiteral("Val3=0")));
    store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'خوب می خواند')"));
    QVERIFY(backup::storeHoldsEntries());
}

void TestWorkflow::backupOpensWithOldContentAndNewestTenAreKept()
{
    TempStore t;
    t.openWithFixture();
    store::exec(setRow(9001, 301, 1, QStringLiteral("Val4=1, Tosifi1='عالی'")));
    const QDateTime base(QDate(2026, 12, 21), QTime(8, 0, 0));
    const QString first = backup::makeBackup(base);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Kestrova-20261221-080000.abs"));
    const QString before = dump();
    store::exec(QStringLiteral("update TosifiScore set Val4=0, Tosifi1=''"));
    {
        TempStore other; // reads the copy through the store's own start-up path
        QFile::copy(first, other.file());
        QCOMPARE(other.open(), QString());
        QCOMPARE(dump(), before);
        QCOMPARE(rowOf(9001, 301, 1), QStringLiteral("0001|عالی|||"));
    }
    store::setPath(t.file());
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
    const QString same = backup::makeBackup(base); // same second: a second copy, not an overwrite
    QCOMPARE(QFileInfo(same).fileName(), QStringLiteral("Kestrova-20261221-080000-2.abs"));
    for (int i = 1; i <= 10; ++i)
        backup::makeBackup(base.addSecs(60 * i));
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
    store::exec(setRow(9001, 301, 1, QStringLiteral("Val3=1, Tosifi1='اینجا'"))); // entered only here
    store::exec(setRow(9001, 302, 1, QStringLiteral("Val2=1, Tosifi1='یکسان'"))); // identical in both
    store::exec(setRow(9002, 301, 1, QStringLiteral("Val1=1")));                  // conflict, keep ours
    store::exec(setRow(9002, 302, 1, QStringLiteral("Val1=1, Tosifi4='ما'")));    // conflict, take theirs
    store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله مشترک')"));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), {setRow(9001, 301, 1, QStringLiteral("Val3=0, Tosifi1=''")),
                          setRow(9003, 303, 1, QStringLiteral("Val4=1, Tosifi2='از آنجا''ست'")), // blank here
                          setRow(9004, 601, 3, QStringLiteral("Val2=1")),                        // blank here
                          setRow(9002, 301, 1, QStringLiteral("Val1=0, Val4=1")),
                          setRow(9002, 302, 1, QStringLiteral("Val1=0, Val2=1, Tosifi4='آنها'")),
                          QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله مشترک')"),
                          QStringLiteral("insert into TosifiTbl values (32, 601, 'جمله تازه')"),
                          QStringLiteral("insert into TosifiTbl values (32, 601, 'جمله تازه')")});
    store::setPath(here.file());
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());

    merge::Plan plan = merge::analyse(there.file());
    QCOMPARE(plan.refusal, QString());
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
    const QString before = dump();
    const merge::Plan plan = merge::analyse(there.file());
    QVERIFY2(plan.refusal.contains(says), qPrintable(plan.refusal));
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(dump(), before);
    // The store itself is not a teacher's copy to merge.
    QVERIFY(!merge::analyse(here.file()).refusal.isEmpty());
}

void TestWorkflow::failedMergeChangesNothing()
{
    TempStore here;
    here.openWithFixture();
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), {setRow(9003, 303, 1, QStringLiteral("Val4=1")),
                          QStringLiteral("insert into TosifiTbl values (4, 303, 'تازه')")});
    store::setPath(here.file());
    store::openOrCreate();
    const merge::Plan plan = merge::analyse(there.file());
    QCOMPARE(plan.toTake, 1);
    // The catalogue insert, the last step, fails after the score rows were updated.
    store::exec(QStringLiteral(
        "create trigger boom before insert on TosifiTbl begin select raise(abort, 'boom'); end"));
    const QString before = dump();
    QVERIFY_THROWS_EXCEPTION(AppError, merge::apply(plan));
    QCOMPARE(dump(), before);
}

void TestWorkflow::mergeCommandAsksAndBacksUp()
{
    Recorder rec;
    TempStore here;
    here.openWithFixture();
    store::exec(setRow(9002, 301, 1, QStringLiteral("Val1=1")));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(), {setRow(9002, 301, 1, QStringLiteral("Val1=0, Val2=1")),
                          setRow(9003, 303, 2, QStringLiteral("Tosifi1='تازه'"))});
    store::setPath(here.file());
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->mergebtn->isEnabled());

    rec.fileNames << there.file();
    ModalDriver drive;
    int rows = 0;
    drive.when(QStringLiteral("MergeDialog"), [&rows](QWidget* w) {
        auto* d = static_cast<MergeDialog*>(w);
        rows = d->grid->rowCount();
        d->allTheirsbtn->click();
        d->okbtn->click();
    });
    mainfrm->mergebtn->click();
    QVERIFY(drive.waitFinished());
    QCOMPARE(rows, 1);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(rec.messages.first().contains(QStringLiteral("نسخه پشتیبان")));
    QCOMPARE(rowOf(9002, 301, 1), QStringLiteral("0100||||"));
    QCOMPARE(rowOf(9003, 303, 2), QStringLiteral("0000|تازه|||"));
    QCOMPARE(backup::backupsIn(here.dir()).size(), 1);

    // Cancelling the choice leaves the store as it was.
    onFile(there.file(), {setRow(9002, 301, 1, QStringLiteral("Val2=0, Val3=1"))});
    rec.fileNames << there.file();
    const QString before = dump();
    ModalDriver cancel;
    cancel.when(QStringLiteral("MergeDialog"),
                [](QWidget* w) { static_cast<MergeDialog*>(w)->Cancelbtn->click(); });
    mainfrm->mergebtn->click();
    QVERIFY(cancel.waitFinished());
    QCOMPARE(dump(), before);
    destroyForms();
}

// A long merge shows what it does with a stop button; the button stops it and the store stays as
// it was, and the same merge let run afterwards goes through.
void TestWorkflow::mergeCommandStopsFromItsProgressWindow()
{
    Recorder rec;
    TempStore here;
    here.openWithFixture();
    store::exec(setRow(9002, 301, 1, QStringLiteral("Val1=1")));
    store::close();
    TempStore there;
    QFile::copy(here.file(), there.file());
    onFile(there.file(),
           {setRow(9003, 303, 2, QStringLiteral("Tosifi1='تازه'")),
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                           "insert into TosifiTbl select 4, 301, 'جمله شماره ' || i from n")});
    store::setPath(here.file());
    createForms();
    mainfrm->show();
    mainfrm->mergeprogress = new MergeProgressDialog(mainfrm);
    mainfrm->mergeprogress->showAfterMs = 0;
    const QString before = dump();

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
    QCOMPARE(dump(), before);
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
    QTest::newRow("choice cancelled") << QStringList{setRow(9002, 301, 1, QStringLiteral("Val1=0, Val2=1"))}
                                      << QStringLiteral("cancel") << QString();
    QTest::newRow("stopped")
        << QStringList{setRow(9003, 303, 2, QStringLiteral("Tosifi1='تازه'")),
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
    store::exec(setRow(9002, 301, 1, QStringLiteral("Val1=1")));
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
    const QString before = dump();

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
    QCOMPARE(dump(), before);
    QCOMPARE(files(), filesBefore);
    destroyForms();
}

QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
