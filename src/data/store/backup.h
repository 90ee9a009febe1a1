#pragma once

#include "data/common/stop.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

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

// A backup begun ahead of the work it guards, so that its copy and check overlap what comes before
// that work (the merge's reading of a teacher's file). The copy is made and checked as makeBackup()
// makes it, under a temporary name, on a thread of its own with its own read-only connection to the
// store; the program's connection is not touched there. Made on the thread that owns the store.
class Pending {
public:
    // wanted false (a store without entries, see storeHoldsEntries()) starts nothing.
    explicit Pending(bool wanted);
    // Unless finish() named it, the copy is stopped and its temporary file removed: nothing is
    // rotated and no file is left under a backup's name.
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // True once the copy is made and checked, or has failed (finish() then does not wait for it).
    bool ready() const;

    // Waits for the copy, asking keepGoing meanwhile (false stops it with Stopped, no copy left),
    // then gives it its name and rotates as makeBackup(when, keep) does, but only when no connection
    // has written the store since the copy began and the copy's file is as it was checked; otherwise,
    // or when the copy failed, the backup is made afresh by makeBackup(). Returns the copy's path;
    // empty when nothing was wanted.
    QString finish(const QDateTime& when = QDateTime::currentDateTime(), int keep = 10,
                   const KeepGoing& keepGoing = {});

private:
    struct Work;
    std::unique_ptr<Work> m_work;
};

// The whole backup copies in a folder, newest first by the time each was written.
QStringList backupsIn(const QString& folder);

// Whether a file opens as a whole store (without writing it, whatever lies beside it).
bool isWholeStore(const QString& file);

} // namespace backup
