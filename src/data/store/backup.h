#pragma once

#include "data/common/stop.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of the store made before work that would discard what teachers entered.
namespace backup {

// True when the score table holds a level or a sentence, or the catalogue holds a sentence; also
// when the tables are not whole enough to tell (a copy costs little, a lost term a great deal).
bool storeHoldsEntries();

// Copies the open store beside itself as Kestrova-YYYYMMDD-HHMMSS.abs with SQLite's online backup:
// under a temporary name, checked (integrity, every table with as many rows as the store's), synced,
// then renamed, so that a file under a backup's name is always a whole store. Leftovers of copies
// killed half-way are removed first. Keeps the `keep` newest whole copies, by the time each was
// written, and never the copy just made among those removed. Returns the copy's path.
// keepGoing (optional) is asked between pieces of the copy; false stops it with Stopped.
QString makeBackup(const QDateTime& when = QDateTime::currentDateTime(), int keep = 10,
                   const KeepGoing& keepGoing = {});

// The whole backup copies in a folder, newest first by the time each was written.
QStringList backupsIn(const QString& folder);

// Whether a file opens as a whole store (without writing it, whatever lies beside it).
bool isWholeStore(const QString& file);

} // namespace backup
