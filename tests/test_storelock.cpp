// One running copy per store, tried with real processes: the program's start-up run twice on one
// store, a copy killed while it holds the store, a copy on "another computer" (its lock file
// rewritten to name another host, as a copy reaching the store through a shared folder writes it),
// a copy whose first lock call is slow, one store under two names, and files in the lock's way.
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/storelock.h"
#include "support/basics.h"
#include "support/tempstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LOCK_HELPER
#error LOCK_HELPER must name the helper program
#endif

namespace {

// The commands in the order in which the helper is expected to list them. Number 4, counted from
// 0, is the one that stays open on a store that may only be read.
const char* const Commands[] = {"استخراج اطلاعات دانش آموزان",
                                "مشخصات کادر اداری مدرسه",
                                "اضافه نمودن موارد توصیفی",
                                "ورود نمرات",
                                "خروجی Kestrova",
                                "ادغام اطلاعات معلمان"};

// What one start showed: its messages, the commands it left open, what a write came to.
struct Start {
    // Kept with their prefix, "message: ", "question: " or "error: ", so a test can tell a notice
    // from a question or a refusal.
    QStringList messages;
    QStringList open;
    QString write;
    bool writes() const { return write == QLatin1String("ok"); }
    // Looks for the words for "read-only" in the refusal. It is not the opposite of writes():
    // after a start that failed in another way, or printed no write line, both are false.
    bool onlyReads() const { return write.contains(QStringLiteral("فقط خواندنی")); }
};

// Sorts the helper's output line by line. The prefixes "open: " and "write: " are 6 and 7
// characters long, hence the two offsets. Commands are separated by commas, so no command may
// contain one. "ready" and "waiting" only keep the processes in step and are dropped; any other
// line counts as a message.
Start parse(const QByteArray& output)
{
    Start s;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("open: ")))
            s.open = line.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (line.startsWith(QLatin1String("write: ")))
            s.write = line.mid(7);
        else if (line != QLatin1String("ready") && line != QLatin1String("waiting"))
            s.messages << line;
    }
    return s;
}

// Runs one copy from start to end and returns what it showed. A copy that fails or is still
// running after 30 seconds only gives a warning here: the Start then lacks its lines, and the
// caller's checks fail on that.
Start startOnce(const QString& file, const QStringList& options = {})
{
    QProcess p;
    p.start(QStringLiteral(LOCK_HELPER), QStringList{file} + options);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning() << "helper failed:" << p.readAllStandardError();
    return parse(p.readAllStandardOutput());
}

// A copy that keeps the store until its stdin closes (or it is killed). With "wait" it starts
// only at go(); env is added to its environment (with LOCK_DELAY preloaded when not empty).
class Holding {
public:
    explicit Holding(const QString& file, const QStringList& options = {},
                     const QHash<QString, QString>& env = {})
    {
        // Setting an environment replaces the inherited one, so the system's is copied first and
        // then added to. LD_PRELOAD has the dynamic loader take the named library ahead of the
        // others, so its functions stand in front of the C library's.
        if (!env.isEmpty()) {
            QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
            all.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LOCK_DELAY));
            for (auto it = env.cbegin(); it != env.cend(); ++it)
                all.insert(it.key(), it.value());
            m_process.setProcessEnvironment(all);
        }
        m_process.start(QStringLiteral(LOCK_HELPER), QStringList{file, QStringLiteral("hold")} + options);
        // Without "wait" the constructor returns once the copy has made its claim and said
        // "ready", so the next line of a test can rely on the order. It also returns when the copy
        // ends or stays silent for 30 seconds, which is why tests check ready() first.
        if (!options.contains(QLatin1String("wait")))
            awaitReady();
        else
            while (!m_output.contains("waiting\n") && m_process.waitForReadyRead(30000))
                m_output += m_process.readAllStandardOutput();
    }
    // Written at once: a wait on another copy would leave it in the buffer.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(30000);
    }
    void awaitReady()
    {
        // The output is collected and searched as a whole because a chunk may end in the middle of
        // a word. The search comes before the wait, so a "ready" that has already been read does
        // not cost a timeout.
        while (!m_output.contains("ready\n") && m_process.waitForReadyRead(30000))
            m_output += m_process.readAllStandardOutput();
    }
    ~Holding()
    {
        // A failed check leaves the test early; without this the copy would live on with the store
        // held. After quit() or kill() the process no longer runs and nothing happens here.
        if (m_process.state() == QProcess::Running)
            quit();
    }
    bool ready() const { return m_output.contains("ready\n"); }
    // Covers the output read up to "ready", so the helper has to print its messages, commands and
    // write result before that word.
    Start shown() const { return parse(m_output); }
    bool quit()
    {
        // The end of its stdin tells the copy to finish. An exit code of 0 then means that it went
        // through its normal closing and was not ended by a signal.
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }
    bool kill()
    {
        m_process.kill(); // SIGKILL: the copy crashes
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QStringList allCommands()
{
    QStringList out;
    for (const char* c : Commands)
        out << QString::fromUtf8(c);
    return out;
}

// Rewrites, in place, the host a lock file and its owner file name, as a copy on that computer
// would have written them; the holder's hold on the file stays.
void pretendHost(const QString& host, const QString& user)
{
    // The path belongs to the store that is current in this process, which init has set, and not
    // to one passed in.
    QFile lock(store::lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QStringList lines = QString::fromUtf8(lock.readAll()).split(QLatin1Char('\n'));
    // A file of three lines ending in a line break splits into four pieces, the last one empty; at
    // least three are needed for the host to be there.
    QVERIFY2(lines.size() >= 3, "lock file: pid, program, host");
    const QString pid = lines.at(0);
    lines = {pid, lines.at(1), host};
    // Emptied and rewritten through the same file: a lock belongs to the file and not to its name,
    // so a new file renamed into place would be one that nobody holds.
    lock.resize(0);
    lock.seek(0);
    lock.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    lock.close();
    QFile owner(store::ownerPath());
    QVERIFY(owner.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The owner file gets the same pid and host as the lock file, so the two do not contradict
    // each other when a second copy reads them.
    owner.write(QStringLiteral("host=%1\nuser=%2\npid=%3\n").arg(host, user, pid).toUtf8());
    owner.close();
}

void ageLockFile()
{
    QFile lock(store::lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // Two days is far more than a test run takes, so a rule that went by age would call this lock
    // stale. Only the modification time changes, not the content or the hold.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    QVERIFY(lock.setFileTime(old, QFileDevice::FileModificationTime));
}

} // namespace

class TestStoreLock : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartOnAHeldStoreOnlyReads();
    void copyOnAnotherComputerHoldsTheStore();
    void lockOfACopyThatCrashedIsTakenOver_data();
    void lockOfACopyThatCrashedIsTakenOver();
    void slowFirstLockCallLetsOneCopyWrite();
    void oneStoreUnderTwoNamesHasOneHolder_data();
    void oneStoreUnderTwoNamesHasOneHolder();
    void fileInTheLocksWayIsTakenOverOnlyWhenTheUserSays_data();
    void fileInTheLocksWayIsTakenOverOnlyWhenTheUserSays();
    void journalThatIsNotAPlainFileIsRefused_data();
    void journalThatIsNotAPlainFileIsRefused();
    void readOnlyStartLeavesTheFolderAlone();
    void fileReplacingTheStoreIsHeldToo();

private:
    // Lives from init to cleanup. Qt Test calls these two around each test and each data row, so
    // every run starts with a fresh folder.
    TempStore* m_store = nullptr;
};

void TestStoreLock::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
    // The helpers are to compete for the store, so this process lets go of it. The path stays set,
    // and lockPath() and ownerPath() go on naming the files beside this store.
    store::close();
}

void TestStoreLock::cleanup()
{
    delete m_store;
    m_store = nullptr;
}

void TestStoreLock::secondStartOnAHeldStoreOnlyReads()
{
    Holding first(m_store->file());
    QVERIFY(first.ready());
    QCOMPARE(first.shown().messages, QStringList());
    QCOMPARE(first.shown().open, allCommands());
    QCOMPARE(first.shown().write, QStringLiteral("ok"));

    // The second copy runs from start to end while the first is still alive and holding.
    const Start second = startOnce(m_store->file());
    QCOMPARE(second.messages.size(), 1);
    const QString& told = second.messages.first();
    QVERIFY2(told.startsWith(QLatin1String("message: ")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("در نسخه دیگری از برنامه باز است")), qPrintable(told));
    // The second copy has to take the name from what the first left beside the store; here both
    // run on this computer, so the host is known to the test.
    QVERIFY2(told.contains(QStringLiteral("رایانه «%1»").arg(QSysInfo::machineHostName())), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("کاربر «")), qPrintable(told));
    // Reading and printing stay; nothing that writes is offered, and the engine refuses a write.
    QCOMPARE(second.open, QStringList({QString::fromUtf8(Commands[4])}));
    QVERIFY2(second.write.contains(QStringLiteral("فقط خواندنی")), qPrintable(second.write));

    // Closed normally, the first copy leaves nothing behind, and the next start is a normal one.
    QVERIFY(first.quit());
    // Read after quit() has waited for the process to end, so its clean-up is over.
    QVERIFY(!QFile::exists(store::lockPath()));
    QVERIFY(!QFile::exists(store::ownerPath()));
    const Start third = startOnce(m_store->file());
    QCOMPARE(third.messages, QStringList());
    QCOMPARE(third.open, allCommands());
    QCOMPARE(third.write, QStringLiteral("ok"));
}

void TestStoreLock::copyOnAnotherComputerHoldsTheStore()
{
    // Through a shared folder the process number means nothing and a long session makes the lock
    // old: neither may let a second copy in while the first still holds the file.
    Holding first(m_store->file());
    QVERIFY(first.ready());
    // Only possible after "ready": before that there may be no lock file to rewrite.
    pretendHost(QStringLiteral("SCHOOL-PC"), QStringLiteral("modir"));
    ageLockFile();
    // By its pid, host and age the lock now looks like one that nobody here can vouch for. The
    // first copy's hold on the file is the one sign left, and it has to decide.
    const Start second = startOnce(m_store->file());
    QCOMPARE(second.messages.size(), 1);
    // Both names come from the rewritten files, which shows that the message reports the recorded
    // holder and not this computer.
    QVERIFY2(second.messages.first().contains(QStringLiteral("(رایانه «SCHOOL-PC»، کاربر «modir»)")),
             qPrintable(second.messages.first()));
    QCOMPARE(second.open, QStringList({QString::fromUtf8(Commands[4])}));
    QVERIFY(second.write.contains(QStringLiteral("فقط خواندنی")));
}

void TestStoreLock::lockOfACopyThatCrashedIsTakenOver_data()
{
    QTest::addColumn<QString>("host");
    // An empty host leaves the lock file as the copy wrote it.
    QTest::newRow("on this computer") << QString();
    QTest::newRow("on another computer") << QStringLiteral("SCHOOL-PC");
}

void TestStoreLock::lockOfACopyThatCrashedIsTakenOver()
{
    QFETCH(QString, host);
    {
        Holding crashed(m_store->file());
        QVERIFY(crashed.ready());
        if (!host.isEmpty())
            pretendHost(host, QStringLiteral("moaven"));
        // A killed process cannot remove its files, but the system releases its locks. What is
        // left is a lock file that nobody holds, and that alone must be enough for a takeover,
        // even where the pid belongs to another host.
        QVERIFY(crashed.kill());
    }
    QVERIFY(QFile::exists(store::lockPath())); // what the crash left
    const Start next = startOnce(m_store->file());
    // No message and no question: when the lock is provably free, the user is not bothered.
    QCOMPARE(next.messages, QStringList());
    QCOMPARE(next.open, allCommands());
    QCOMPARE(next.write, QStringLiteral("ok"));
    QVERIFY(!QFile::exists(store::lockPath()));
}

void TestStoreLock::slowFirstLockCallLetsOneCopyWrite()
{
    // The slow copy makes its lock file, and its first lock call on it waits until the other copy
    // has looked at the file and found nothing holding it yet.
    const QString looked = QDir(m_store->dir()).filePath(QStringLiteral("looked"));
    // Both copies are launched with "wait", so the time a process needs to start has no say in the
    // order; only the two go() calls do.
    Holding slow(m_store->file(), {QStringLiteral("wait")},
                 {{QStringLiteral("KESTROVA_FLOCK_GATE"), looked}});
    Holding quick(m_store->file(), {QStringLiteral("wait")},
                  {{QStringLiteral("KESTROVA_FLOCK_MARK"), looked}});
    slow.go();
    // The quick copy may go only once the slow one has made its lock file. Otherwise the quick one
    // could make it, and the case would be a different one.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(store::lockPath()), 20000);
    quick.go();
    // With "wait" the constructors returned at "waiting", so the outcome has to be awaited here.
    slow.awaitReady();
    quick.awaitReady();
    QVERIFY(slow.ready() && quick.ready());
    QVERIFY2(QFile::exists(looked), "the quick copy looked at the lock file before the slow one held it");
    // As numbers the two answers must add up to 1: a sum of 2 would be two writers on one store,
    // and 0 would be two copies shutting each other out.
    QCOMPARE(int(slow.shown().writes()) + int(quick.shown().writes()), 1);
    QVERIFY2(slow.shown().writes(), "the copy that made the lock file holds it");
    QVERIFY(quick.shown().onlyReads());
    QVERIFY(quick.shown().messages.value(0).contains(QStringLiteral("در نسخه دیگری از برنامه باز است")));
}

void TestStoreLock::oneStoreUnderTwoNamesHasOneHolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("link to the file") << "file link";
    QTest::newRow("link to the folder") << "folder link";
    // A symbolic link can be followed to the one real path, but a hard link is a full name of its
    // own. Only the identity of the file shows that the two are one store.
    QTest::newRow("hard link beside it") << "hard link beside";
    QTest::newRow("hard link in another folder") << "hard link elsewhere";
}

void TestStoreLock::oneStoreUnderTwoNamesHasOneHolder()
{
    QFETCH(QString, how);
    QTemporaryDir other;
    // The POSIX calls take bytes in the file system's encoding and not a QString.
    const QByteArray file = QFile::encodeName(m_store->file());
    QString second;
    if (how == QLatin1String("file link")) {
        second = other.filePath(QStringLiteral("Kestrova.abs"));
        QCOMPARE(::symlink(file.constData(), QFile::encodeName(second).constData()), 0);
    } else if (how == QLatin1String("folder link")) {
        QCOMPARE(::symlink(QFile::encodeName(m_store->dir()).constData(),
                           QFile::encodeName(other.filePath(QStringLiteral("school"))).constData()),
                 0);
        second = other.filePath(QStringLiteral("school/Kestrova.abs"));
    } else {
        second = how.endsWith(QLatin1String("beside"))
                     ? QDir(m_store->dir()).filePath(QStringLiteral("copy.abs"))
                     : other.filePath(QStringLiteral("Kestrova.abs"));
        // A hard link cannot cross file systems, so both temporary folders have to be on the same
        // one.
        QCOMPARE(::link(file.constData(), QFile::encodeName(second).constData()), 0);
    }
    // Each name gets its turn as the holder: a hold found from one side only would pass one round
    // and fail the other.
    for (const bool firstByTheOtherName : {false, true}) {
        Holding first(firstByTheOtherName ? second : m_store->file());
        QVERIFY(first.ready());
        QVERIFY(first.shown().writes());
        const Start next = startOnce(firstByTheOtherName ? m_store->file() : second);
        QVERIFY2(next.onlyReads(), qPrintable(next.write));
        QCOMPARE(next.messages.size(), 1);
        QVERIFY2(next.messages.first().contains(QStringLiteral("در نسخه دیگری از برنامه باز است")),
                 qPrintable(next.messages.first()));
        QVERIFY(first.quit());
    }
    // With no holder left, the other name opens the store for writing like the first; the name as
    // such is no reason for a refusal.
    QVERIFY(startOnce(second).writes());
}

namespace {

// Finds a pid that no process has, counting up from 4000000. Signal 0 sends nothing and only asks
// whether the process exists. Just ESRCH means that it does not; a refusal for lack of rights also
// fails, but shows a process that is there, so the search goes on.
qint64 goneProcess()
{
    qint64 pid = 4000000;
    while (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        ++pid;
    return pid;
}

// Builds a lock file as a copy on this computer would leave it: pid, program and host on a line
// each.
QByteArray lockNaming(qint64 pid)
{
    return QStringLiteral("%1\nlock_helper\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8();
}

// An account without an entry is shown by its number, so uid 65534 may come out as "65534". The
// entry lies in memory that getpwuid uses again, so the name is copied at once.
QString accountName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// Hidden and System are needed for a full picture: without System, Qt leaves out FIFOs and
// dangling links, which are among the things these tests put in the folder.
QStringList namesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

void TestStoreLock::fileInTheLocksWayIsTakenOverOnlyWhenTheUserSays_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("lockFile"); // the lock file in the way, else the owner file
    QTest::newRow("another user's lock file, its copy gone") << "other user" << true;
    QTest::newRow("read-only lock file, its copy gone") << "read-only" << true;
    // The pid is that of the test itself, which runs but has no hold on the file, so neither a
    // living copy nor a dead one can be proved.
    QTest::newRow("lock file naming a running process that does not hold it") << "unproven" << true;
    QTest::newRow("folder as lock file") << "folder" << true;
    QTest::newRow("dangling link as lock file") << "dangling" << true;
    QTest::newRow("lock file a link to the store") << "store link" << true;
    // Opening a FIFO can block until another process opens its other end, so it must be recognised
    // before it is opened.
    QTest::newRow("FIFO as lock file") << "fifo" << true;
    QTest::newRow("owner file a link to the store") << "store link" << false;
    QTest::newRow("owner file a hard link to the store") << "hard link" << false;
    QTest::newRow("owner file a link to another file") << "other link" << false;
    QTest::newRow("FIFO as owner file") << "fifo" << false;
}

void TestStoreLock::fileInTheLocksWayIsTakenOverOnlyWhenTheUserSays()
{
    QFETCH(QString, what);
    QFETCH(bool, lockFile);
    QVERIFY(m_store->open().isEmpty());
    // Counted before anything is put in the way, to be compared after the takeover.
    const int pupils = store::scalar(QStringLiteral("select count(*) from Students")).toInt();
    store::close();
    const QString in = lockFile ? store::lockPath() : store::ownerPath();
    const QByteArray name = QFile::encodeName(in);
    const QByteArray storeFile = QFile::encodeName(m_store->file());
    const QString otherFile = QDir(m_store->dir()).filePath(QStringLiteral("notes.txt"));
    writeAll(otherFile, "a teacher's notes\n");
    // What this process creates belongs to its effective user; only the "other user" row changes
    // the owner and then this name.
    QString owner = accountName(::geteuid());
    if (what == QLatin1String("other user")) {
        if (::geteuid() != 0)
            QSKIP("making another user's file needs root");
        writeAll(in, lockNaming(goneProcess()));
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
        owner = accountName(65534);
    } else if (what == QLatin1String("read-only")) {
        // Written first and made read-only afterwards, since the other order would keep an
        // ordinary user from writing it.
        writeAll(in, lockNaming(goneProcess()));
        QCOMPARE(::chmod(name.constData(), 0444), 0);
    } else if (what == QLatin1String("unproven")) {
        writeAll(in, lockNaming(QCoreApplication::applicationPid()));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(in));
    } else if (what == QLatin1String("dangling")) {
        // The target does not exist, so a plain check for existence would say that the name is
        // free.
        QCOMPARE(::symlink("nowhere.lock", name.constData()), 0);
    } else if (what == QLatin1String("store link")) {
        QCOMPARE(::symlink(storeFile.constData(), name.constData()), 0);
    } else if (what == QLatin1String("hard link")) {
        QCOMPARE(::link(storeFile.constData(), name.constData()), 0);
    } else if (what == QLatin1String("other link")) {
        QCOMPARE(::symlink(QFile::encodeName(otherFile).constData(), name.constData()), 0);
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    }
    // Both pictures are taken with the obstacle already in place, so a start answered with "no"
    // must leave the obstacle itself too.
    const QByteArray storeBefore = readAll(m_store->file());
    const QStringList namesBefore = namesIn(m_store->dir());

    // Asked, and answered no: the store opens for reading only, and nothing beside it changes.
    const Start no = startOnce(m_store->file());
    QCOMPARE(no.messages.size(), 1);
    const QString& asked = no.messages.first();
    QVERIFY2(asked.startsWith(QLatin1String("question: ")), qPrintable(asked));
    QVERIFY2(asked.contains(QDir::toNativeSeparators(in)), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("مالک: «%1»").arg(persian::isolated(owner))), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("«خیر» برنامه فقط برای دیدن و چاپ گزارش باز می شود")),
             qPrintable(asked));
    // Only these two rows name this computer and a pid that is gone, so only there can the
    // question say that the copy no longer runs.
    if (what == QLatin1String("other user") || what == QLatin1String("read-only"))
        QVERIFY2(asked.contains(QStringLiteral("دیگر در این رایانه اجرا نمی شود")), qPrintable(asked));
    QCOMPARE(no.open, QStringList({QString::fromUtf8(Commands[4])}));
    QVERIFY2(no.onlyReads(), qPrintable(no.write));
    QCOMPARE(readAll(m_store->file()), storeBefore);
    QCOMPARE(readAll(otherFile), QByteArray("a teacher's notes\n"));
    // No name has come or gone: neither a lock, an owner file or a journal was left, nor the
    // obstacle removed.
    QCOMPARE(namesIn(m_store->dir()), namesBefore);

    // Answered yes: only the name in the way goes, never what a link points to, and the store is ours.
    const Start yes = startOnce(m_store->file(), {QStringLiteral("yes")});
    // Having "yes" as the answer does not skip the question; it is still asked exactly once.
    QCOMPARE(yes.messages.size(), 1);
    QVERIFY(yes.messages.first().startsWith(QLatin1String("question: ")));
    QCOMPARE(yes.open, allCommands());
    QVERIFY2(yes.writes(), qPrintable(yes.write));
    QCOMPARE(readAll(otherFile), QByteArray("a teacher's notes\n"));
    // exists() follows a link and is false for a dangling one, so the link itself has to be asked
    // about separately.
    QVERIFY(!QFileInfo(store::lockPath()).exists() && !QFileInfo(store::lockPath()).isSymLink());
    QVERIFY(!QFileInfo(store::ownerPath()).exists() && !QFileInfo(store::ownerPath()).isSymLink());
    QVERIFY(m_store->open().isEmpty());
    // Where the obstacle was a link to the store, removing it took away a name and not the data.
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from Students")).toInt(), pupils);
    store::close();
    // And the next start is a plain one.
    const Start next = startOnce(m_store->file());
    QCOMPARE(next.messages, QStringList());
    QVERIFY(next.writes());
}

void TestStoreLock::journalThatIsNotAPlainFileIsRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO as journal") << "fifo";
    QTest::newRow("journal a link to another file") << "link";
}

void TestStoreLock::journalThatIsNotAPlainFileIsRefused()
{
    QFETCH(QString, what);
    // SQLite looks for its rollback journal under this very name, and a journal found there can be
    // played back into the store when it is opened.
    const QString journal = m_store->file() + QStringLiteral("-journal");
    const QString otherFile = QDir(m_store->dir()).filePath(QStringLiteral("notes.txt"));
    writeAll(otherFile, QByteArray(4096, 'x'));
    if (what == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
    else
        QCOMPARE(::symlink(QFile::encodeName(otherFile).constData(), QFile::encodeName(journal).constData()),
                 0);
    const QByteArray storeBefore = readAll(m_store->file());
    QElapsedTimer timer;
    timer.start();
    const Start s = startOnce(m_store->file()); // a hang fails here
    // startOnce gives a hanging helper 30 seconds, so a start blocked on the FIFO goes past this
    // limit of 20.
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(!s.messages.isEmpty());
    QVERIFY2(s.messages.first().startsWith(QLatin1String("error: ")), qPrintable(s.messages.first()));
    // The message has to name the journal, as the user must find the file that is in the way.
    QVERIFY2(s.messages.first().contains(QDir::toNativeSeparators(journal)), qPrintable(s.messages.first()));
    QVERIFY(!s.writes());
    QCOMPARE(readAll(m_store->file()), storeBefore);
    QCOMPARE(readAll(otherFile), QByteArray(4096, 'x'));
    // The link must still be a link and not a plain file put in its place.
    QVERIFY(QFileInfo(journal).isSymLink() || what == QLatin1String("fifo"));
}

void TestStoreLock::readOnlyStartLeavesTheFolderAlone()
{
    Holding first(m_store->file());
    QVERIFY(first.ready());
    const QStringList before = namesIn(m_store->dir());
    // Comparing the names before and after would miss a file that was made and removed in between;
    // the watcher reports that as well.
    QFileSystemWatcher watcher({m_store->dir()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    const Start second = startOnce(m_store->file());
    QVERIFY(second.onlyReads());
    // startOnce blocks without running the event loop, so the watcher's signals can only be
    // delivered during this wait.
    QTest::qWait(200); // the watcher's events of the second start, if any
    QCOMPARE(changed.count(), 0);
    QCOMPARE(namesIn(m_store->dir()), before);
    QVERIFY(first.quit());
}

// A whole file put in the store's place while this copy holds it (as a restore from a backup puts
// one): the hold moves to it, so that a second name of the new file finds it held.
void TestStoreLock::fileReplacingTheStoreIsHeldToo()
{
    // Here the test process is itself the holder, because the hold has to live through the change
    // of file.
    QCOMPARE(store::claimStore().claim, store::Claim::Ours);
    QVERIFY(m_store->open().isEmpty());
    store::close();
    const QString put = QDir(m_store->dir()).filePath(QStringLiteral("restored.abs"));
    QVERIFY(QFile::copy(m_store->file(), put));
    // The rename puts a different file under the store's path in one step. A lock taken on the old
    // file says nothing about the new one.
    QCOMPARE(::rename(QFile::encodeName(put).constData(), QFile::encodeName(m_store->file()).constData()), 0);
    // Opening the store again is the point at which the hold has to pass to the new file.
    QVERIFY(m_store->open().isEmpty());
    store::close();
    const QString second = QDir(m_store->dir()).filePath(QStringLiteral("second name.abs"));
    QCOMPARE(::link(QFile::encodeName(m_store->file()).constData(), QFile::encodeName(second).constData()),
             0);
    // The second name leads to the new file only, so this refusal proves that the new file is held
    // and not just the old one or the path.
    const Start next = startOnce(second);
    QVERIFY2(next.onlyReads(), qPrintable(next.write));
    // The claim outlives store::close(), so it has to be given up by itself before another copy
    // may write.
    store::releaseStore();
    QVERIFY(startOnce(second).writes());
}

// Without a GUI the test needs no display, and QProcess and the event loop work with a plain
// QCoreApplication.
QTEST_GUILESS_MAIN(TestStoreLock)
#include "test_storelock.moc"
