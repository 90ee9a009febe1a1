#include "data/store/storelock.h"

#include "data/store/localdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <memory>

namespace store {

namespace {

std::unique_ptr<QLockFile> g_lock;
QString g_lockedPath;
QString g_ownerPath;

QString userName()
{
    for (const char* name : {"USERNAME", "USER", "LOGNAME"}) {
        const QString user = qEnvironmentVariable(name).trimmed();
        if (!user.isEmpty())
            return user;
    }
    return QDir::home().dirName();
}

// Written without syncing it to the disk (the lock file is): it stands between the start and the
// first paint, and a sync there can cost the start-up many milliseconds on a busy disk. A copy
// that reads it half-written or lost finds another process in it and names the lock's holder.
void writeOwner()
{
    QFile f(ownerPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // the names only make the other copy's message friendlier
    const QString text = QStringLiteral("host=%1\nuser=%2\npid=%3\n")
                             .arg(QSysInfo::machineHostName(), userName())
                             .arg(QCoreApplication::applicationPid());
    f.write(text.toUtf8());
}

Holder readOwner()
{
    Holder h;
    QFile f(ownerPath());
    if (!f.open(QIODevice::ReadOnly))
        return h;
    for (const QString& line : QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1).trimmed().left(100);
        if (key == QLatin1String("host"))
            h.host = value;
        else if (key == QLatin1String("user"))
            h.user = value;
        else if (key == QLatin1String("pid"))
            h.pid = value.toLongLong();
    }
    return h;
}

// The lock file tells the process and computer; the owner file adds the user, and is believed
// only when it describes the same process (a crashed copy's owner file stays behind).
Holder holderOf(const QLockFile& lock)
{
    Holder fromLock;
    QString app;
    const bool known = lock.getLockInfo(&fromLock.pid, &fromLock.host, &app);
    const Holder owner = readOwner();
    if (!known)
        return owner;
    if (owner.pid == fromLock.pid && owner.host == fromLock.host)
        return owner;
    return fromLock;
}

} // namespace

QString lockPath()
{
    return path() + QStringLiteral(".lock");
}

QString ownerPath()
{
    return path() + QStringLiteral(".owner");
}

ClaimResult claimStore()
{
    const QString file = lockPath();
    if (g_lock && g_lockedPath == file)
        return {Claim::Ours, {}};
    releaseStore();
    auto lock = std::make_unique<QLockFile>(file);
    // The age of a lock says nothing about a copy on another computer, which may run for hours.
    // Only the operating system's hold on the file tells whether its copy still runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) {
        // Left by a copy that crashed, here or on another computer (its process number means
        // nothing here): removable only when nothing holds it. The second lock keeps two copies
        // starting at once from removing each other's fresh lock.
        QLockFile removing(file + QStringLiteral(".rmlock"));
        if (removing.tryLock(0) && lock->removeStaleLockFile())
            lock->tryLock(0);
    }
    if (lock->isLocked()) {
        writeOwner();
        g_lock = std::move(lock);
        g_lockedPath = file;
        g_ownerPath = ownerPath();
        return {Claim::Ours, {}};
    }
    if (lock->error() == QLockFile::LockFailedError)
        return {Claim::HeldElsewhere, holderOf(*lock)};
    return {Claim::Unavailable, {}};
}

void releaseStore()
{
    if (!g_lock)
        return;
    QFile::remove(g_ownerPath);
    g_lock.reset(); // unlocks and removes the lock file
    g_lockedPath.clear();
    g_ownerPath.clear();
}

bool storeClaimed()
{
    return g_lock != nullptr;
}

QString heldElsewhereText(const Holder& holder)
{
    QString who;
    if (!holder.host.isEmpty() && !holder.user.isEmpty())
        who = QStringLiteral(" (رایانه «%1»، کاربر «%2»)").arg(holder.host, holder.user);
    else if (!holder.host.isEmpty())
        who = QStringLiteral(" (رایانه «%1»)").arg(holder.host);
    return QStringLiteral(
               "این فایل اطلاعات هم اکنون در نسخه دیگری از برنامه باز است%1:\n%2\nتا آن نسخه باز است، این برنامه فقط برای دیدن و چاپ گزارش باز می شود و ورود نمرات، موارد توصیفی، مشخصات کادر اداری، ادغام و استخراج اطلاعات خاموش است تا چیزی که در آن نسخه وارد می شود از دست نرود. پس از بستن آن نسخه، این برنامه را دوباره باز کنید.")
        .arg(who, QDir::toNativeSeparators(path()));
}

} // namespace store
