// The school view and the whole-school spreadsheet on a large store: the window's event loop goes
// on answering while they read and write, their progress window comes up, and a stop opens no view
// and leaves no file.
#include "data/common/wholefile.h"
#include "data/entry/completion.h"
#include "data/merge/handout.h"
#include "data/store/backup.h"
#include "support/overview_helpers.h"
#include "ui/app/mainfrm.h"
#include "ui/backup/restoredialog.h"
#include "ui/common/offthread.h"
#include "ui/common/polish.h"
#include "ui/common/wholestore.h"
#include "ui/overview/schooloverview.h"
#include "ui/overview/trendschool.h"
#include "ui/select/kelasunit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <memory>

namespace {

// Every pupil and score row of the fixture copied `copies` times under new pupil codes, in the
// same classes: a school some thousand times the fixture's, in two statements.
void growSchool(int copies)
{
    const QString n =
        QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1) ")
            .arg(copies);
    store::Transaction t;
    store::exec(
        n + QStringLiteral("insert into Students select StudentCode + k * 1000000, FirstName, LastName, "
                           "NationalCode, FatherName, IssuePlace, BirthDate, BirthPlace from Students, n"));
    store::exec(
        n + QStringLiteral("insert into TosifiScore select TimeYear, TimeDore, SchoolCode, GradeId, "
                           "ClassCode, CourseCode, StudentCode + k * 1000000, exammodel, "
                           "Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 from TosifiScore, n"));
    t.commit();
}

// Ticks on the window's thread while alive: the longest time the event loop went without serving
// it, and what `atTick` does at each tick (the progress window's stop, for one).
class Ticker : public QObject {
public:
    explicit Ticker(std::function<void()> atTick = {}) : m_atTick(std::move(atTick))
    {
        m_clock.start();
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
            ++ticks;
            if (m_atTick)
                m_atTick();
        });
        m_timer.start();
    }
    qint64 longestMs() const { return qMax(m_longest, m_clock.elapsed()); }
    int ticks = 0;

private:
    std::function<void()> m_atTick;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

QProgressDialog* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("offthreadprogress") && w->isVisible())
            return static_cast<QProgressDialog*>(w);
    return nullptr;
}

// Longest the event loop may go unserved while the work runs; a reading on the window's thread
// takes whole seconds here.
constexpr qint64 AnswersWithinMs = 150;

// The other commands that read or copy the whole store, each run as its window runs it; true when
// it ran to its end. What each left is held by the test.
struct Command {
    const char* name;
    std::function<bool(Windows&)> run;
    bool backupFirst = false; // a backup beside the store before it runs
};

QString folderOf(const Windows& w, const char* name)
{
    const QString folder = QDir(w.store.dir()).filePath(QLatin1String(name));
    QDir().mkpath(folder);
    return folder;
}

const QList<Command>& commands()
{
    static const QList<Command> all = {
        {"integrity check before whole-school work", [](Windows&) { return wholestore::require(mainfrm); }},
        {"a command clicked while the start-up check runs",
         [](Windows&) {
             destroyForms();
             createForms(); // the program started again on the large school: its check begins
             mainfrm->show();
             ModalDriver d;
             d.when(QStringLiteral("kelasfrm"), [](QWidget* k) { static_cast<QDialog*>(k)->reject(); });
             mainfrm->inputscorebtn->click();
             return d.finished();
         }},
        {"repair of an index",
         [](Windows&) {
             const integrity::Settled s = wholestore::settle(
                 mainfrm, {integrity::Fault::Indexes, {QStringLiteral("row 1 missing from index i")}});
             return s.fault == integrity::Fault::None && QFileInfo::exists(s.copy);
         }},
        {"backup before a replacement or an extraction",
         [](Windows&) { return wholestore::makeBackup(mainfrm).has_value(); }},
        {"class list's counts",
         [](Windows&) {
             kelasfrm->kelasspro();
             return kelasfrm->Query->countAt(0).rows > 0;
         }},
        {"school trend",
         [](Windows&) {
             SchoolTrendDialog trend(mainfrm);
             return trend.trendpro() && trend.table->rowCount() == 6;
         }},
        {"teacher's copy",
         [](Windows& w) {
             const QString target = QDir(folderOf(w, "teacher")).filePath(QStringLiteral("Kestrova.abs"));
             w.recorder.fileNames = {target};
             mainfrm->handoutClick();
             return QFileInfo(target).size() > 0 && w.recorder.messages.size() == 1;
         }},
        {"restore dialog's list",
         [](Windows& w) {
             ModalDriver d;
             int listed = -1;
             d.when(QStringLiteral("RestoreDialog"), [&listed](QWidget* dialog) {
                 listed = static_cast<RestoreDialog*>(dialog)->grid->rowCount();
                 static_cast<QDialog*>(dialog)->reject();
             });
             mainfrm->restoreClick();
             return listed == 1 && w.recorder.errors.isEmpty();
         },
         true},
        {"restore of a backup",
         [](Windows& w) {
             const qint64 rows =
                 store::scalar(QStringLiteral("select count(*) from TosifiScore")).toLongLong();
             ModalDriver d;
             d.when(QStringLiteral("RestoreDialog"),
                    [](QWidget* dialog) { static_cast<RestoreDialog*>(dialog)->okbtn->click(); });
             mainfrm->restoreClick();
             return w.recorder.messages.size() == 1 &&
                    store::scalar(QStringLiteral("select count(*) from TosifiScore")).toLongLong() == rows &&
                    mainfrm->inputscorebtn->isEnabled();
         },
         true},
    };
    return all;
}

} // namespace

class TestOffThread : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { offthread::setShowAfterMs(20); }

    // The progress windows' percentage in Persian digits; nothing while busy or not begun.
    void progressShowsPersianDigits()
    {
        std::unique_ptr<QProgressBar> bar(polish::persianProgressBar());
        bar->setRange(0, 200);
        bar->setValue(138);
        QCOMPARE(bar->text(), QStringLiteral("۶۹٪"));
        bar->setValue(200);
        QCOMPARE(bar->text(), QStringLiteral("۱۰۰٪"));
        bar->reset();
        QCOMPARE(bar->text(), QString());
        bar->setRange(0, 0);
        QCOMPARE(bar->text(), QString());
    }

    void schoolViewAndSpreadsheetLeaveTheWindowAnswering()
    {
        Windows w;
        growSchool(4000);
        SchoolOverviewDialog view(mainfrm);
        bool progressSeen = false;
        QElapsedTimer took;
        took.start();
        {
            Ticker ticker([&] { progressSeen = progressSeen || progressWindow(); });
            QVERIFY(view.schoolpro());
            QVERIFY2(ticker.longestMs() < AnswersWithinMs, qPrintable(QString::number(ticker.longestMs())));
        }
        QVERIFY(progressSeen);
        QCOMPARE(view.classtable->rowCount(), 2);
        qInfo() << "school view read in" << took.elapsed() << "ms";

        const QString file = QDir(w.store.dir()).filePath(QStringLiteral("school.xlsx"));
        w.recorder.fileNames = {file};
        progressSeen = false;
        took.restart();
        {
            Ticker ticker([&] { progressSeen = progressSeen || progressWindow(); });
            view.exportSchoolXlsx();
            QVERIFY2(ticker.longestMs() < AnswersWithinMs, qPrintable(QString::number(ticker.longestMs())));
        }
        QVERIFY(progressSeen);
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(w.recorder.errors, QStringList());
        QCOMPARE(w.recorder.messages.size(), 1);
        qInfo() << "school spreadsheet written in" << took.elapsed() << "ms";
    }

    void movedCommandsLeaveTheWindowAnswering_data()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < commands().size(); ++i)
            QTest::newRow(commands().at(i).name) << i;
    }

    void movedCommandsLeaveTheWindowAnswering()
    {
        QFETCH(int, which);
        Windows w;
        growSchool(4000);
        if (commands().at(which).backupFirst)
            backup::makeBackup();
        bool progressSeen = false;
        bool ran = false;
        {
            Ticker ticker([&] { progressSeen = progressSeen || progressWindow(); });
            ran = commands().at(which).run(w);
            QVERIFY2(ticker.longestMs() < AnswersWithinMs, qPrintable(QString::number(ticker.longestMs())));
        }
        QVERIFY(ran);
        QVERIFY(progressSeen);
        QCOMPARE(w.recorder.errors, QStringList());
    }

    // Stopped at once, the teacher's copy leaves nothing: no file in the folder or beside the store,
    // no record of it; the check and the school's trend begin nothing.
    void stoppedCommandsLeaveNothing()
    {
        Windows w;
        growSchool(12000); // each piece lasts well past the moment its stop is clicked
        offthread::setShowAfterMs(0);
        const auto shownLater = qScopeGuard([] { offthread::setShowAfterMs(20); });
        const auto stopAtOnce = [] {
            if (QProgressDialog* p = progressWindow())
                if (auto* stop = p->findChild<QPushButton*>())
                    stop->click();
        };
        const QStringList beside = QDir(w.store.dir()).entryList(QDir::Files | QDir::Hidden);
        const QString folder = folderOf(w, "teacher");
        {
            Ticker ticker(stopAtOnce);
            QVERIFY(!wholestore::require(mainfrm));
            SchoolTrendDialog trend(mainfrm);
            QVERIFY(!trend.trendpro());
            w.recorder.fileNames = {QDir(folder).filePath(QStringLiteral("Kestrova.abs"))};
            mainfrm->handoutClick();
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(w.store.dir()).entryList(QDir::Files | QDir::Hidden), beside);
        QVERIFY(
            !store::tableExists(QLatin1String(merge::CopiesTable)) ||
            store::scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(merge::CopiesTable)))
                    .toInt() == 0);
        QCOMPARE(w.recorder.messages, QStringList());
        QCOMPARE(w.recorder.errors, QStringList());
    }

    // Stopped at the first sight of its progress window: the view is not filled, the spreadsheet
    // not written, and no part of it is left in the folder.
    void stoppingOpensNothingAndLeavesNoFile()
    {
        Windows w;
        growSchool(4000);
        const auto stopAtOnce = [] {
            if (QProgressDialog* p = progressWindow())
                if (auto* stop = p->findChild<QPushButton*>())
                    stop->click();
        };
        SchoolOverviewDialog stopped(mainfrm);
        {
            Ticker ticker(stopAtOnce);
            QVERIFY(!stopped.schoolpro());
        }
        QCOMPARE(stopped.classtable->rowCount(), 0);

        SchoolOverviewDialog view(mainfrm);
        QVERIFY(view.schoolpro());
        const QString folder = QDir(w.store.dir()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        w.recorder.fileNames = {QDir(folder).filePath(QStringLiteral("school.xlsx"))};
        {
            Ticker ticker(stopAtOnce);
            view.exportSchoolXlsx();
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(w.recorder.messages, QStringList());
        QCOMPARE(w.recorder.errors, QStringList());
    }
};

QTEST_MAIN(TestOffThread)
#include "test_offthread.moc"
