#include "data/store/restore.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/common/stop.h"
#include "data/common/wholefile.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <future>
#include <sqlite3.h>

namespace restore {

namespace {

QString folder()
{
    return QFileInfo(store::path()).absolutePath();
}

// Opens a backup without writing it and checks every page; counts what it holds.
Backup examine(const QString& path, const std::atomic<bool>* stop = nullptr)
{
    Backup b;
    b.path = path;
    // The time in its name is the time it was made; a file's time moves when it is copied.
    const QDateTime named =
        QDateTime::fromString(QFileInfo(path).fileName().mid(9, 15), QStringLiteral("yyyyMMdd-HHmmss"));
    b.written = named.isValid() ? named : QFileInfo(path).lastModified();
    try {
        store::SqliteFile f(path, store::SqliteFile::Immutable);
        if (stop)
            f.interruptWhen(*stop);
        const QString integrity = f.scalar(QStringLiteral("pragma integrity_check")).toString();
        if (integrity != QLatin1String("ok")) {
            b.fault = integrity;
            return b;
        }
        const auto has = [&f](const char* table) {
            return f.scalar(QStringLiteral(
                                "select count(*) from sqlite_master where type = 'table' and name = '%1'")
                                .arg(QLatin1String(table)))
                       .toInt() > 0;
        };
        if (has("Students"))
            b.pupils = f.scalar(QStringLiteral("select count(*) from Students")).toLongLong();
        if (has("TosifiScore"))
            b.rowsWithLevel =
                f.scalar(
                     QStringLiteral("select count(*) from TosifiScore where Val1 or Val2 or Val3 or Val4"))
                    .toLongLong();
        b.whole = true;
    } catch (const AppError& e) {
        b.fault = e.text();
    }
    return b;
}

// The store's file as it is, bytes for bytes, when no checked backup can be made of it: under the
// name a damaged store's copy takes, which no backup has.
QString copyAsItIs()
{
    const QString target = integrity::damagedCopyName(store::path());
    wholefile::write(target, [](const QString& temporary) {
        QFile::remove(temporary);
        if (!QFile::copy(store::path(), temporary))
            throw AppError(QStringLiteral("فایل اطلاعات خوانده نشد."));
    });
    return target;
}

// Writes the backup's pages into the store's file on a connection of its own: SQLite's journal
// makes it one transaction, and the store keeps its file (and whatever holds it).
void writeInto(const QString& backupPath)
{
    store::SqliteFile source(backupPath, store::SqliteFile::ReadOnly);
    store::SqliteFile dest(store::path(), store::SqliteFile::ReadWrite);
    dest.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", source.handle(), "main");
    if (!b)
        throw AppError(dest.errorText());
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw AppError(store::errorText(QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace

QList<Backup> listBackups(const std::atomic<bool>* stop)
{
    std::vector<std::future<Backup>> checks;
    for (const QString& path : backup::backupsIn(folder()))
        checks.push_back(std::async(std::launch::async, examine, path, stop));
    QList<Backup> out;
    for (auto& c : checks)
        out << c.get();
    // A check cut short would show a sound copy as damaged.
    if (stop && *stop)
        throw Stopped();
    return out;
}

QString Restored::text() const
{
    return QStringLiteral(
               "نسخه پشتیبان به جای فایل اطلاعات گذاشته شد و فایل دوباره باز شد:\n%1\nفایل اطلاعات پیش از آن در این نسخه نگه داشته شد:\n%2")
        .arg(persian::isolated(QDir::toNativeSeparators(from)),
             persian::isolated(QDir::toNativeSeparators(savedAs)));
}

Restored restoreFrom(const QString& backupPath, const QDateTime& when, const Aside& aside)
{
    const auto run = [&aside](bool readsStore, const std::function<void(const KeepGoing&)>& work) {
        if (aside)
            aside(readsStore, work);
        else
            work(KeepGoing());
    };
    // Read-only because another copy holds the store: that copy writes it. A damaged store is
    // read-only for its damage alone, and the backup is what mends it.
    if (store::readOnly() && !integrity::damaged())
        throw AppError(
            QStringLiteral("فایل اطلاعات فقط خواندنی باز شده است و نسخه پشتیبان به جای آن گذاشته نمی شود."));
    Restored r;
    r.from = backupPath;
    run(true, [&](const KeepGoing& keepGoing) {
        const Backup chosen = examine(backupPath);
        if (!chosen.whole || !backup::isWholeStore(backupPath))
            throw AppError(
                QStringLiteral("نسخه پشتیبان «%1» کامل نیست و به جای فایل اطلاعات گذاشته نمی شود.\n%2")
                    .arg(QDir::toNativeSeparators(backupPath), chosen.fault));
        if (keepGoing && !keepGoing())
            throw Stopped();
        // The copy chosen stays among those kept, however many there are.
        const int keep = qMax(10, int(backup::backupsIn(folder()).size()) + 1);
        try {
            r.savedAs = backup::makeBackup(when, keep, keepGoing);
        } catch (const AppError&) {
            if (keepGoing && !keepGoing())
                throw Stopped();
            r.savedAs = copyAsItIs(); // a store that fails the backup's check is kept as it is
        }
    });
    store::close();
    std::optional<QString> failure;
    run(false, [&](const KeepGoing&) {
        try {
            writeInto(backupPath);
        } catch (const AppError& e) {
            // A store SQLite cannot write any more (its first page damaged): the backup's file takes
            // its name, whole or not at all.
            try {
                wholefile::write(
                    store::path(),
                    [&backupPath](const QString& temporary) {
                        QFile::remove(temporary);
                        if (!QFile::copy(backupPath, temporary))
                            throw AppError(QStringLiteral("نسخه پشتیبان خوانده نشد."));
                    },
                    [](const QString& temporary) {
                        if (!backup::isWholeStore(temporary))
                            throw AppError(QStringLiteral("رونوشت نسخه پشتیبان کامل نیست."));
                    });
            } catch (const AppError&) {
                failure = e.text();
            }
        }
    });
    if (failure) {
        (void)store::openOrCreate();
        throw AppError(
            QStringLiteral("نسخه پشتیبان به جای فایل اطلاعات گذاشته نشد؛ فایل اطلاعات دست نخورد.\n%1")
                .arg(*failure));
    }
    // The store now is the backup, checked whole above: it is read and written again.
    integrity::setDamaged(false);
    store::setReadOnly(false);
    if (const std::optional<QString> failed = store::openOrCreate())
        throw AppError(*failed);
    integrity::Finding found;
    run(false, [&found](const KeepGoing&) { found = integrity::checkStore(); });
    integrity::setDamaged(found.fault == integrity::Fault::Tables ||
                          found.fault == integrity::Fault::Indexes);
    return r;
}

} // namespace restore
