/*
 * Makes a private copy of a database file and attaches a database to the store's connection as
 * "other". copyTeacherFile() first copies under a read transaction; where SQLite cannot read the
 * file as it stands, the bytes are copied with any journal or log beside them, and recovery is
 * left to the opening of the copy. Attached changes a setting of the shared connection for as long
 * as it lives, so queries on "other" must be finished before it goes.
 */
#include "data/merge/teachercopy.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace merge {

Attached::Attached(const QString& path, const QString& shown)
{
    QSqlQuery q(store::db());
    // Remembered for the destructor; if it cannot be read, m_trusted stays 1.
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
    // Detached first, so that the schema is not trusted again while the copy is still attached.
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
    if (!QFileInfo(otherPath).isFile())
        return QStringLiteral("فایل «%1» پیدا نشد.").arg(shown);
    bool copied = false;
    try {
        store::SqliteFile f(otherPath, store::SqliteFile::ReadOnly);
        // BEGIN alone takes no lock; the SELECT makes SQLite read the file and hold its shared
        // lock until the COMMIT below.
        if (sqlite3_exec(f.handle(), "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                         nullptr) == SQLITE_OK) {
            copied = QFile::copy(otherPath, copy.path());
            sqlite3_exec(f.handle(), "COMMIT", nullptr, nullptr, nullptr);
        } else if ((f.errorCode() & 0xff) == SQLITE_BUSY) {
            // The low byte of an extended code is the primary code, so SQLITE_BUSY_RECOVERY ends
            // here too.
            return QStringLiteral(
                       "فایل «%1» در دست برنامه دیگری است؛ آن برنامه را ببندید و دوباره ادغام کنید.")
                .arg(shown);
        } else if ((f.errorCode() & 0xff) == SQLITE_NOTADB || (f.errorCode() & 0xff) == SQLITE_CORRUPT) {
            return notOurs();
        }
    } catch (const AppError& e) {
        return e.text();
    }
    if (!copied) {
        // A journal (or log) left by a crash: SQLite must roll the file back before reading it,
        // which it may do only in our copy.
        QFile::remove(copy.path());
        // QFile::copy() does not overwrite, so whatever a failed first copy left had to go before
        // this.
        if (!QFile::copy(otherPath, copy.path()))
            return QStringLiteral("فایل «%1» خوانده نشد.").arg(shown);
        // SQLite finds these by the database's name plus the suffix, so they must take the copy's
        // name.
        for (const char* suffix : {"-journal", "-wal"})
            if (QFileInfo::exists(otherPath + QLatin1String(suffix)) &&
                !QFile::copy(otherPath + QLatin1String(suffix), copy.path() + QLatin1String(suffix)))
                return QStringLiteral("فایل «%1» خوانده نشد.").arg(shown);
    }
    // A copy of a read-only file is read-only too, and SQLite could not roll a journal back in it.
    for (const char* suffix : {"", "-journal", "-wal"})
        if (QFileInfo::exists(copy.path() + QLatin1String(suffix)))
            QFile::setPermissions(copy.path() + QLatin1String(suffix), QFile::ReadOwner | QFile::WriteOwner);
    return std::nullopt;
}

} // namespace merge
