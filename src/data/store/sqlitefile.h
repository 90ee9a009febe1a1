#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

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

} // namespace store
