#pragma once

#include "data/common/stop.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

// Putting one of the backups beside the store in its place, the store as it is now backed up first.
namespace restore {

struct Backup {
    QString path;
    QDateTime written; // when the copy was made (the time in its name)
    qint64 pupils = 0;
    qint64 rowsWithLevel = 0; // score rows with a level ticked
    bool whole = false;       // opened and checked page by page
    QString fault;            // why it is not whole
};

// The backups beside the store, newest first, each checked whole and counted. A stop (optional)
// that turns true cuts the checks short: Stopped.
QList<Backup> listBackups(const std::atomic<bool>* stop = nullptr);

struct Restored {
    QString from;    // the backup put in place
    QString savedAs; // the copy of the store as it was before
    QString text() const;
};

// Checks the backup whole again, backs the store up as it is (a copy of its file as it is when a
// backup cannot be made of it, as of a damaged store), writes the backup's pages into the store
// through SQLite's journal (all of it or nothing, even on a power cut) and reopens the store.
// Throws AppError when the backup is not whole or the store cannot be backed up or written; the
// store is then as it was.
//
// The long pieces (the checks, the copies, the writing) run through `aside`: here when it is
// empty; the windows run them off their thread. Each is told whether it reads the store through
// store::db(), and is given what to ask whether to go on; only the pieces before the store is
// written are ever stopped (Stopped: the store as it was, no copy left).
using Aside = std::function<void(bool readsStore, const std::function<void(const KeepGoing&)>& work)>;
Restored restoreFrom(const QString& backupPath, const QDateTime& when = QDateTime::currentDateTime(),
                     const Aside& aside = {});

} // namespace restore
