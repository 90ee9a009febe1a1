#pragma once

#include "data/extract/import.h"
#include "data/extract/source.h"

#include <QList>
#include <QString>
#include <QStringList>

// The extraction run: the eleven steps from a connected source into the store.
namespace extract {

struct TableCount {
    QString table;
    qint64 rows = 0;
};

struct RunReport {
    QList<TableCount> tables; // in step order
    QStringList log;
};

// A school code that is empty once blanks and control characters are cut from both ends.
bool blankCode(const QString& schoolCode);

// Runs the eleven statements on the source and replaces the eleven tables, all in one
// transaction: on any failure (a statement, a value, a stop asked for) nothing has changed and
// AppError carries the step, the driver's or engine's text and the log.
RunReport run(Source& source, const QString& sals, const QString& schoolCode, Progress* progress = nullptr);

// What the user is told after a run that reached its end; commandsOpen: the main window already
// offers its other commands (the store held an extraction when the program started).
QString successText(const RunReport& report, bool commandsOpen);

} // namespace extract
