/*
 * Classifies what a path names without following links, words that class for messages, and reads
 * the owner or deletes the name itself. kindOf() is the base: removeName() asks it whether a
 * folder is to be removed, and describe() words its result. Windows and POSIX have branches of
 * their own, the latter built on lstat. No state is kept between calls, so an answer holds for the
 * moment it was taken.
 */
#include "data/common/plainfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plainfile {

Kind kindOf(const QString& path)
{
#ifdef Q_OS_WIN
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Kind::Missing;
    // Tested before the folder bit: a junction or a symbolic link to a folder carries both and
    // must come out as Link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Other;
    // Access 0 asks for metadata alone and the sharing flags admit other users of the file, so the
    // link count can be read while the file is in use.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Kind::Plain;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return known && info.nNumberOfLinks > 1 ? Kind::HardLink : Kind::Plain;
#else
    struct stat st {};
    // An absent name or path part is Missing; another failure, such as a parent folder that may
    // not be searched, gives Other, so isPlain() stays false.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (!S_ISREG(st.st_mode))
        return Kind::Other;
    // A second name for the same file makes st_nlink 2, hence HardLink.
    return st.st_nlink > 1 ? Kind::HardLink : Kind::Plain;
#endif
}

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Link:
        return QStringLiteral("پیوند (میان بر) به جای دیگر");
    case Kind::HardLink:
        return QStringLiteral("نام دوم فایل دیگری (پیوند سخت)");
    case Kind::Folder:
        return QStringLiteral("پوشه");
    case Kind::Other:
        return QStringLiteral("فایل ویژه سیستم (مانند FIFO)، نه فایل معمولی");
    case Kind::Missing:
    case Kind::Plain:
        break;
    }
    return QStringLiteral("فایل");
}

QString ownerOf(const QString& path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).owner();
#else
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // A user id without an account entry is given as its number, such as "1001".
    if (const passwd* pw = ::getpwuid(st.st_uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(st.st_uid);
#endif
}

bool removeName(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    if (kindOf(path) == Kind::Folder)
        return QDir().rmdir(path);
    // A link is removed as itself: DeleteFile and RemoveDirectory never follow one.
    const QString native = QDir::toNativeSeparators(path);
    const auto* name16 = reinterpret_cast<const wchar_t*>(native.utf16());
    // A link to a file goes by the first call, a link to a folder by the second.
    return DeleteFileW(name16) || RemoveDirectoryW(name16);
#else
    if (kindOf(path) == Kind::Folder)
        return ::rmdir(name.constData()) == 0;
    // A name that is already gone counts as removed.
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
#endif
}

} // namespace plainfile
