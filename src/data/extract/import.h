#pragma once

#include "data/extract/source.h"

#include <QStringList>

// Turns a source result into a local table of the store.
namespace extract {

// Told of the copy as it goes; copied() returning false stops it.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void beginTable(int step, const QString& table) { (void)step, (void)table; }
    virtual bool copied(qint64 rows) { return (void)rows, true; }
};

// The local type a source column becomes.
QString localType(const ColumnDesc& column);

// Drops the table when it exists, creates it with the result's columns in order, and copies every
// row with one prepared insert. Lines go to the log; a failure (including a stop asked for through
// progress) throws AppError with the engine's text or the reason. Runs inside the caller's
// transaction, so nothing of a failed import stays once it rolls back.
qint64 importTable(const QString& table, Result& result, Progress* progress, QStringList& log);

// The text shown when the user stops a copy.
QString abortedText();

} // namespace extract
