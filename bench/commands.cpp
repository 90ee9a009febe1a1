// Every command a user can start, driven through the windows as a user drives them, on stores of
// two sizes (the sample school and 30 times it): how long each takes from the click to its window
// up (or to its end), and the longest the window's event loop went unanswered meanwhile. A command
// that can pass 200 ms at a large school must leave the loop answering (goal: every gap < 200 ms).
//   bench_commands STORE...   (stores made by `bench_scale store FACTOR PATH`; medians of 3 rounds)
#include "data/common/stop.h"
#include "data/merge/handout.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/restore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/backup/restoredialog.h"
#include "ui/common/dbgrid.h"
#include "ui/common/uiport.h"
#include "ui/common/wholestore.h"
#include "ui/overview/classoverview.h"
#include "ui/overview/schooloverview.h"
#include "ui/overview/trendtab.h"
#include "ui/report/preview.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Answers every question yes and every file dialog from a queue; messages are counted only.
class Answers : public UiPort {
public:
    // Taken from the front by next(), one name for each file dialog asked. A step assigns the
    // whole list just before its command, so a name left over from an earlier command cannot shift
    // the order.
    QStringList files;
    // Kept over all rounds and printed by main() at the end, so that a command that ended quickly
    // because it failed does not pass for a fast one.
    QStringList errors;
    void error(QWidget*, const QString& text) override { errors << text; }
    void message(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return true; }
    Unsaved unsaved(QWidget*, const QString&) override { return Unsaved::Discard; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString openFileName(QWidget*, const QString&, const QString&) override { return next(); }
    QString directory(QWidget*, const QString&) override { return next(); }

private:
    // takeFirst() must not be called on an empty list; an empty name is what Qt's own file dialogs
    // return when they are cancelled.
    QString next() { return files.isEmpty() ? QString() : files.takeFirst(); }
};

// The longest the window's thread went without serving a 5 ms timer since the last reset.
class Gaps : public QObject {
public:
    // The timer lives on the thread that builds this object, the same one that serves the windows.
    // A slot that blocks for 300 ms holds the next timeout back as long, and that timeout then
    // records about 300.
    Gaps()
    {
        m_clock.start();
        m_timer.setInterval(5);
        // restart() returns the milliseconds since the previous tick and starts the next interval
        // in the same call. On an idle loop the value stays near 5.
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_timer.start();
    }
    // The clock starts again along with the maximum; otherwise the time that passed before the
    // command would be counted as its first gap.
    void reset()
    {
        m_longest = 0;
        m_clock.restart();
    }
    // The interval still running counts too. A command that blocks from start to end lets no
    // timeout through, so m_longest is still 0 and only the clock holds the gap.
    qint64 longest() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The time from begin() to end() with its fraction, and the longest gap within that time in whole
// milliseconds.
struct Sample {
    double ms = 0;
    qint64 gap = 0;
};

// What one command took, per store, one sample a round.
std::map<QString, std::map<QString, QList<Sample>>> g_samples;
// The map sorts its keys by name; this list keeps the order in which the commands first ran, which
// is the order of the printed rows.
QStringList g_order;
// The folder of the store in use, and the second key of g_samples. main() builds the same absolute
// path again when it reads the samples, so both places must form it alike.
QString g_store;

// Points to an object on main()'s stack and must be set before the first begin(), which uses it
// without a test.
Gaps* g_gaps = nullptr;
QElapsedTimer g_watch;
// The command being measured; empty when none is, which is how end() knows there is nothing to
// record.
QString g_open;

// One measurement is open at a time: a second begin() before end() replaces the first, which then
// leaves no sample. The watch starts last, so the bookkeeping here is not timed.
void begin(const QString& what)
{
    g_open = what;
    if (!g_order.contains(what))
        g_order << what;
    g_gaps->reset();
    g_watch.start();
}

// Does nothing when no command is open. Script calls it for every window it sees, also for one
// that merely comes back after a dialog above it was closed, and such a return must not add a
// sample.
void end()
{
    if (g_open.isEmpty())
        return;
    g_samples[g_open][g_store] << Sample{double(g_watch.nsecsElapsed()) / 1e6, g_gaps->longest()};
    g_open.clear();
}

// For work that is finished when the call returns, such as a tab switch. A command that ends with
// a new window goes through click() or trigger() instead.
void timed(const QString& what, const std::function<void()>& work)
{
    begin(what);
    work();
    end();
}

// Steps run in order, each once the modal window it names is up (by object name or class); the
// command measured last ends as that window is seen.
class Script : public QObject {
public:
    // The timer is only set up here and starts in run() or arm(). Its 1 ms interval limits how
    // finely the moment a window comes up can be told.
    Script()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    }
    // Steps are used up in the order they were added, and the same name may come again: a list
    // window gets one step for each time it is on top.
    Script& when(const QString& name, std::function<void(QWidget*)> action)
    {
        m_steps.append({name, std::move(action)});
        return *this;
    }
    // Polls from here on, for a command run and timed by the caller: no step ends its timing.
    void arm()
    {
        // The caller's timed() closes the sample. If poll() ended it when the awaited window came
        // up, the work done after that window's button would be left out.
        m_ends = false;
        m_timer.start();
    }
    void run(const std::function<void()>& first)
    {
        m_timer.start();
        // Posted, so that it runs inside processEvents() below with the polling already going. The
        // first click may stay in a modal window's own event loop until that window is closed.
        QTimer::singleShot(0, this, first);
        QElapsedTimer t;
        t.start();
        while (!m_steps.isEmpty() && t.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        m_timer.stop();
        // Steps are left only when the limit of 600000 ms (ten minutes) has passed. The run stops
        // with an error code, since the later commands depend on the windows these steps would
        // have opened.
        if (!m_steps.isEmpty()) {
            std::fprintf(stderr, "never came up: %s\n", qPrintable(m_steps.first().name));
            std::exit(1);
        }
    }

private:
    void poll()
    {
        // Only the modal window on top is looked at. A step for a window further down therefore
        // waits until the ones above it are closed.
        QWidget* w = QApplication::activeModalWidget();
        // The count goes up only while the variable is set, because && skips it otherwise. At one
        // poll a millisecond, 2000 polls make a line about every two seconds.
        if (qEnvironmentVariableIsSet("BENCH_COMMANDS_TRACE") && ++m_polls % 2000 == 0)
            std::fprintf(stderr, "waiting for %s, up: %s %s\n",
                         m_steps.isEmpty() ? "" : qPrintable(m_steps.first().name),
                         w ? w->metaObject()->className() : "-", w ? qPrintable(w->objectName()) : "");
        if (m_steps.isEmpty() || !w || !w->isVisible())
            return;
        // Tested before end(), so a command's time also covers the work that still runs behind a
        // progress window.
        if (busy())
            return;
        // Only the first step is compared. The name may be the object name or a class name, and
        // inherits() also accepts classes derived from it. Any other window is left alone until
        // the next poll.
        if (w->objectName() != m_steps.first().name && !w->inherits(m_steps.first().name.toLatin1()))
            return;
        // Comes before the step's action, because that action often begins the next measurement
        // and would otherwise replace this one unrecorded.
        if (m_ends)
            end();
        if (qEnvironmentVariableIsSet("BENCH_COMMANDS_TRACE"))
            std::fprintf(stderr, "up: %s\n", qPrintable(m_steps.first().name));
        // The step leaves the list before its action runs. The action can open a window with its
        // own event loop, in which poll() is called again and must already find the next step
        // first.
        auto action = m_steps.takeFirst().action;
        act(action, QPointer<QWidget>(w));
    }
    // Work off the window's thread holds input back until it ends: a user clicks nothing meanwhile.
    static bool busy()
    {
        // Hidden top-level widgets are in this list too, so a progress window counts from the
        // moment it has its name, even before it is shown.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("offthreadprogress"))
                return true;
        return false;
    }
    // Posted instead of called, so that poll() has returned from its timeout before the action
    // enters a modal event loop, where the timer must go on firing. The QPointer turns null if the
    // window is deleted meanwhile, and the action is then dropped.
    void act(const std::function<void(QWidget*)>& action, QPointer<QWidget> target)
    {
        QTimer::singleShot(0, this, [this, action, target] {
            // Work may have started between the poll and this call, so the test is made again, and
            // the action is posted anew until that work has ended.
            if (busy())
                act(action, target);
            else if (target)
                action(target);
        });
    }
    struct Step {
        QString name;
        std::function<void(QWidget*)> action;
    };
    QList<Step> m_steps;
    QTimer m_timer;
    int m_polls = 0;
    bool m_ends = true;
};

// Leaves the measurement open: click() may not return until the window it opened is closed, so
// poll() ends the sample when that window is seen. Qt ignores click() on a disabled button, and
// the next step would then wait in vain.
void click(const QString& what, QAbstractButton* button)
{
    begin(what);
    button->click();
}

void trigger(const QString& what, QAction* action)
{
    begin(what);
    action->trigger();
}

// Every entry mode a class is opened in, the overview's tabs and buttons, the print road, the
// school's views, the catalogue, the staff, the head's copies and backups, and the merge.
void round(Answers& answers, const QString& dir)
{
    // The steps follow the stack of windows: each click opens the next window on top, and each
    // reject() returns to the one below, whose name then comes up again as a step of its own.
    Script entry;
    entry
        .when(QStringLiteral("kelasfrm"),
              [](QWidget* w) {
                  auto* k = static_cast<Tkelasfrm*>(w);
                  k->R1->setChecked(true);
                  k->DBTable->setCurrentRow(0);
                  click(QStringLiteral("course list of a class"), k->Addbtn);
              })
        .when(QStringLiteral("studentfrm"),
              [](QWidget* w) {
                  auto* s = static_cast<Tstudentfrm*>(w);
                  s->DBTable->setCurrentRow(0);
                  click(QStringLiteral("score window, a class opened"), s->Addbtn);
              })
        .when(QStringLiteral("inputscorefrm"),
              [](QWidget*) {
                  timed(QStringLiteral("registering the class"), [] { inputscorefrm->chapbtnClick(); });
                  // The call above may already have closed the window, and it is rejected only if
                  // it is still up. Either way the next step waits for the list below it.
                  if (inputscorefrm->isVisible())
                      inputscorefrm->reject();
              })
        .when(QStringLiteral("studentfrm"), [](QWidget* w) { static_cast<Tstudentfrm*>(w)->reject(); })
        .when(QStringLiteral("kelasfrm"),
              [](QWidget* w) {
                  auto* k = static_cast<Tkelasfrm*>(w);
                  k->R2->setChecked(true);
                  k->DBTable->setCurrentRow(0);
                  click(QStringLiteral("pupil list of a class"), k->Addbtn);
              })
        .when(QStringLiteral("studentfrm"),
              [](QWidget* w) {
                  auto* s = static_cast<Tstudentfrm*>(w);
                  s->DBTable->setCurrentRow(0);
                  click(QStringLiteral("a pupil's chart of the three turns"), s->trendbtn);
              })
        .when(QStringLiteral("TrendPupilDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
        .when(QStringLiteral("studentfrm"), [](QWidget* w) { static_cast<Tstudentfrm*>(w)->reject(); })
        .when(QStringLiteral("kelasfrm"),
              [](QWidget* w) {
                  auto* k = static_cast<Tkelasfrm*>(w);
                  k->R1->setChecked(true);
                  k->DBTable->setCurrentRow(0);
                  click(QStringLiteral("class overview"), k->overviewbtn);
              })
        .when(QStringLiteral("ClassOverviewDialog"),
              [](QWidget* w) {
                  auto* o = static_cast<ClassOverviewDialog*>(w);
                  // A tab switch brings up no window that a step could wait for, so it is timed by
                  // the return of the call.
                  timed(QStringLiteral("overview: trend tab"),
                        [o] { o->tabs->setCurrentWidget(o->trendtab); });
                  timed(QStringLiteral("overview: chart tab"),
                        [o] { o->tabs->setCurrentWidget(o->chartPage); });
                  // This is the sentence main() writes into Tosifi1 of the prepared rows, so the
                  // search has something to find.
                  o->findedit->setText(QStringLiteral("نیاز به تلاش"));
                  o->replaceedit->setText(QStringLiteral("نیاز به تلاش بیشتر"));
                  timed(QStringLiteral("proof-reading: preview of a replacement"),
                        [o] { o->previewbtn->click(); });
                  timed(QStringLiteral("proof-reading: replacing (backup first)"),
                        [o] { o->replacebtn->click(); });
                  // Turns the replacement back, untimed, so that the steps that follow meet the
                  // sentence as main() wrote it.
                  o->findedit->setText(QStringLiteral("نیاز به تلاش بیشتر"));
                  o->replaceedit->setText(QStringLiteral("نیاز به تلاش"));
                  o->previewbtn->click();
                  o->replacebtn->click();
                  click(QStringLiteral("overview: class summary preview"), o->printbtn);
              })
        .when(QStringLiteral("ReportPreview"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
        .when(QStringLiteral("ClassOverviewDialog"),
              [](QWidget* w) {
                  click(QStringLiteral("school view"), static_cast<ClassOverviewDialog*>(w)->schoolbtn);
              })
        .when(QStringLiteral("SchoolOverviewDialog"),
              [](QWidget* w) {
                  click(QStringLiteral("school view: trend of the turns"),
                        static_cast<SchoolOverviewDialog*>(w)->trendbtn);
              })
        .when(QStringLiteral("SchoolTrendDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
        .when(QStringLiteral("SchoolOverviewDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
        .when(QStringLiteral("ClassOverviewDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
        .when(QStringLiteral("kelasfrm"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    entry.run([] { click(QStringLiteral("class list (score entry)"), mainfrm->inputscorebtn); });

    const QString pdf = QDir(dir).filePath(QStringLiteral("class.pdf"));
    const QString pdfFolder = QDir(dir).filePath(QStringLiteral("pdfs"));
    QDir().mkpath(pdfFolder);
    Script print;
    print
        .when(QStringLiteral("kelasfrm"),
              [](QWidget* w) {
                  auto* k = static_cast<Tkelasfrm*>(w);
                  k->tarahi->setChecked(false);
                  k->DBTable->setCurrentRow(0);
                  click(QStringLiteral("class report preview"), k->Addbtn);
              })
        .when(QStringLiteral("ReportPreview"),
              [&answers, pdf](QWidget* w) {
                  // Queued before the export, which asks for its file name while it runs.
                  answers.files = {pdf};
                  timed(QStringLiteral("class report PDF"),
                        [w] { static_cast<ReportPreview*>(w)->exportPdf(); });
                  static_cast<QDialog*>(w)->reject();
              })
        .when(QStringLiteral("kelasfrm"),
              [&answers, pdfFolder](QWidget* w) {
                  answers.files = {pdfFolder};
                  // The sample ends when the progress window is seen; the next step cancels it
                  // there, so the export of all the classes is not part of the figure.
                  click(QStringLiteral("whole-school PDF, to its progress (checks first)"),
                        static_cast<Tkelasfrm*>(w)->allbtn);
              })
        .when(QStringLiteral("schoolprogress"),
              [](QWidget* w) { static_cast<QProgressDialog*>(w)->cancel(); })
        .when(QStringLiteral("kelasfrm"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    print.run([] { click(QStringLiteral("class list (print)"), mainfrm->exportbtn); });
    // Both outputs go, so that the next round exports into an empty folder again.
    QDir(pdfFolder).removeRecursively();
    QFile::remove(pdf);

    Script catalogue;
    catalogue.when(QStringLiteral("TOSIFIEDITfrm"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    catalogue.run([] { click(QStringLiteral("catalogue window"), mainfrm->tosifimbtn); });
    Script staff;
    staff.when(QStringLiteral("kadredarifrm"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    staff.run([] { click(QStringLiteral("staff window"), mainfrm->edaribtn); });
    Script restoreList;
    restoreList.when(QStringLiteral("RestoreDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    restoreList.run(
        [] { trigger(QStringLiteral("restore dialog, backups listed"), mainfrm->restoreAction); });

    // A subfolder is needed because the store being measured is itself named Kestrova.abs and lies
    // directly in dir.
    const QString copy = QDir(dir).filePath(QStringLiteral("teacher/Kestrova.abs"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QFile::remove(copy);
    answers.files = {copy};
    timed(QStringLiteral("teacher's copy made"), [] { mainfrm->handoutAction->trigger(); });
    // Queued a second time, because making the copy took the name off the list.
    answers.files = {copy};
    timed(QStringLiteral("merge of that copy, checks included"), [] { mainfrm->mergebtn->click(); });
    QFile::remove(copy);
    timed(QStringLiteral("integrity check (merge, whole-school PDF and spreadsheet)"),
          [] { wholestore::require(mainfrm); });
    timed(QStringLiteral("repair of a damaged index (copy, REINDEX, check)"), [] {
        // The fault is made up here and handed in, so the repair runs although nothing has damaged
        // the store's indexes.
        const integrity::Settled s = wholestore::settle(
            mainfrm, {integrity::Fault::Indexes, {QStringLiteral("row 1 missing from index bench")}});
        QFile::remove(s.copy);
    });
    // The backup is deleted within the timed call, so the copies do not pile up from round to
    // round. Without a backup the name is empty and there is nothing to remove.
    timed(QStringLiteral("backup (before a replacement, an extraction)"),
          [] { QFile::remove(wholestore::makeBackup(mainfrm).value_or(QString())); });
    Script pick;
    pick.when(QStringLiteral("RestoreDialog"), [](QWidget* w) {
        auto* d = static_cast<RestoreDialog*>(w);
        d->grid->setCurrentCell(0, 0);
        d->okbtn->click();
    });
    // Armed, not run: the trigger below is timed as a whole, from the list of backups to the end
    // of the restore. The script must live until that call returns.
    pick.arm();
    timed(QStringLiteral("restore: backups listed, the newest put in place"),
          [] { mainfrm->restoreAction->trigger(); });
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Answers answers;
    // Set before any form exists, so that no command stops at a real question that nobody would
    // answer. The object stays alive until main() returns.
    setUi(&answers);
    Gaps gaps;
    g_gaps = &gaps;
    QStringList stores;
    for (int i = 1; i < argc; ++i)
        stores << QString::fromLocal8Bit(argv[i]);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/commands-XXXXXX"));
    // Each store copied beside the others, with some entries, sentences and three backups.
    QStringList work;
    // The work is done on copies, and the stores given stay as they are. Their base names must
    // differ, since they name the folders and QFile::copy() does not overwrite a file.
    for (const QString& s : stores) {
        const QString folder = QDir(dir.path()).filePath(QFileInfo(s).completeBaseName());
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("Kestrova.abs"));
        QFile::copy(s, path);
        store::setPath(path);
        store::openOrCreate();
        // Takes every fifth pupil code in the first turn: 960005 is changed, 960007 is not.
        store::exec(QStringLiteral(
            "update TosifiScore set Val2 = 1, Tosifi1 = 'نیاز به تلاش' where StudentCode % 5 = 0 and exammodel = 1"));
        // The times lie 60, 120 and 180 seconds back, so that three backups made within one second
        // still carry different times.
        for (int i = 0; i < 3; ++i)
            backup::makeBackup(QDateTime::currentDateTime().addSecs(-60 * (i + 1)));
        store::close();
        work << path;
    }
    // The function returns 0 for a variable that is unset or not a number, so that case, zero and
    // negative values all give 3 rounds.
    const int rounds = qEnvironmentVariableIntValue("BENCH_COMMANDS_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_COMMANDS_ROUNDS")
                           : 3;
    // The stores take turns within a round, so a slow spell of the machine does not fall on one
    // store alone.
    for (int r = 0; r < rounds; ++r)
        for (const QString& path : work) {
            g_store = QFileInfo(path).absolutePath();
            store::setPath(path);
            // The start: the store's check runs on a thread of its own; a command clicked at once
            // waits for it.
            createForms();
            mainfrm->R1->setChecked(true);
            mainfrm->show();
            Script early;
            early.when(QStringLiteral("kelasfrm"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
            early.run([] {
                click(QStringLiteral("a command clicked at the start (store check)"), mainfrm->inputscorebtn);
            });
            round(answers, QFileInfo(path).absolutePath());
            // Every round builds its windows anew, and with them goes through the check at the
            // start again.
            destroyForms();
            std::fprintf(stderr, "round %d on %s done\n", r + 1, qPrintable(path));
        }
    std::printf("%-62s", "command");
    for (const QString& path : work)
        std::printf(" | %-24s", qPrintable(QFileInfo(QFileInfo(path).absolutePath()).fileName()));
    std::printf("\n");
    qint64 worst = 0;
    for (const QString& what : g_order) {
        std::printf("%-62s", qPrintable(what));
        for (const QString& path : work) {
            // A command without a sample for this store gives an empty list here, and its cell is
            // printed as zeros.
            QList<Sample> s = g_samples[what][QFileInfo(path).absolutePath()];
            std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
            QList<qint64> gapsOf;
            for (const Sample& x : s)
                gapsOf << x.gap;
            // Sorted apart from the times, so the two medians of a cell may come from different
            // rounds.
            std::sort(gapsOf.begin(), gapsOf.end());
            // With three samples this is index 1: times of 120, 80 and 100 ms give 100. With an
            // even number it is the upper of the middle two.
            const double ms = s.isEmpty() ? 0 : s.at(s.size() / 2).ms;
            const qint64 gap = gapsOf.isEmpty() ? 0 : gapsOf.at(gapsOf.size() / 2);
            // The largest of the medians, not of the single samples: one long gap in one round of
            // three does not decide the result.
            worst = qMax(worst, gap);
            std::printf(" | %8.1f ms, gap %5lld ms", ms, static_cast<long long>(gap));
        }
        std::printf("\n");
    }
    if (!answers.errors.isEmpty())
        std::printf("errors shown: %s\n", qPrintable(answers.errors.join(QStringLiteral(" / "))));
    // A longest gap of 150 ms prints as 0.75. The goal is only printed; the exit code stays 0 when
    // it is missed.
    std::printf("commands: the longest the window went unanswered in any command (medians) %lld ms, against "
                "200 ms: ratio %.2f (goal < 1)\n",
                static_cast<long long>(worst), double(worst) / 200.0);
    return 0;
}
