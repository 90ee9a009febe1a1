#pragma once

#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// A store file opened by itself through SQLite's C API, beside the program's own connection:
// backups being checked, a teacher's copy being read. Names reach SQLite as UTF-8.
namespace store {

// "file:" URI of a path, with the characters a URI reserves escaped, followed by query (without "?").
QByteArray sqliteUri(const QString& path, const QString& query);

class SqliteFile {
public:
    enum Mode {
        ReadOnly,  // never writes the file; a hot journal beside it stops the opening
        Immutable, // never writes nor locks it and ignores a journal beside it
        ReadWrite,
    };
    // Throws AppError naming the file when it does not open.
    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }
    // A statement running while stop turns true is interrupted (it fails as "interrupted"); stop
    // must outlive the file's use.
    void interruptWhen(const std::atomic<bool>& stop);
    // Runs statements; throws AppError with the engine's text.
    void exec(const QString& statements);
    // The first column of the first row, null when there is none.
    QVariant scalar(const QString& statement);
    // The first column of every row.
    QVariantList column(const QString& statement);
    // The engine's last result code and text.
    int errorCode() const;
    QString errorText() const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A statement stepped through SQLite's own interface, on any connection: each value read as SQLite
// holds it, with no QVariant between. A failure is thrown as AppError with the store's explanation;
// onFailure, when given, is told the engine's text first and may throw its own.
class SqliteStatement {
public:
    using Failure = std::function<void(const QString& engineText)>;
    SqliteStatement(sqlite3* db, const QString& text, Failure onFailure = {});
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int i, qint64 value);
    void bind(int i, const QString& value);
    // The next row; a reading cut short (a stop, a fault) is not taken for the end of the rows.
    bool next();
    // Runs a statement that gives no rows, ready to run again.
    void run();
    // Ready to be bound and read again from its first row.
    void reset();

    int type(int i) const;
    qint64 integer(int i) const;
    QString text(int i) const;
    // The text's bytes where SQLite holds them, valid until the next step: for counting without copies.
    QByteArray utf8(int i) const;
    // The value as Qt's SQLite driver gives it, for what reads QVariants.
    QVariant value(int i) const;
    // A stored boolean read as sql::isTrue reads it.
    bool ticked(int i) const;

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    Failure m_onFailure;
};

} // namespace store
