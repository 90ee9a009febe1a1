/*
 * Wraps SQLite's C interface in two owning classes that turn its result codes into AppError.
 * SqliteFile opens and closes a connection of its own and offers whole-statement calls.
 * SqliteStatement owns just the prepared statement and borrows its connection, which must stay
 * open while it is used. Its calls go in order: bind, next() until it gives false, reading columns
 * after each true, then reset() before binding again.
 */
#include "data/store/sqlitefile.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace store {

namespace {

// The type is asked first because reading a value as text may convert it. Null becomes an invalid
// QVariant, and a blob falls into the default case and is read as UTF-8 text.
QVariant valueAt(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

} // namespace

QByteArray sqliteUri(const QString& path, const QString& query)
{
    QString p = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/')); // C:/... becomes file:///C:/...
    // '?', '#' and '%' would end or change the path inside a URI.
    QByteArray out = "file://" + QUrl::toPercentEncoding(p, "/:");
    if (!query.isEmpty())
        out += '?' + query.toUtf8();
    return out;
}

SqliteFile::SqliteFile(const QString& path, Mode mode) : m_path(path)
{
    // Without the URI flag the "file:" name and its parameters could be taken for a plain file
    // name. ReadWrite does not include the create flag, so a missing file is an error and no empty
    // store appears in its place.
    const int flags = SQLITE_OPEN_URI | (mode == ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    const QByteArray uri = sqliteUri(path, mode == Immutable  ? QStringLiteral("mode=ro&immutable=1")
                                           : mode == ReadOnly ? QStringLiteral("mode=ro")
                                                              : QString());
    // SQLite opens lazily: a file that is no database can pass here and fail at the first
    // statement that reads it.
    const int rc = sqlite3_open_v2(uri.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message, so the text is
        // copied before the close. The close is needed here because the destructor does not run
        // when a constructor throws.
        const QString why = store::errorText(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                  : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw AppError(QStringLiteral("فایل «%1» باز نشد: %2")
                           .arg(persian::isolated(QDir::toNativeSeparators(path)),
                                persian::isolated(why, persian::Reading::OwnDirection)));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited for up to two seconds before the call fails as
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    // Nothing in a file from elsewhere runs with the program's trust.
    sqlite3_exec(m_db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
}

// Statements still alive on the handle do not make this fail: SQLite puts off the real close until
// the last one is finalized.
SqliteFile::~SqliteFile()
{
    sqlite3_close_v2(m_db);
}

// Stops at the first statement that fails; those before it stay done unless the text opened a
// transaction.
void SqliteFile::exec(const QString& statements)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, statements.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : errorText();
        // The message is SQLite's memory: it is copied above and must be freed before the throw.
        sqlite3_free(error);
        throw AppError(text);
    }
}

QVariantList SqliteFile::column(const QString& statement)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw AppError(errorText());
    QVariantList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << valueAt(st, 0);
    // Finalized before the check so that the throw leaks nothing; SQLite keeps the step's error on
    // the connection for errorText(). Rows read before a failure are dropped, so a partial list is
    // never returned.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw AppError(errorText());
    return out;
}

QVariant SqliteFile::scalar(const QString& statement)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw AppError(errorText());
    const int rc = sqlite3_step(st);
    // The value is copied out while the row still exists. No row and a stored null both give an
    // invalid QVariant.
    const QVariant v = rc == SQLITE_ROW ? valueAt(st, 0) : QVariant();
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw AppError(errorText());
    return v;
}

int SqliteFile::errorCode() const
{
    return sqlite3_extended_errcode(m_db);
}

QString SqliteFile::errorText() const
{
    return store::errorText(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// SQLite asks the handler about every 10000 steps of its virtual machine, and a non-zero answer
// interrupts the statement. A connection has one such handler, so a second call replaces the first
// flag. The const is cast away just to pass the pointer through void*; the handler only reads it.
void SqliteFile::interruptWhen(const std::atomic<bool>& stop)
{
    sqlite3_progress_handler(
        m_db, 10000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(&stop));
}

SqliteStatement::SqliteStatement(sqlite3* db, const QString& text, Failure onFailure)
    : m_db(db), m_onFailure(std::move(onFailure))
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// Parameters count from 1, while the columns read below count from 0. SQLite refuses to bind on a
// statement in mid-run, so reset() comes first.
void SqliteStatement::bind(int i, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, i, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int i, const QString& value)
{
    // The length is in bytes: five UTF-16 units are 10. SQLITE_TRANSIENT makes SQLite take its own
    // copy, so the caller's string may go at once.
    if (sqlite3_bind_text16(m_stmt, i, value.utf16(), int(value.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

// Stop at the first false: another call would run the statement again from its start.
bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::run()
{
    next();
    // A reset keeps the bound values, so a parameter not bound again is used as it was in the next
    // run.
    sqlite3_reset(m_stmt);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

int SqliteStatement::type(int i) const
{
    return sqlite3_column_type(m_stmt, i);
}

qint64 SqliteStatement::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

QString SqliteStatement::text(int i) const
{
    // The text is fetched before its size because a number is converted by the first call, and the
    // size is that of the converted text. Null gives a null string, stored empty text an empty
    // one.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, i)) : QString();
}

// Reading the same column through value() may convert it to UTF-16 and so also end the life of
// these bytes.
QByteArray SqliteStatement::utf8(int i) const
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return t ? QByteArray::fromRawData(t, sqlite3_column_bytes(m_stmt, i)) : QByteArray();
}

QVariant SqliteStatement::value(int i) const
{
    switch (type(i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(integer(i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        // A null that still carries the string type, unlike the invalid QVariant of SqliteFile's
        // calls.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                          sqlite3_column_bytes(m_stmt, i));
    default:
        // SQLite gives the size in bytes, QString wants units of two bytes: 10 bytes are 5
        // characters.
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_stmt, i)),
                       sqlite3_column_bytes16(m_stmt, i) / qsizetype(sizeof(QChar)));
    }
}

// Null counts as not ticked; numbers are tested by value, and text or a blob goes through
// sql::isTrue as text.
bool SqliteStatement::ticked(int i) const
{
    switch (type(i)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return integer(i) != 0;
    case SQLITE_FLOAT:
        return sql::isTrue(sqlite3_column_double(m_stmt, i));
    default:
        return sql::isTrue(text(i));
    }
}

void SqliteStatement::fail() const
{
    // Copied first, since whatever the handler does on this connection may overwrite the message.
    // A handler that returns without throwing still ends in the AppError below, so fail() never
    // comes back to its caller.
    const QString engine = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (m_onFailure)
        m_onFailure(engine);
    throw AppError(errorText(engine));
}

} // namespace store
