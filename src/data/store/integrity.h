#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// The repair of an index fault: the file copied beside itself as it is, REINDEX rebuilding the
// indexes from the tables, and the store checked again, all on the connection store::db() gives
// (on another thread, a writing one of its own).
struct Repair {
    QString copy;
    Finding again;
    QString failure; // why the copy or the rebuilding failed; empty when both were made
};
Repair repairIndexes();

// On the store's thread. An index fault on a writable store is repaired through `repair`. Anything
// else, or a repair that does not hold, leaves the store damaged(): read-only, with the newest
// whole backup named.
Settled settle(const Finding& found, const std::function<Repair()>& repair = repairIndexes);

// Whether the last settled finding left the store damaged; cleared when the store's path changes.
bool damaged();
void setDamaged(bool damaged);

// The check on the program's connection (or on the thread's own, see store::Reader).
Finding checkOpen();

// Before work that reads the whole school or copies the store: checks now and settles what it
// finds. Returns the text to show of a repair; throws AppError when the store is damaged. The
// check and the repair are made through the functions given (the windows run them off their thread).
std::optional<QString> requireWhole(const std::function<Finding()>& check = checkOpen,
                                    const std::function<Repair()>& repair = repairIndexes);

// The rows a select would give counted with every table read whole, none through an index: a
// short index cannot hide rows from it. For the rare case of a run that read nothing.
QString countWithoutIndexes(const QString& select);
// What the user is told when `what` has rows in the store's tables but none were read.
QString unreadRowsText(const QString& what);

// The name the copy of a damaged file takes beside the store (never a backup's name).
QString damagedCopyName(const QString& storeFile);

} // namespace integrity
