#pragma once

#include <QDateTime>
#include <QString>

// Copies of the store made before work that would discard what teachers entered.
namespace backup {

// True when the score table holds a level or a sentence, or the catalogue holds a sentence.
bool storeHoldsEntries();

// Copies the open store beside itself as Kestrova-YYYYMMDD-HHMMSS.abs with SQLite's online backup
// (consistent even while the connection is in use) and keeps the newest `keep` copies. Returns
// the copy's path.
QString makeBackup(const QDateTime& when = QDateTime::currentDateTime(), int keep = 10);

// The backup copies in a folder, newest first.
QStringList backupsIn(const QString& folder);

} // namespace backup
