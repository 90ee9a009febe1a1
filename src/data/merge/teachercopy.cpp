#include "data/merge/teachercopy.h"

#include "data/common/apperror.h"
#include "data/merge/merge.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <sqlite3.h>

namespace merge {

namespace {

const QString FolderPrefix = QStringLiteral("kestrova-merge-");
const QString LockName = QStringLiteral("in-use.lock");
const char* const Companions[] = {"-journal", "-wal"};

QString lockIn(const QString& folder)
{
    return QDir(folder).filePath(LockName);
}

// What a reader finds under the name: nothing, a regular file, or something else (a folder, a
// pipe, a device, a dangling link), which is never opened: reading a pipe would wait forever.
enum class Kind { Missing, Regular, Other };

Kind kindOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? Kind::Other : Kind::Missing;
    return info.isFile() ? Kind::Regular : Kind::Other;
}

QString notRegularText(const QString& path)
{
    return QStringLiteral("«%1» یک فایل معمولی نیست (پوشه، پیوند شکسته یا فایل ویژه) و خوانده نمی شود.")
        .arg(QDir::toNativeSeparators(path));
}

// The header of a store kept with a write-ahead log says so (file format versions 2).
bool keptWithLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(20);
    return h.size() == 20 && (h.at(18) == 2 || h.at(19) == 2);
}

// A file as a reader sees it from outside: any write changes one of these.
struct Look {
    qint64 size = -1;
    QDateTime written;
    QByteArray head; // the header, where the change counter and the log's salts live
    bool operator==(const Look&) const = default;
};

Look lookAt(const QString& path)
{
    Look l;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return l;
    l.size = f.size();
    l.written = f.fileTime(QFileDevice::FileModificationTime);
    l.head = f.read(100);
    return l;
}

QList<Look> lookAtAll(const QString& path)
{
    QList<Look> out{lookAt(path)};
    for (const char* suffix : Companions)
        out << lookAt(path + QLatin1String(suffix));
    return out;
}

// Copies the file with its journal and log as bytes, never through SQLite (which would create a
// shared-memory file and a log beside a file kept with one). The copy counts only when none of
// them changed while it was made; a program writing the file meanwhile makes it fail a few times.
bool copyBytes(const QString& otherPath, const QString& target)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0)
            QThread::msleep(250);
        const QList<Look> before = lookAtAll(otherPath);
        bool copied = true;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            const QString from = otherPath + QLatin1String(suffix), to = target + QLatin1String(suffix);
            QFile::remove(to);
            if (QFileInfo::exists(from) && !QFile::copy(from, to))
                copied = false;
        }
        if (copied && lookAtAll(otherPath) == before)
            return true;
    }
    return false;
}

// Brings the private copy to one file in the teacher's last committed state: SQLite rolls a journal
// back, or takes the log's committed entries into the file, as the journal mode changes.
std::optional<QString> settle(const QString& copyPath)
{
    // A copy of a read-only file is read-only too, and SQLite could not roll a journal back in it.
    for (const char* suffix : {"", "-journal", "-wal"})
        if (QFileInfo::exists(copyPath + QLatin1String(suffix)))
            QFile::setPermissions(copyPath + QLatin1String(suffix), QFile::ReadOwner | QFile::WriteOwner);
    try {
        store::SqliteFile f(copyPath, store::SqliteFile::ReadWrite);
        f.scalar(QStringLiteral("select count(*) from sqlite_master"));
        if (f.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString() != QLatin1String("delete"))
            return notOurs();
    } catch (const AppError&) {
        return notOurs();
    }
    return std::nullopt;
}

} // namespace

TeacherCopy::TeacherCopy() : m_dir(QDir(QDir::tempPath()).filePath(FolderPrefix + QStringLiteral("XXXXXX")))
{
    if (!m_dir.isValid())
        return;
    m_held = std::make_unique<QLockFile>(lockIn(m_dir.path()));
    m_held->setStaleLockTime(0);
    m_held->tryLock(0);
}

void removeLeftoverCopies()
{
    const QDir temp(QDir::tempPath());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& name : temp.entryList({FolderPrefix + QStringLiteral("*")},
                                              QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        const QString folder = temp.filePath(name);
        // A folder just made may not hold its lock yet.
        if (!QFileInfo::exists(lockIn(folder)) && QFileInfo(folder).lastModified().toUTC().secsTo(now) < 60)
            continue;
        QLockFile lock(lockIn(folder));
        lock.setStaleLockTime(0); // only a holder that no longer runs leaves it stale
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(folder).removeRecursively();
    }
}

Attached::Attached(const QString& path, const QString& shown)
{
    QSqlQuery q(store::db());
    if (q.exec(QStringLiteral("PRAGMA trusted_schema")) && q.next())
        m_trusted = q.value(0).toInt();
    q.exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    q.prepare(QStringLiteral("attach database ? as other"));
    q.addBindValue(path);
    if (!q.exec())
        throw AppError(QStringLiteral("فایل «%1» باز نشد: %2")
                           .arg(QDir::toNativeSeparators(shown), store::errorText(q.lastError())));
}

Attached::~Attached()
{
    QSqlQuery q(store::db());
    q.exec(QStringLiteral("detach database other"));
    q.exec(QStringLiteral("PRAGMA trusted_schema=%1").arg(m_trusted));
}

QString notOurs()
{
    return QStringLiteral("فایل انتخاب شده اطلاعات استخراج شده Kestrova را ندارد.");
}

std::optional<QString> copyTeacherFile(const QString& otherPath, TeacherCopy& copy)
{
    const QString shown = QDir::toNativeSeparators(otherPath);
    switch (kindOf(otherPath)) {
    case Kind::Missing:
        return QStringLiteral("فایل «%1» پیدا نشد.").arg(shown);
    case Kind::Other:
        return notRegularText(otherPath);
    case Kind::Regular:
        break;
    }
    for (const char* suffix : Companions)
        if (kindOf(otherPath + QLatin1String(suffix)) == Kind::Other)
            return notRegularText(otherPath + QLatin1String(suffix));
    const bool withLog =
        keptWithLog(otherPath) || kindOf(otherPath + QStringLiteral("-wal")) == Kind::Regular;
    bool copied = false;
    // A file kept with a rollback journal is read under SQLite's shared lock, which a writing
    // program respects and which shows one that is writing now. SQLite makes nothing beside such a
    // file when it only reads (a journal left by a crash stops it, and the bytes are copied below).
    if (!withLog) {
        try {
            store::SqliteFile f(otherPath, store::SqliteFile::ReadOnly);
            if (sqlite3_exec(f.handle(), "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                             nullptr) == SQLITE_OK) {
                copied = QFile::copy(otherPath, copy.path());
                sqlite3_exec(f.handle(), "COMMIT", nullptr, nullptr, nullptr);
            } else if ((f.errorCode() & 0xff) == SQLITE_BUSY) {
                return QStringLiteral(
                           "فایل «%1» در دست برنامه دیگری است؛ آن برنامه را ببندید و دوباره ادغام کنید.")
                    .arg(shown);
            } else if ((f.errorCode() & 0xff) == SQLITE_NOTADB || (f.errorCode() & 0xff) == SQLITE_CORRUPT) {
                return notOurs();
            }
        } catch (const AppError& e) {
            return e.text();
        }
    }
    // A journal left by a crash, or a log: the bytes of all of them, taken while none changes.
    if (!copied && !copyBytes(otherPath, copy.path()))
        return QStringLiteral(
                   "فایل «%1» هنگام خواندن تغییر کرد یا خوانده نشد؛ برنامه ای را که آن را باز کرده است ببندید و دوباره ادغام کنید.")
            .arg(shown);
    return settle(copy.path());
}

} // namespace merge
