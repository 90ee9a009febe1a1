#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QSqlDatabase;

// Whether the store's file is whole, and what is done when it is not. A damaged index makes SQLite
// find fewer rows than the tables hold, so a run would show a smaller school as if all were well;
// the check runs before anything relies on the file.
namespace integrity {

enum class Fault {
    None,
    Indexes, // only index entries out of step with their tables: rebuilt from the tables
    Tables,  // the tables themselves: nothing more is read or written
    Unknown, // the check could not run (the file held by another program): nothing found
};

struct Finding {
    Fault fault = Fault::None;
    QStringList lines; // the engine's own report, or its error
};

// PRAGMA integrity_check on the connection: quick_check does not compare indexes with their tables,
// which is the fault a torn write leaves most often.
Finding check(QSqlDatabase& database);
// The same on a read-only connection of its own to the store, for another thread.
Finding checkStore();

// How the store stands once a finding has been acted on.
struct Settled {
    Fault fault = Fault::None; // what remains: None after a repair
    QString copy;              // the file as it was before a repair, beside the store
    QString text;              // what the user is told; empty when nothing was wrong
};

// On the store's thread. An index fault on a writable store: the file is copied beside itself as it
// is, REINDEX rebuilds the indexes from the tables, and the store is checked again. Anything else,
// or a repair that does not hold, leaves the store damaged(): read-only, with the newest whole
// backup named.
Settled settle(const Finding& found);

// Whether the last settled finding left the store damaged; cleared when the store's path changes.
bool damaged();
void setDamaged(bool damaged);

// Before work that reads the whole school or copies the store: checks now and settles what it
// finds. Returns the text to show of a repair; throws AppError when the store is damaged.
std::optional<QString> requireWhole();

// The rows a select would give counted with every table read whole, none through an index: a
// short index cannot hide rows from it. For the rare case of a run that read nothing.
QString countWithoutIndexes(const QString& select);
// What the user is told when `what` has rows in the store's tables but none were read.
QString unreadRowsText(const QString& what);

// The name the copy of a damaged file takes beside the store (never a backup's name).
QString damagedCopyName(const QString& storeFile);

} // namespace integrity
