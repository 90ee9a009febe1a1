#pragma once

#include <QCollator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <optional>

struct sqlite3;
class QSqlError;
class QSqlQueryModel;

// The local store "Kestrova.abs": one SQLite connection registered as "Kestrova", which every
// window reaches by name. Everything here throws AppError with the engine's own text.
namespace store {

inline constexpr const char* DatabaseName = "Kestrova";
inline constexpr const char* FileName = "Kestrova.abs";

// The executable's folder plus the file name; tests point it elsewhere.
QString path();
void setPath(const QString& path);

// The start-up routine: close, create the file when missing, open, create the missing start-up
// tables with their seeds. Returns the text to show when something failed, nothing when all went
// well; start-up goes on either way.
std::optional<QString> openOrCreate();

QSqlDatabase db();
bool isOpen();
void close();

// A store that another running copy holds is opened read-only: the engine itself refuses every
// write, whatever command would try one. Takes effect at the next opening; setPath() clears it.
void setReadOnly(bool readOnly);
bool readOnly();

// Connects first when the connection is closed.
bool tableExists(const QString& name);

void exec(const QString& statement);
QSqlQuery query(const QString& statement); // executed; positioned before the first row
void openModel(QSqlQueryModel* model, const QString& statement);

// One value of the first row of a query, or a null variant when there is no row.
QVariant scalar(const QString& statement);

// Every statement between construction and commit() is one unit: the destructor rolls back
// what was not committed. An immediate transaction takes the write lock at once, so that what it
// reads cannot change before it writes.
class Transaction {
public:
    explicit Transaction(bool immediate = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool m_done = false;
};

// The engine's text, preceded by a plain Persian explanation for the failures a user can act on
// (file locked by another program, read-only, damaged, full disk, table missing).
QString errorText(const QSqlError& error);
// The same for the engine's text as SQLite's own interface gives it (bulk import, online backup).
QString errorText(const QString& engineText);

// What every way into the store says of a zero-length file, which it refuses.
QString emptyFileText();

// The SQLite connection under a Qt connection, for what QtSql does not offer (collations, online
// backup, bulk inserts); AppError when the store is not open through SQLite.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// A connection of its own to the store's file, for work on another thread: made, used and dropped
// on that thread. It carries the Persian collation like the main connection. Read-only unless
// asked: a writing one is for work that writes while the program's connection waits, idle.
class Reader {
public:
    enum class Access { ReadOnly, ReadWrite };
    explicit Reader(Access access = Access::ReadOnly);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    QSqlDatabase db() const;
    QSqlQuery query(const QString& statement) const; // executed; positioned before the first row

    // While it lives, db() and everything built on it use this reader on the thread that made it:
    // the store's own functions then run on a worker thread unchanged.
    class OnThisThread {
    public:
        explicit OnThisThread(const Reader& reader);
        ~OnThisThread();
        OnThisThread(const OnThisThread&) = delete;
        OnThisThread& operator=(const OnThisThread&) = delete;

    private:
        const Reader* m_before;
    };

    // Every statement of this reader is cut short once stop is set (its failure is then thrown).
    void interruptWhen(const std::atomic<bool>& stop) const;

private:
    QString m_name;
};

// The comparison behind the collation PERSIAN, for ordering in memory as the statements order.
QCollator persianCollator();

// Registers the Persian collation "PERSIAN" on a connection (QCollator, fa_IR), for
// ORDER BY terms: binary order puts پ چ ژ گ after ی.
void registerPersianCollation(QSqlDatabase& database);

} // namespace store
