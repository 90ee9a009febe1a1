#include "data/store/localdb.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/store/integrity.h"
#include "data/store/schema.h"
#include "data/store/storelock.h"

#include <QAtomicInt>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQueryModel>
#include <sqlite3.h>

namespace store {

namespace {

QString g_path;
bool g_readOnly = false;

QString engineText(const QSqlError& e)
{
    return errorText(e);
}

QSqlDatabase connection()
{
    const QString name = QString::fromLatin1(DatabaseName);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

int persianCompare(void* arg, int lenA, const void* a, int lenB, const void* b)
{
    auto* collator = static_cast<QCollator*>(arg);
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return collator->compare(sa, sb);
}

void destroyCollator(void* arg)
{
    delete static_cast<QCollator*>(arg);
}

void applyPragmas(QSqlDatabase& d)
{
    QSqlQuery q(d);
    // A rollback journal keeps the store one file that can be copied to a teacher as it is. EXTRA
    // syncs the folder once the journal is removed: until then a power cut can bring the journal
    // back, and with it the rollback of a commit already reported done.
    for (const char* p : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA"})
        if (!q.exec(QString::fromLatin1(p)))
            throw AppError(engineText(q.lastError()));
}

// A zero-length file is what a crash during a copy leaves. SQLite would take it for an empty
// database and write into it, so every way into the store refuses it like a damaged file.
void refuseEmptyFile(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists() && info.size() == 0)
        throw AppError(emptyFileText());
}

void openConnection()
{
    QSqlDatabase d = connection();
    if (d.isOpen())
        return;
    refuseEmptyFile(path());
    if (const QString fault = besideFileFault(path()); !fault.isEmpty())
        throw AppError(fault);
    d.setDatabaseName(path());
    // Another program reading the file (a copy, a backup tool) holds it only briefly.
    d.setConnectOptions(g_readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY")
                                   : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!d.open())
        throw AppError(engineText(d.lastError()));
    registerPersianCollation(d);
}

// Creates the empty file with the page size fixed before anything is written.
void createFile(const QString& file)
{
    const QString tmpName = QStringLiteral("KestrovaCreate");
    QString error;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), tmpName);
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("PRAGMA page_size=4096")) || !q.exec(QStringLiteral("VACUUM")))
                error = engineText(q.lastError());
        } else {
            error = engineText(d.lastError());
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(tmpName);
    if (!error.isEmpty())
        throw AppError(error);
}

void prepareTables()
{
    openConnection();
    QSqlDatabase d = connection();
    // SQLite reads a file lazily; touch the header now so that a file that is not a database
    // fails here, before anything could be written to it.
    QSqlQuery probe(d);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
        throw AppError(engineText(probe.lastError()));
    probe.finish();
    // The copy that holds the store has set it up; this one only reads it.
    if (g_readOnly)
        return;
    applyPragmas(d);
    // Each table is created together with its seed rows: a crash in between must not leave a
    // table that exists, and so is never seeded again, but lacks rows.
    if (!tableExists(QStringLiteral("TosifiScore2")))
        exec(schema::createStatement(QStringLiteral("TosifiScore2")));
    if (!tableExists(QStringLiteral("schoolmanager"))) {
        Transaction tx;
        exec(schema::createStatement(QStringLiteral("schoolmanager")));
        exec(schema::schoolmanagerSeed());
        tx.commit();
    }
    if (!tableExists(QStringLiteral("courseradif"))) {
        Transaction tx;
        exec(schema::createStatement(QStringLiteral("courseradif")));
        for (const QString& insert : schema::courseradifSeed())
            exec(insert);
        tx.commit();
    }
}

} // namespace

QString errorText(const QSqlError& e)
{
    return errorText(e.text());
}

QString errorText(const QString& engineText)
{
    const QString t = engineText.trimmed();
    if (t.isEmpty())
        return QStringLiteral("خطای پایگاه داده");
    struct Hint {
        const char* engine;
        const char* persian;
    };
    static const Hint hints[] = {
        {"database is locked",
         "فایل اطلاعات در دست برنامه دیگری است؛ آن برنامه را ببندید و دوباره تلاش کنید."},
        {"readonly database", "فایل اطلاعات فقط خواندنی است و تغییرات در آن ذخیره نمی شود."},
        {"file is not a database", "فایل اطلاعات آسیب دیده است یا فایل اطلاعات این برنامه نیست."},
        {"malformed", "فایل اطلاعات آسیب دیده است."},
        {"disk is full", "فضای دیسک پر است و اطلاعات ذخیره نشد."},
        {"disk I/O error", "خواندن یا نوشتن فایل اطلاعات با خطا روبرو شد."},
        {"unable to open database", "فایل اطلاعات باز نشد."},
        {"no such table", "بخشی از اطلاعات در فایل نیست؛ شاید استخراج اطلاعات هنوز انجام نشده است."},
        {"no such column", "ساختار فایل اطلاعات با این نسخه برنامه سازگار نیست."},
    };
    for (const Hint& h : hints)
        if (t.contains(QLatin1String(h.engine), Qt::CaseInsensitive))
            return QString::fromUtf8(h.persian) + QLatin1Char('\n') + t;
    return t;
}

QString emptyFileText()
{
    return QStringLiteral(
               "فایل اطلاعات خالی است (صفر بایت) و باز نمی شود؛ نسخه سالم آن را به جای آن بگذارید، یا آن را پاک کنید تا برنامه در اجرای بعدی فایل تازه ای بسازد.") +
           QStringLiteral("\n%1").arg(persian::isolated(QDir::toNativeSeparators(path())));
}

QString path()
{
    if (g_path.isEmpty())
        return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(FileName));
    return g_path;
}

void setPath(const QString& p)
{
    close();
    releaseStore();
    g_readOnly = false;
    integrity::setDamaged(false);
    g_path = p;
}

void setReadOnly(bool readOnly)
{
    g_readOnly = readOnly;
}

bool readOnly()
{
    return g_readOnly;
}

std::optional<QString> openOrCreate()
{
    close();
    const QString file = path();
    const QFileInfo info(file);
    if (const QString fault = besideFileFault(file); !fault.isEmpty())
        return fault;
    if (!info.exists() && !g_readOnly) {
        try {
            createFile(file);
        } catch (const AppError& e) {
            return e.text();
        }
    }
    // The hold on the store file follows a file made, or put in the old one's place, since the claim.
    if (storeClaimed())
        claimStore();
    try {
        prepareTables();
    } catch (const AppError&) {
        return QStringLiteral("Cannot open \"%1\" database file").arg(QDir::toNativeSeparators(file));
    }
    return std::nullopt;
}

namespace {
thread_local const Reader* t_reader = nullptr;
}

QSqlDatabase db()
{
    if (t_reader)
        return t_reader->db();
    openConnection();
    return connection();
}

bool isOpen()
{
    const QString name = QString::fromLatin1(DatabaseName);
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

void close()
{
    const QString name = QString::fromLatin1(DatabaseName);
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool tableExists(const QString& name)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    // A file that is not a database, or one held by another program, fails already at prepare;
    // running the unprepared statement would only report a parameter count mismatch.
    if (!q.prepare(
            QStringLiteral("select 1 from sqlite_master where type='table' and name = ? collate nocase")))
        throw AppError(engineText(q.lastError()));
    q.addBindValue(name);
    if (!q.exec())
        throw AppError(engineText(q.lastError()));
    return q.next();
}

void exec(const QString& statement)
{
    QSqlQuery q(db());
    if (!q.exec(statement))
        throw AppError(engineText(q.lastError()));
}

QSqlQuery query(const QString& statement)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(statement))
        throw AppError(engineText(q.lastError()));
    return q;
}

void openModel(QSqlQueryModel* model, const QString& statement)
{
    model->setQuery(statement, db());
    if (model->lastError().isValid())
        throw AppError(engineText(model->lastError()));
    while (model->canFetchMore())
        model->fetchMore();
}

QVariant scalar(const QString& statement)
{
    QSqlQuery q = query(statement);
    return q.next() ? q.value(0) : QVariant();
}

Transaction::Transaction(bool immediate)
{
    QSqlDatabase d = db();
    if (immediate) {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw AppError(engineText(q.lastError()));
    } else if (!d.transaction()) {
        throw AppError(engineText(d.lastError()));
    }
}

Transaction::~Transaction()
{
    if (!m_done && isOpen())
        db().rollback();
}

void Transaction::commit()
{
    QSqlDatabase d = db();
    if (!d.commit())
        throw AppError(engineText(d.lastError()));
    m_done = true;
}

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    sqlite3* h = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        h = *static_cast<sqlite3* const*>(handle.data());
    if (!h)
        throw AppError(QStringLiteral("پایگاه داده برنامه باز نیست."));
    return h;
}

Reader::Reader(Access access)
{
    const bool writes = access == Access::ReadWrite && !g_readOnly;
    if (writes)
        refuseEmptyFile(path());
    static QAtomicInt counter;
    m_name = QStringLiteral("KestrovaReader%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    d.setDatabaseName(path());
    d.setConnectOptions(writes ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                               : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    QString failure;
    if (!d.open()) {
        failure = engineText(d.lastError());
    } else if (writes) {
        try {
            applyPragmas(d); // a commit here is as durable as one on the program's connection
        } catch (const AppError& e) {
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw AppError(failure);
    }
    registerPersianCollation(d);
}

Reader::~Reader()
{
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Reader::db() const
{
    return QSqlDatabase::database(m_name, false);
}

Reader::OnThisThread::OnThisThread(const Reader& reader) : m_before(t_reader)
{
    t_reader = &reader;
}

Reader::OnThisThread::~OnThisThread()
{
    t_reader = m_before;
}

void Reader::interruptWhen(const std::atomic<bool>& stop) const
{
    sqlite3_progress_handler(
        sqliteHandle(db()), 10000,
        [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(&stop));
}

QSqlQuery Reader::query(const QString& statement) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(statement))
        throw AppError(engineText(q.lastError()));
    return q;
}

QCollator persianCollator()
{
    QCollator collator{QLocale(QLocale::Persian, QLocale::Iran)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

void registerPersianCollation(QSqlDatabase& database)
{
    sqlite3* h = sqliteHandle(database);
    auto* collator = new QCollator(persianCollator());
    sqlite3_create_collation_v2(h, "PERSIAN", SQLITE_UTF8, collator, persianCompare, destroyCollator);
}

} // namespace store
