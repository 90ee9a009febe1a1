#include "data/store/backup.h"

#include "data/common/apperror.h"
#include "data/common/plainfile.h"
#include "data/common/wholefile.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <sqlite3.h>

namespace backup {

namespace {

const QRegularExpression& backupName()
{
    static const QRegularExpression re(QStringLiteral("^Kestrova-(\\d{8}-\\d{6})(?:-(\\d+))?\\.abs$"));
    return re;
}

// A copy's own time: when its file was last written, then the time and number in its name.
struct Dated {
    QString path;
    QDateTime written;
    QString stamp;
    int number = 1;
};

// When a file was last written, in UTC: read on the copying thread too, where a conversion to local
// time would go through the C library's shared time zone state.
QDateTime writtenAt(const QString& path)
{
    return QFile(path).fileTime(QFileDevice::FileModificationTime);
}

Dated dated(const QString& path)
{
    const QRegularExpressionMatch m = backupName().match(QFileInfo(path).fileName());
    return Dated{path, writtenAt(path), m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
}

bool newerFirst(const Dated& a, const Dated& b)
{
    if (a.written != b.written)
        return a.written > b.written;
    if (a.stamp != b.stamp)
        return a.stamp > b.stamp;
    return a.number > b.number;
}

// Temporary files of copies killed half-way, with their journals, and journals whose copy was left
// unfinished by an earlier version (the copy beside such a journal is not a whole store).
void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("Kestrova-*")}, QDir::Files | QDir::Hidden)) {
        QString base = name;
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (base.endsWith(QLatin1String(suffix)))
                base.chop(int(qstrlen(suffix)));
        // Only files of the program's own making go: a link under such a name is left as it is.
        if (!plainfile::isPlain(dir.filePath(name)))
            continue;
        if (wholefile::isTemporaryName(base) &&
            backupName().match(base.section(QLatin1Char('.'), 0, 1)).hasMatch()) {
            QFile::remove(dir.filePath(name));
            continue;
        }
        if (base != name && backupName().match(base).hasMatch()) {
            if (plainfile::isPlain(dir.filePath(base)) && !isWholeStore(dir.filePath(base)))
                QFile::remove(dir.filePath(base));
            QFile::remove(dir.filePath(name));
        }
    }
}

QStringList tablesOf(store::SqliteFile& f)
{
    QStringList out;
    for (const QVariant& v :
         f.column(QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        out << v.toString();
    return out;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The first column of a statement run on the store, by whichever connection the copy was made from.
using StoreColumn = std::function<QVariantList(const QString& statement)>;

QVariantList onProgramsConnection(const QString& statement)
{
    QSqlQuery q = store::query(statement);
    QVariantList out;
    while (q.next())
        out << q.value(0);
    return out;
}

// The copy is whole: sound, and every table of the store is there with as many rows. A stop
// (optional) that turns true interrupts the reading.
void checkCopy(const QString& copy, const StoreColumn& here, const std::atomic<bool>* stop)
{
    store::SqliteFile f(copy, store::SqliteFile::Immutable);
    if (stop)
        f.interruptWhen(*stop);
    // A cache of 256 KiB whatever the school's size: the check runs beside the merge's
    // reading, and a cache (or a mapping) as large as the file made a large school's merge hold the
    // whole store in memory twice. The pages read again come from the system's file cache.
    f.exec(QStringLiteral("PRAGMA cache_size=-256"));
    const QString integrity = f.scalar(QStringLiteral("pragma integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        throw AppError(QStringLiteral("نسخه پشتیبان درست نیست: %1").arg(integrity));
    QStringList tables;
    for (const QVariant& v :
         here(QStringLiteral("select name from main.sqlite_master where type = 'table' order by name")))
        tables << v.toString();
    if (tablesOf(f) != tables)
        throw AppError(QStringLiteral("جدول های نسخه پشتیبان با فایل اطلاعات یکی نیست."));
    for (const QString& t : tables) {
        const QString count = QStringLiteral("select count(*) from main.%1").arg(quoted(t));
        if (here(count).value(0).toLongLong() != f.scalar(count).toLongLong())
            throw AppError(QStringLiteral("جدول %1 در نسخه پشتیبان کامل نیست.").arg(t));
    }
}

// The copy reaches the disk while it is checked, so that the sync made before it gets its name
// finds little left to write. A failed early sync is of no account: that one is made all the same.
// The check reads the copy as immutable, without locks that the sync's own handle could release.
void checkCopyWhileSyncing(const QString& copy, const StoreColumn& here,
                           const std::atomic<bool>* stop = nullptr)
{
    const std::future<bool> synced =
        std::async(std::launch::async, [copy] { return wholefile::syncFile(copy); });
    checkCopy(copy, here, stop);
}

void copyStore(sqlite3* source, const QString& target, const KeepGoing& keepGoing)
{
    store::SqliteFile dest(target, store::SqliteFile::ReadWrite);
    // The temporary file is thrown away unless it is checked whole, and the file is synced once
    // at the end: no journal and no syncing of every page. Each page is written once and not read
    // back: a small cache, whatever the school's size (the copy runs beside the merge's reading).
    dest.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-256"));
    sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", source, "main");
    if (!b)
        throw AppError(dest.errorText());
    int rc = SQLITE_OK;
    int busy = 0;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(b, 64);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy > 40)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
        if (rc != SQLITE_DONE && keepGoing && !keepGoing()) {
            sqlite3_backup_finish(b);
            throw Stopped(QStringLiteral("ساخت نسخه پشتیبان متوقف شد."));
        }
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw AppError(store::errorText(QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace

bool storeHoldsEntries()
{
    if (store::tableExists(QStringLiteral("TosifiScore"))) {
        const QSqlRecord columns = store::db().record(QStringLiteral("TosifiScore"));
        for (const char* c : {"Val1", "Val2", "Val3", "Val4", "Tosifi1", "Tosifi2", "Tosifi3", "Tosifi4"})
            if (columns.indexOf(QString::fromLatin1(c)) < 0)
                return true; // a table missing columns cannot say what it holds
        try {
            if (!store::scalar(
                     QStringLiteral(
                         "select 1 from TosifiScore where Val1 or Val2 or Val3 or Val4 or coalesce(Tosifi1,'')<>'' or coalesce(Tosifi2,'')<>'' or coalesce(Tosifi3,'')<>'' or coalesce(Tosifi4,'')<>'' limit 1"))
                     .isNull())
                return true;
        } catch (const AppError&) {
            return true;
        }
    }
    if (!store::tableExists(QStringLiteral("TosifiTbl")))
        return false;
    try {
        return !store::scalar(QStringLiteral("select 1 from TosifiTbl limit 1")).isNull();
    } catch (const AppError&) {
        return true;
    }
}

namespace {

// The file holds as many pages as its header says: a copy cut short, or one whose header was
// written before its pages, does not. (Every copy was checked page by page before it got its name;
// reading every page of every copy again at each backup cost about 9 ms per copy kept.)
bool sizeMatchesHeader(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    const auto u16 = [&h](int at) { return (quint32(quint8(h[at])) << 8) | quint8(h[at + 1]); };
    const auto u32 = [&u16](int at) { return (u16(at) << 16) | u16(at + 2); };
    const qint64 pageSize = u16(16) == 1 ? 65536 : u16(16);
    // The page count in the header counts only when the change counter matches the number of
    // the version that wrote it.
    if (pageSize < 512 || u32(28) == 0 || u32(24) != u32(92))
        return false;
    return f.size() == pageSize * qint64(u32(28));
}

} // namespace

bool isWholeStore(const QString& file)
{
    const QFileInfo info(file);
    // A journal or log beside it: the copy was left half-made (SQLite would roll it back on opening).
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo(file + QLatin1String(suffix)).size() > 0)
            return false;
    if (!sizeMatchesHeader(file))
        return false;
    try {
        store::SqliteFile f(file, store::SqliteFile::Immutable);
        const QStringList tables = tablesOf(f);
        for (const char* t : {"TosifiScore2", "schoolmanager", "courseradif"})
            if (!tables.contains(QString::fromLatin1(t), Qt::CaseInsensitive))
                return false;
        return true;
    } catch (const AppError&) {
        return false;
    }
}

QStringList backupsIn(const QString& folder)
{
    QList<Dated> copies;
    // A link, or a second name of another file, under a backup's name is no copy the program made:
    // counted, it would push real copies out; it is neither opened nor followed.
    for (const QString& name :
         QDir(folder).entryList(QStringList{QStringLiteral("Kestrova-*.abs")}, QDir::Files))
        if (const QString file = QDir(folder).filePath(name);
            backupName().match(name).hasMatch() && plainfile::isPlain(file) && isWholeStore(file))
            copies << dated(file);
    std::sort(copies.begin(), copies.end(), newerFirst);
    QStringList out;
    for (const Dated& d : copies)
        out << d.path;
    return out;
}

namespace {

// The copy's name: its time, numbered when a copy of the same second is there.
QString freeName(const QString& folder, const QDateTime& when)
{
    const QString stem = QStringLiteral("Kestrova-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(folder).filePath(stem + QStringLiteral(".abs"));
    // A dangling link or a folder takes a name too: the copy is never renamed over one.
    for (int n = 2; plainfile::kindOf(target) != plainfile::Kind::Missing; ++n)
        target = QDir(folder).filePath(QStringLiteral("%1-%2.abs").arg(stem).arg(n));
    return target;
}

// Only whole copies count (`earlier`, looked at before the new one got its name), the one just made
// always stays, and the others go oldest first.
void rotate(QStringList earlier, const QString& made, int keep)
{
    earlier.removeAll(made);
    for (qsizetype i = qMax(0, keep - 1); i < earlier.size(); ++i)
        QFile::remove(earlier.at(i));
}

} // namespace

QString makeBackup(const QDateTime& when, int keep, const KeepGoing& keepGoing)
{
    const QString folder = QFileInfo(store::path()).absolutePath();
    removeLeftovers(folder);
    const QString target = freeName(folder, when);

    // The copies already there are looked at while the new one is made and checked; none goes
    // before the new one is whole under its name.
    std::future<QStringList> earlier = std::async(std::launch::async, backupsIn, folder);
    try {
        wholefile::write(
            target,
            [&](const QString& temporary) {
                copyStore(store::sqliteHandle(store::db()), temporary, keepGoing);
            },
            [](const QString& temporary) { checkCopyWhileSyncing(temporary, onProgramsConnection); });
    } catch (const Stopped&) {
        throw;
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("نسخه پشتیبان ساخته نشد؛ کار متوقف شد و فایل اطلاعات دست نخورد.\n%1")
                           .arg(e.text()));
    }
    rotate(earlier.get(), target, keep);
    return target;
}

struct Pending::Work {
    QString storePath;
    QString folder;
    QString provisional; // the name its temporary file is made after: the time the copy began
    std::atomic<bool> stop{false};
    // Set on the copying thread, read once `done` is ready.
    std::unique_ptr<store::SqliteFile> source;
    qint64 version = 0;
    QString temporary;
    qint64 checkedSize = -1; // the temporary file as it was when checked
    QDateTime checkedWritten;
    QStringList earlier;
    std::future<void> done;

    void run()
    {
        source = std::make_unique<store::SqliteFile>(storePath, store::SqliteFile::ReadOnly);
        // Read before the first page is copied: any commit by another connection from here on
        // changes it, and the copy is then not taken as the store's.
        version = source->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        removeLeftovers(folder);
        std::future<QStringList> before = std::async(std::launch::async, backupsIn, folder);
        const StoreColumn here = [this](const QString& statement) { return source->column(statement); };
        temporary = wholefile::prepare(
            provisional,
            [&](const QString& file) { copyStore(source->handle(), file, [this] { return !stop.load(); }); },
            [&](const QString& file) { checkCopyWhileSyncing(file, here, &stop); });
        checkedSize = QFileInfo(temporary).size();
        checkedWritten = writtenAt(temporary);
        earlier = before.get();
    }

    // Stops the copy, waits for its thread and removes what it wrote.
    void discard()
    {
        stop = true;
        if (done.valid())
            done.wait();
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        temporary.clear();
    }
};

Pending::Pending(bool wanted)
{
    if (!wanted)
        return;
    m_work = std::make_unique<Work>();
    m_work->storePath = store::path();
    m_work->folder = QFileInfo(m_work->storePath).absolutePath();
    // The copy itself is named at finish().
    m_work->provisional = freeName(m_work->folder, QDateTime::currentDateTime());
    Work* w = m_work.get();
    m_work->done = std::async(std::launch::async, [w] { w->run(); });
}

Pending::~Pending()
{
    if (m_work)
        m_work->discard();
}

bool Pending::ready() const
{
    return !m_work || m_work->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QString Pending::finish(const QDateTime& when, int keep, const KeepGoing& keepGoing)
{
    if (!m_work)
        return {};
    const std::unique_ptr<Work> w = std::move(m_work);
    while (w->done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (keepGoing && !keepGoing()) {
            w->discard();
            throw Stopped(QStringLiteral("ساخت نسخه پشتیبان متوقف شد."));
        }
    bool unchanged = false;
    try {
        w->done.get();
        // Nothing is being written on the program's connection, and no connection has committed
        // to the store since the copy began: the copy is the store as it is now. The copy itself
        // lies as it was checked (the merge may have waited long for the user's choices).
        const QFileInfo now(w->temporary);
        unchanged = store::path() == w->storePath && store::isOpen() &&
                    sqlite3_get_autocommit(store::sqliteHandle(store::db())) &&
                    w->source->scalar(QStringLiteral("PRAGMA data_version")).toLongLong() == w->version &&
                    now.exists() && now.size() == w->checkedSize &&
                    writtenAt(w->temporary) == w->checkedWritten;
    } catch (const std::exception&) {
        // The copy failed: the backup is made afresh below, and says why when it fails again.
    }
    if (unchanged) {
        const QString target = freeName(w->folder, when);
        try {
            wholefile::finish(w->temporary, target);
            w->temporary.clear();
            rotate(w->earlier, target, keep);
            return target;
        } catch (const AppError&) {
            w->temporary.clear(); // removed by finish()
        }
    }
    w->discard();
    w->source.reset();
    return makeBackup(when, keep, keepGoing);
}

} // namespace backup
