#include "data/store/storelock.h"

#include "data/common/persiantext.h"
#include "data/common/plainfile.h"
#include "data/common/wholefile.h"
#include "data/store/localdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store {

namespace {

// The byte of the store file whose hold says which copy works on it: far beyond any data and
// beyond the bytes SQLite locks, so that neither reading nor SQLite's own locks meet it.
constexpr quint64 IdentityByte = quint64(1) << 62;

// How long a start waits for a lock file that nothing holds yet and that is not provably stale: a
// copy that has just made it takes its hold within this time, even over a slow shared folder.
constexpr int UnprovenTries = 30;
constexpr int UnprovenPauseMs = 100;

#ifdef Q_OS_WIN
using Native = HANDLE;
const Native NoFile = INVALID_HANDLE_VALUE;
const wchar_t* native(const QString& path, std::wstring& keep)
{
    keep = QDir::toNativeSeparators(path).toStdWString();
    return keep.c_str();
}
#else
using Native = int;
constexpr Native NoFile = -1;
#endif

struct FileId {
    quint64 volume = 0;
    quint64 file = 0;
    bool operator==(const FileId&) const = default;
};

enum class Open { Ok, Exists, Denied, NotPlain, Failed };

void closeFile(Native& f)
{
    if (f == NoFile)
        return;
#ifdef Q_OS_WIN
    CloseHandle(f);
#else
    ::close(f);
#endif
    f = NoFile;
}

bool idOf(Native f, FileId* id)
{
#ifdef Q_OS_WIN
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(f, &info))
        return false;
    *id = {info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (::fstat(f, &st) != 0)
        return false;
    *id = {quint64(st.st_dev), quint64(st.st_ino)};
#endif
    return true;
}

// A regular file, opened without following a link and without waiting on a FIFO; of one name
// unless it is the store, which may have others.
Native openFile(const QString& path, bool create, bool write, Open* why, bool oneName = true)
{
    *why = Open::Failed;
#ifdef Q_OS_WIN
    std::wstring keep;
    HANDLE h = CreateFileW(native(path, keep), GENERIC_READ | (write ? GENERIC_WRITE : 0),
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           create ? CREATE_NEW : OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        *why = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS    ? Open::Exists
               : e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT ? Open::Denied
                                                                      : Open::Failed;
        return NoFile;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        (oneName && info.nNumberOfLinks > 1)) {
        CloseHandle(h);
        *why = Open::NotPlain;
        return NoFile;
    }
#else
    const int flags = (write ? O_RDWR : O_RDONLY) | (create ? O_CREAT | O_EXCL : 0) | O_NOFOLLOW |
                      O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int h = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (h < 0) {
        *why = errno == EEXIST                                       ? Open::Exists
               : errno == EACCES || errno == EPERM || errno == EROFS ? Open::Denied
               : errno == ELOOP || errno == EISDIR || errno == ENXIO ? Open::NotPlain
                                                                     : Open::Failed;
        return NoFile;
    }
    struct stat st {};
    if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode) || (oneName && st.st_nlink > 1)) {
        ::close(h);
        *why = Open::NotPlain;
        return NoFile;
    }
#endif
    *why = Open::Ok;
    return h;
}

enum class Hold { Got, Busy, Failed };

// The operating system's hold on a file: it ends with the process. The lock file is held whole
// (flock and a lock of its own description, as network file systems carry the one or the other);
// the store only at IdentityByte.
Hold hold(Native f, bool write, bool whole)
{
#ifdef Q_OS_WIN
    Q_UNUSED(write);
    Q_UNUSED(whole);
    OVERLAPPED at{};
    at.Offset = DWORD(IdentityByte & 0xffffffffu);
    at.OffsetHigh = DWORD(IdentityByte >> 32);
    if (LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return Hold::Got;
    return GetLastError() == ERROR_LOCK_VIOLATION ? Hold::Busy : Hold::Failed;
#else
    if (whole && ::flock(f, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Hold::Busy : Hold::Failed;
    struct flock range {};
    range.l_type = write ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = whole ? 0 : off_t(IdentityByte);
    range.l_len = whole ? 0 : 1;
    if (::fcntl(f, F_OFD_SETLK, &range) == 0)
        return Hold::Got;
    if (errno == EAGAIN || errno == EACCES)
        return Hold::Busy;
    // A file system without such locks: the flock is then the only hold there is.
    return whole ? Hold::Got : Hold::Failed;
#endif
}

QByteArray readHead(Native f)
{
    QByteArray out(4096, Qt::Uninitialized);
#ifdef Q_OS_WIN
    OVERLAPPED at{};
    DWORD got = 0;
    if (!ReadFile(f, out.data(), DWORD(out.size()), &got, &at))
        got = 0;
#else
    ssize_t got = ::pread(f, out.data(), size_t(out.size()), 0);
    if (got < 0)
        got = 0;
#endif
    out.truncate(int(got));
    return out;
}

bool writeHead(Native f, const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    DWORD put = 0;
    return WriteFile(f, bytes.constData(), DWORD(bytes.size()), &put, nullptr) && put == DWORD(bytes.size());
#else
    return ::pwrite(f, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
#endif
}

bool processGone(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!p)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(p, 0) == WAIT_OBJECT_0;
    CloseHandle(p);
    return ended;
#else
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#endif
}

bool renameOver(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    std::wstring a, b;
    return MoveFileExW(native(from, a), native(to, b), MOVEFILE_REPLACE_EXISTING);
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool ownedHere(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    return info.isWritable() && info.ownerId() == QFileInfo(QDir::tempPath()).ownerId();
#else
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
           (st.st_mode & S_IWUSR);
#endif
}

QString userName()
{
    for (const char* name : {"USERNAME", "USER", "LOGNAME"}) {
        const QString user = qEnvironmentVariable(name).trimmed();
        if (!user.isEmpty())
            return user;
    }
    return QDir::home().dirName();
}

QString thisHost()
{
    return QSysInfo::machineHostName();
}

// The store's own file, links followed, in a folder named as the system knows it, so that every
// name of one store by links finds one lock file.
QString storeFile()
{
    QString p = QFileInfo(path()).absoluteFilePath();
    for (int i = 0; i < 32 && QFileInfo(p).isSymLink(); ++i)
        p = QFileInfo(p).symLinkTarget();
    const QFileInfo info(p);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? p : QDir(folder).filePath(info.fileName());
}

// The lock file in the format Qt's own lock files have (process, program, computer).
QByteArray lockContents()
{
    return QStringLiteral("%1\n%2\n%3\n")
        .arg(QCoreApplication::applicationPid())
        .arg(QCoreApplication::applicationName(), thisHost())
        .toUtf8();
}

Holder parseLock(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    Holder h;
    h.pid = lines.value(0).trimmed().toLongLong();
    h.host = lines.value(2).trimmed().left(100);
    return h;
}

Holder readOwner(const QString& file)
{
    Holder h;
    Open why;
    Native f = openFile(file, false, false, &why);
    if (f == NoFile)
        return h;
    const QByteArray bytes = readHead(f);
    closeFile(f);
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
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

// The lock tells the process and computer; the owner file adds the user, and is believed only
// when it was written for the same process (a crashed copy's owner file stays behind).
Holder holderOf(const Holder& fromLock, const Holder& owner)
{
    if (fromLock.pid == 0 && fromLock.host.isEmpty())
        return owner;
    if (owner.pid == fromLock.pid && owner.host == fromLock.host)
        return owner;
    return fromLock;
}

// Other accounts' copies read the lock and owner files to name the holder.
constexpr QFile::Permissions Readable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

struct Held {
    Native lock = NoFile;
    Native identity = NoFile;
    FileId identityId;
    QString store;
    QString lockFile;
    QString ownerFile;
};

Held g_held;
bool g_holding = false;

// Removed while still held, when the name is still this file's: a start that opened it meanwhile
// finds the name gone once it gets the hold, and starts again.
void dropLock(Held& h)
{
    if (h.lock == NoFile)
        return;
    Open why;
    Native there = openFile(h.lockFile, false, false, &why);
    FileId a, b;
    if (there != NoFile && idOf(there, &a) && idOf(h.lock, &b) && a == b)
        plainfile::removeName(h.lockFile);
    closeFile(there);
    closeFile(h.lock);
}

// Written whole under a new name and renamed over the old one, which is never opened: a link in
// its place is replaced, not followed. Not synced: it stands between the start and the first
// paint, and a copy that finds it lost or half-written only names the lock's holder less well.
void writeOwner(const QString& file)
{
    QTemporaryFile temporary(file + QStringLiteral(".XXXXXX.part"));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return; // the names only make the other copy's message friendlier
    temporary.setPermissions(Readable);
    temporary.write(QStringLiteral("host=%1\nuser=%2\npid=%3\n")
                        .arg(thisHost(), userName())
                        .arg(QCoreApplication::applicationPid())
                        .toUtf8());
    if (!temporary.flush())
        return;
    temporary.close();
    if (renameOver(temporary.fileName(), file))
        temporary.setAutoRemove(false);
}

// Owner files left half-made by a copy killed while writing one: only the holder writes them.
void removeOwnerLeftovers(const QString& ownerFile)
{
    const QFileInfo info(ownerFile);
    const QDir dir(info.absolutePath());
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".*.part")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        if (wholefile::isTemporaryName(name) && plainfile::isPlain(dir.filePath(name)))
            plainfile::removeName(dir.filePath(name));
}

ClaimResult claimed(Claim claim, const Holder& holder = {})
{
    ClaimResult r;
    r.claim = claim;
    r.holder = holder;
    return r;
}

ClaimResult leftover(const QString& file, const Holder& holder = {}, bool gone = false)
{
    ClaimResult r;
    r.claim = Claim::Leftover;
    r.leftover = file;
    r.leftoverKind = plainfile::describe(plainfile::kindOf(file));
    r.leftoverOwner = plainfile::ownerOf(file);
    r.holder = holder;
    r.holderGone = gone;
    return r;
}

// Replaces a provably stale lock file with one of this copy's, held before it takes the name, so
// that the name never stands for a file nothing holds. Returns the new file, held, or NoFile.
Native replaceStale(const QString& lockFile)
{
    QTemporaryFile temporary(lockFile + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        return NoFile;
    temporary.setAutoRemove(true);
    temporary.setPermissions(Readable);
    Open why;
    Native f = openFile(temporary.fileName(), false, true, &why);
    if (f == NoFile || !writeHead(f, lockContents()) || hold(f, true, true) != Hold::Got) {
        closeFile(f);
        return NoFile;
    }
    temporary.close();
    if (!renameOver(temporary.fileName(), lockFile)) {
        closeFile(f);
        return NoFile;
    }
    temporary.setAutoRemove(false);
    return f;
}

// The lock file's part of the claim: Ours with the held file in *held, or why not.
ClaimResult takeLockFile(const QString& lockFile, const QString& ownerFile, Native* held)
{
    for (const QString& beside : {lockFile, ownerFile}) {
        const plainfile::Kind kind = plainfile::kindOf(beside);
        if (kind != plainfile::Kind::Missing && kind != plainfile::Kind::Plain)
            return leftover(beside);
    }
    Holder lastSeen;
    int unproven = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        Open why;
        Native f = openFile(lockFile, true, true, &why);
        if (why == Open::Ok) {
            // Made now; its hold is taken at once, and nothing removes a lock file whose process
            // runs here or whose owner file was not written for it, so the moment in between is safe.
            writeHead(f, lockContents());
            FileId made, there;
            for (int i = 0; i < 40; ++i) {
                const Hold h = hold(f, true, true);
                if (h == Hold::Got) {
                    Native check = NoFile;
                    Open again;
                    check = openFile(lockFile, false, false, &again);
                    const bool same =
                        check != NoFile && idOf(f, &made) && idOf(check, &there) && made == there;
                    closeFile(check);
                    if (!same)
                        break; // taken over in between: start again
                    *held = f;
                    return claimed(Claim::Ours);
                }
                if (h == Hold::Failed)
                    break;
                QThread::msleep(25); // another start looking at it holds it for a moment
            }
            closeFile(f);
            continue;
        }
        if (why == Open::Denied)
            return claimed(Claim::Unavailable);
        if (why != Open::Exists)
            return plainfile::kindOf(lockFile) == plainfile::Kind::Missing ? claimed(Claim::Unavailable)
                                                                           : leftover(lockFile);
        bool write = true;
        f = openFile(lockFile, false, true, &why);
        if (why == Open::Denied) {
            write = false;
            f = openFile(lockFile, false, false, &why);
        }
        if (why == Open::Failed && plainfile::kindOf(lockFile) == plainfile::Kind::Missing)
            continue; // removed meanwhile
        if (f == NoFile)
            return leftover(lockFile);
        const Hold h = hold(f, write, true);
        const Holder named = parseLock(readHead(f));
        if (h == Hold::Busy) {
            closeFile(f);
            return claimed(Claim::HeldElsewhere, holderOf(named, readOwner(ownerFile)));
        }
        if (h == Hold::Failed) {
            closeFile(f);
            return leftover(lockFile, named);
        }
        FileId mine, there;
        Native check = openFile(lockFile, false, false, &why);
        const bool same = check != NoFile && idOf(f, &mine) && idOf(check, &there) && mine == there;
        closeFile(check);
        if (!same) {
            closeFile(f);
            continue;
        }
        // Nothing holds it. Stale only when provably so: its process is gone from this computer,
        // or its owner file was written for it, which a copy does only once it holds the lock.
        const Holder owner = readOwner(ownerFile);
        const bool gone = named.host == thisHost() && processGone(named.pid);
        const bool ownerSaysSo = named.pid > 0 && owner.pid == named.pid && owner.host == named.host;
        lastSeen = holderOf(named, owner);
        if (!gone && !ownerSaysSo) {
            closeFile(f);
            if (++unproven >= UnprovenTries)
                return leftover(lockFile, lastSeen);
            QThread::msleep(UnprovenPauseMs);
            continue;
        }
        if (!ownedHere(lockFile)) {
            closeFile(f);
            return leftover(lockFile, lastSeen, gone);
        }
        Native fresh = replaceStale(lockFile);
        closeFile(f);
        if (fresh == NoFile)
            return leftover(lockFile, lastSeen, gone);
        *held = fresh;
        return claimed(Claim::Ours);
    }
    return leftover(lockFile, lastSeen);
}

// The hold on the store file itself. False when another copy has it; a file that cannot be opened
// for writing needs none (this copy cannot write it either).
bool takeIdentity(const QString& file, Native* identity, FileId* id)
{
    Open why;
    Native f = openFile(file, false, true, &why, false);
    if (f == NoFile)
        return true;
    const Hold h = hold(f, true, false);
    if (h == Hold::Busy) {
        closeFile(f);
        return false;
    }
    if (h == Hold::Failed || !idOf(f, id)) {
        closeFile(f);
        return true;
    }
    *identity = f;
    return true;
}

bool sameFileThere(const QString& file, const FileId& id)
{
    Open why;
    Native f = openFile(file, false, false, &why, false);
    FileId there;
    const bool same = f != NoFile && idOf(f, &there) && there == id;
    closeFile(f);
    return same;
}

} // namespace

QString lockPath()
{
    return storeFile() + QStringLiteral(".lock");
}

QString ownerPath()
{
    return storeFile() + QStringLiteral(".owner");
}

ClaimResult claimStore()
{
    const QString file = storeFile();
    if (g_holding && g_held.store == file) {
        // The file made since the claim, or replaced under the same name: its hold follows it.
        if (g_held.identity == NoFile || !sameFileThere(file, g_held.identityId)) {
            Native identity = NoFile;
            FileId id;
            if (takeIdentity(file, &identity, &id) && identity != NoFile) {
                closeFile(g_held.identity);
                g_held.identity = identity;
                g_held.identityId = id;
            }
        }
        return claimed(g_held.lock == NoFile ? Claim::Unavailable : Claim::Ours);
    }
    releaseStore();
    Held h;
    h.store = file;
    h.lockFile = file + QStringLiteral(".lock");
    h.ownerFile = file + QStringLiteral(".owner");
    ClaimResult result = takeLockFile(h.lockFile, h.ownerFile, &h.lock);
    if (result.claim == Claim::HeldElsewhere)
        return result;
    if (!takeIdentity(file, &h.identity, &h.identityId)) {
        // Another name of the same file (a link, a hard link) is open in a running copy.
        dropLock(h);
        return claimed(Claim::HeldElsewhere);
    }
    if (result.claim == Claim::Leftover) {
        closeFile(h.identity);
        return result;
    }
    if (result.claim == Claim::Ours) {
        removeOwnerLeftovers(h.ownerFile);
        writeOwner(h.ownerFile);
    }
    // Unavailable: without a lock file the hold on the store still keeps a second copy out.
    g_held = h;
    g_holding = true;
    return result;
}

ClaimResult claimStore(const std::function<bool(const QString&)>& ask)
{
    ClaimResult result = claimStore();
    if (result.claim != Claim::Leftover || !ask || !ask(leftoverText(result)))
        return result;
    // Only the name shown is removed, and only if it is still what was shown.
    const QString file = result.leftover;
    if (plainfile::describe(plainfile::kindOf(file)) == result.leftoverKind && !plainfile::removeName(file)) {
        result.failure = QStringLiteral("فایل «%1» برداشته نشد؛ برنامه فقط برای دیدن و چاپ گزارش باز می شود.")
                             .arg(persian::isolated(QDir::toNativeSeparators(file)));
        return result;
    }
    ClaimResult again = claimStore();
    if (again.claim == Claim::Leftover && again.failure.isEmpty())
        again.failure =
            QStringLiteral("فایل «%1» هنوز راه قفل را بسته است؛ برنامه فقط برای دیدن و چاپ گزارش باز می شود.")
                .arg(persian::isolated(QDir::toNativeSeparators(again.leftover)));
    return again;
}

void releaseStore()
{
    if (!g_holding)
        return;
    if (g_held.lock != NoFile)
        plainfile::removeName(g_held.ownerFile);
    dropLock(g_held);
    // Closed after the store's connections: closing a file SQLite has open would drop its locks.
    closeFile(g_held.identity);
    g_held = Held{};
    g_holding = false;
}

bool storeClaimed()
{
    return g_holding;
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

QString leftoverText(const ClaimResult& r)
{
    QString named;
    if (!r.holder.host.isEmpty()) {
        named = QLatin1Char(' ') +
                (r.holder.user.isEmpty()
                     ? QStringLiteral("این فایل نسخه ای از برنامه را روی رایانه «%1» نام می برد")
                           .arg(persian::isolated(r.holder.host))
                     : QStringLiteral("این فایل نسخه ای از برنامه را روی رایانه «%1»، کاربر «%2» نام می برد")
                           .arg(persian::isolated(r.holder.host), persian::isolated(r.holder.user)));
        named += r.holderGone ? QStringLiteral(" که دیگر در این رایانه اجرا نمی شود.")
                              : QStringLiteral("، اما هیچ نسخه در حال اجرایی آن را در دست ندارد.");
    }
    const QString owner = r.leftoverOwner.isEmpty()
                              ? QString()
                              : QStringLiteral(" (مالک: «%1»)").arg(persian::isolated(r.leftoverOwner));
    return QStringLiteral(
               "قفل فایل اطلاعات گرفته نشد: به جای آن «%1» هست، که %2 است%3، و هیچ نسخه در حال اجرایی از برنامه که این فایل اطلاعات را در دست داشته باشد پیدا نشد.%4\n"
               "اگر مطمئن هستید که برنامه در هیچ رایانه دیگری این فایل اطلاعات را باز نکرده است، «بله» را بزنید تا «%1» برداشته شود و این برنامه فایل اطلاعات را در دست بگیرد. با «خیر» برنامه فقط برای دیدن و چاپ گزارش باز می شود.")
        .arg(persian::isolated(QDir::toNativeSeparators(r.leftover)), r.leftoverKind, owner, named);
}

QString claimText(const ClaimResult& r)
{
    if (r.claim == Claim::HeldElsewhere)
        return heldElsewhereText(r.holder);
    if (r.claim == Claim::Leftover)
        return r.failure;
    return QString();
}

QString besideFileFault(const QString& file)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString beside = file + QLatin1String(suffix);
        const plainfile::Kind kind = plainfile::kindOf(beside);
        if (kind == plainfile::Kind::Missing || kind == plainfile::Kind::Plain)
            continue;
        return QStringLiteral(
                   "فایل اطلاعات باز نشد: کنار آن «%1» هست، که %2 است و فایلی نیست که برنامه ساخته باشد. آن را بردارید و برنامه را دوباره باز کنید.")
            .arg(persian::isolated(QDir::toNativeSeparators(beside)), plainfile::describe(kind));
    }
    return QString();
}

} // namespace store
