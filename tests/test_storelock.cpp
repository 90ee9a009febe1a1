// One running copy per store, tried with real processes: the program's start-up run twice on one
// store, a copy killed while it holds the store, and a copy on "another computer" (its lock file
// rewritten to name another host, as a copy reaching the store through a shared folder writes it).
#include "data/store/localdb.h"
#include "data/store/storelock.h"
#include "support/tempstore.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#ifndef LOCK_HELPER
#error LOCK_HELPER must name the helper program
#endif

namespace {

const char* const Commands[] = {"استخراج اطلاعات دانش آموزان",
                                "مشخصات کادر اداری مدرسه",
                                "اضافه نمودن موارد توصیفی",
                                "ورود نمرات",
                                "خروجی Kestrova",
                                "ادغام اطلاعات معلمان"};

// What one start showed: its messages, the commands it left open, what a write came to.
struct Start {
    QStringList messages;
    QStringList open;
    QString write;
};

Start parse(const QByteArray& output)
{
    Start s;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("open: ")))
            s.open = line.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (line.startsWith(QLatin1String("write: ")))
            s.write = line.mid(7);
        else if (line != QLatin1String("ready"))
            s.messages << line;
    }
    return s;
}

Start startOnce(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral(LOCK_HELPER), {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning() << "helper failed:" << p.readAllStandardError();
    return parse(p.readAllStandardOutput());
}

// A copy that keeps the store until its stdin closes (or it is killed).
class Holding {
public:
    explicit Holding(const QString& file)
    {
        m_process.start(QStringLiteral(LOCK_HELPER), {file, QStringLiteral("hold")});
        while (!m_output.contains("ready\n") && m_process.waitForReadyRead(30000))
            m_output += m_process.readAllStandardOutput();
    }
    ~Holding()
    {
        if (m_process.state() == QProcess::Running)
            quit();
    }
    bool ready() const { return m_output.contains("ready\n"); }
    Start shown() const { return parse(m_output); }
    bool quit()
    {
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
    QFile lock(store::lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QStringList lines = QString::fromUtf8(lock.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3, "lock file: pid, program, host");
    const QString pid = lines.at(0);
    lines = {pid, lines.at(1), host};
    lock.resize(0);
    lock.seek(0);
    lock.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    lock.close();
    QFile owner(store::ownerPath());
    QVERIFY(owner.open(QIODevice::WriteOnly | QIODevice::Truncate));
    owner.write(QStringLiteral("host=%1\nuser=%2\npid=%3\n").arg(host, user, pid).toUtf8());
    owner.close();
}

void ageLockFile()
{
    QFile lock(store::lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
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

private:
    TempStore* m_store = nullptr;
};

void TestStoreLock::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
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

    const Start second = startOnce(m_store->file());
    QCOMPARE(second.messages.size(), 1);
    const QString& told = second.messages.first();
    QVERIFY2(told.startsWith(QLatin1String("message: ")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("در نسخه دیگری از برنامه باز است")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("رایانه «%1»").arg(QSysInfo::machineHostName())), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("کاربر «")), qPrintable(told));
    // Reading and printing stay; nothing that writes is offered, and the engine refuses a write.
    QCOMPARE(second.open, QStringList({QString::fromUtf8(Commands[4])}));
    QVERIFY2(second.write.contains(QStringLiteral("فقط خواندنی")), qPrintable(second.write));

    // Closed normally, the first copy leaves nothing behind, and the next start is a normal one.
    QVERIFY(first.quit());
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
    pretendHost(QStringLiteral("SCHOOL-PC"), QStringLiteral("modir"));
    ageLockFile();
    const Start second = startOnce(m_store->file());
    QCOMPARE(second.messages.size(), 1);
    QVERIFY2(second.messages.first().contains(QStringLiteral("(رایانه «SCHOOL-PC»، کاربر «modir»)")),
             qPrintable(second.messages.first()));
    QCOMPARE(second.open, QStringList({QString::fromUtf8(Commands[4])}));
    QVERIFY(second.write.contains(QStringLiteral("فقط خواندنی")));
}

void TestStoreLock::lockOfACopyThatCrashedIsTakenOver_data()
{
    QTest::addColumn<QString>("host");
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
        QVERIFY(crashed.kill());
    }
    QVERIFY(QFile::exists(store::lockPath())); // what the crash left
    const Start next = startOnce(m_store->file());
    QCOMPARE(next.messages, QStringList());
    QCOMPARE(next.open, allCommands());
    QCOMPARE(next.write, QStringLiteral("ok"));
    QVERIFY(!QFile::exists(store::lockPath()));
}

QTEST_GUILESS_MAIN(TestStoreLock)
#include "test_storelock.moc"
