/*
 * Replaces a file by building its successor under a temporary name in the same folder and renaming
 * it into place. write() is prepare(), which creates, fills and checks the temporary file,
 * followed by finish(), which flushes it to the disk before the rename and syncs the folder after
 * it. Failures from the system or the callbacks pass through failWith(), which removes the
 * temporary file and throws a message naming the target. The shared folder matters: a rename
 * replaces a file in one step only within one file system.
 */
#include "data/common/wholefile.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/common/stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wholefile {

namespace {

#ifndef Q_OS_WIN
// Read once before main: umask() can only be read by setting it, which must not race with
// threads creating files.
const mode_t processUmask = [] {
    // The mask is 0 for the moment between the two calls, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

// A temporary file is private (0600); the finished file gets the rights of the file it replaces,
// or those a plain new file would get, so that others may read a saved report as before.
void giveUsualRights(const QString& temporary, const QString& target)
{
    struct stat old {};
    // With no old file and a umask of 022 the mode is 0666 & ~022 = 0644. An old file passes on
    // its permission bits together with setuid, setgid and sticky.
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777)
                                                                                 : (0666 & ~processUmask);
    ::chmod(QFile::encodeName(temporary).constData(), mode);
}
#endif

// Reads the thread's last error, so it has to run before another system call can overwrite it.
QString systemError()
{
#ifdef Q_OS_WIN
    return QStringLiteral("خطای سیستم %1").arg(GetLastError());
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_WIN
    // Write-through makes the call return only once the move is on the disk, which is why
    // syncFolder() has nothing to do on Windows.
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!ok && error)
        *error = systemError();
    return ok;
}

bool diskFull(const QString& folder, const QString& reason)
{
    // The reason may be worded in another language and match neither phrase; then the free space
    // decides, with less than 65536 bytes counting as full.
    if (reason.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
        reason.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
        return true;
    QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() < 64 * 1024;
}

} // namespace

QString failureText(const QString& target, const QString& reason)
{
    const QString name = persian::isolated(QDir::toNativeSeparators(target));
    if (reason.isEmpty())
        return QStringLiteral("فایل «%1» نوشته نشد.").arg(name);
    // Both values go in through one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return QStringLiteral("فایل «%1» نوشته نشد: %2")
        .arg(name, persian::isolated(reason, persian::Reading::OwnDirection));
}

bool syncFile(const QString& path, QString* error)
{
#ifdef Q_OS_WIN
    // FlushFileBuffers needs a handle opened for writing, although nothing is written here.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                           GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
    // The error text is taken before CloseHandle, which could change the last error.
    if (!ok && error)
        *error = systemError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    return ok;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok && error)
        *error = systemError();
    // close() can report a write that failed late, so it counts as a failure too, but only when
    // fsync succeeded; otherwise the first error text stays.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        if (error)
            *error = systemError();
    }
    return ok;
#endif
}

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder (EINVAL): the rename is then as durable as they allow.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
#endif
}

bool isTemporaryName(const QString& fileName)
{
    // Matches "report.pdf.a1B2c3.part": six letters or digits, as QTemporaryFile puts in place of
    // XXXXXX, between a dot and ".part".
    static const QRegularExpression re(QStringLiteral("\\.[A-Za-z0-9]{6}\\.part$"));
    return re.match(fileName).hasMatch();
}

namespace {

[[noreturn]] void failWith(const QString& temporary, const QString& target, const QString& reason)
{
    // Free space is measured before the temporary file is removed, since removing it could free
    // enough to hide that the disk was full.
    const bool full = diskFull(QFileInfo(target).absolutePath(), reason);
    QFile::remove(temporary);
    throw AppError(failureText(target, full ? QStringLiteral("دیسک پر است.") : reason));
}

} // namespace

QString prepare(const QString& target, const Fill& fill, const Check& check)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    QString temporary;
    {
        // The block ends before fill runs, so the object has closed its handle and fill can open
        // the file by path. With auto-removal off the file outlives the object, and from here on
        // each way out must remove it or hand it to the caller.
        QTemporaryFile file(QDir(folder).filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
        file.setAutoRemove(false);
        if (!file.open())
            throw AppError(failureText(target, diskFull(folder, file.errorString())
                                                   ? QStringLiteral("دیسک پر است.")
                                                   : file.errorString()));
        // The real name is known only after open(); until then fileName() gives the template.
        temporary = file.fileName();
    }
    try {
        fill(temporary);
        if (check)
            check(temporary);
    } catch (const Stopped&) {
        // Stopped derives from AppError, so it is caught first; otherwise a stop asked for by the
        // user would be reported as a failed write.
        QFile::remove(temporary);
        throw;
    } catch (const AppError& e) {
        failWith(temporary, target, e.text());
    } catch (const std::exception& e) {
        failWith(temporary, target, QString::fromLocal8Bit(e.what()));
    }
    return temporary;
}

void finish(const QString& temporary, const QString& target)
{
#ifndef Q_OS_WIN
    // Rights are set before the rename, so the final name does not appear with the private mode of
    // the temporary file.
    giveUsualRights(temporary, target);
#endif
    QString error;
    if (!syncFile(temporary, &error))
        failWith(temporary, target, error);
    if (!renameOver(temporary, target, &error))
        failWith(temporary, target, error);
    syncFolder(QFileInfo(target).absolutePath());
}

void write(const QString& target, const Fill& fill, const Check& check)
{
    // When prepare() throws, finish() is not reached and target stays untouched.
    finish(prepare(target, fill, check), target);
}

void writeBytes(const QString& target, const QByteArray& bytes, const Check& check)
{
    write(
        target,
        [&](const QString& path) {
            QFile file(path);
            // A short write counts as failure, and flush() brings out errors still held in Qt's
            // buffer. The bare error text thrown here gets the target's name from prepare().
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
                !file.flush())
                throw AppError(file.errorString());
            file.close();
            if (file.error() != QFileDevice::NoError)
                throw AppError(file.errorString());
        },
        check);
}

void checkPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    const QByteArray head = file.read(5);
    const qint64 size = file.size();
    // Only the last 1024 bytes are searched for the end marker: a file of 5000 bytes is read from
    // 3976, one of 300 from 0. Trimming allows line ends after the marker.
    file.seek(qMax<qint64>(0, size - 1024));
    const QByteArray tail = file.readAll().trimmed();
    if (head != "%PDF-" || !tail.endsWith("%%EOF"))
        throw AppError(QStringLiteral("فایل PDF ناقص ماند (%1 بایت).").arg(size));
}

} // namespace wholefile
