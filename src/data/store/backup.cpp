#include "data/store/backup.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace backup {

namespace {

const QRegularExpression& backupName()
{
    static const QRegularExpression re(QStringLiteral("^Kestrova-\\d{8}-\\d{6}(-\\d+)?\\.abs$"));
    return re;
}

} // namespace

bool storeHoldsEntries()
{
    if (store::tableExists(QStringLiteral("TosifiScore")) &&
        !store::scalar(
             QStringLiteral(
                 "select 1 from TosifiScore where Val1 or Val2 or Val3 or Val4 or coalesce(Tosifi1,'')<>'' or coalesce(Tosifi2,'')<>'' or coalesce(Tosifi3,'')<>'' or coalesce(Tosifi4,'')<>'' limit 1"))
             .isNull())
        return true;
    return store::tableExists(QStringLiteral("TosifiTbl")) &&
           !store::scalar(QStringLiteral("select 1 from TosifiTbl limit 1")).isNull();
}

QStringList backupsIn(const QString& folder)
{
    QStringList out;
    for (const QString& name :
         QDir(folder).entryList(QStringList{QStringLiteral("Kestrova-*.abs")}, QDir::Files))
        if (backupName().match(name).hasMatch())
            out << QDir(folder).filePath(name);
    // Names carry the time, so their order is the order of making; a suffix orders within a second.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const QString na = QFileInfo(a).completeBaseName(), nb = QFileInfo(b).completeBaseName();
        if (na.left(24) != nb.left(24))
            return na.left(24) > nb.left(24);
        return na.mid(25).toInt() > nb.mid(25).toInt();
    });
    return out;
}

QString makeBackup(const QDateTime& when, int keep)
{
    const QString folder = QFileInfo(store::path()).absolutePath();
    const QString stem = QStringLiteral("Kestrova-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(folder).filePath(stem + QStringLiteral(".abs"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("%1-%2.abs").arg(stem).arg(n));

    sqlite3* source = store::sqliteHandle(store::db());
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        if (b) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        }
    } else {
        error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    }
    sqlite3_close(dest);
    if (!error.isEmpty()) {
        QFile::remove(target);
        throw AppError(QStringLiteral("نسخه پشتیبان «%1» ساخته نشد: %2")
                           .arg(QDir::toNativeSeparators(target), store::errorText(error)));
    }
    const QStringList all = backupsIn(folder);
    for (int i = keep; i < all.size(); ++i)
        QFile::remove(all.at(i));
    return target;
}

} // namespace backup
