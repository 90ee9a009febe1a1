#pragma once

#include <QString>
#include <functional>

// One running copy of the program per store. Two holds are taken, both the operating system's, so
// a copy that crashed loses them with its process:
// - the lock file beside the store ("Kestrova.abs.lock", beside the file itself when the store is
//   reached through a link), which names the process and computer of its holder; beside it,
//   "Kestrova.abs.owner" adds the user;
// - a byte far beyond the data in the store file itself, so that two names of one file (links,
//   hard links) give one holder.
// A lock file is removed only when it is provably stale: nothing holds it and either its process is
// gone on this computer or the owner file was written for it. Files beside the store are never
// opened through a link, never written in place, and never read when they are not regular files.
namespace store {

// The copy that holds a store, as far as its lock tells.
struct Holder {
    QString host;
    QString user;
    qint64 pid = 0;
};

enum class Claim {
    Ours,          // this copy holds the store (taken now, or held already)
    HeldElsewhere, // a running copy, here or on another computer, holds it
    Leftover,      // a file is in the lock's way and no running copy can be shown to hold the store
    Unavailable,   // no lock can be made beside the store (read-only folder): nothing is held
};

struct ClaimResult {
    Claim claim = Claim::Unavailable;
    Holder holder;           // HeldElsewhere: who holds it; Leftover: the copy the file names
    QString leftover;        // Leftover: the file in the way
    QString leftoverKind;    // Leftover: what that file is, in Persian
    QString leftoverOwner;   // Leftover: the account that owns it
    bool holderGone = false; // Leftover: the copy it names no longer runs on this computer
    QString failure;         // Leftover after a take-over that could not remove the file
};

// Takes the lock of the store at path() for this process; a provably stale lock is taken over.
// Claiming the store already held is a no-op (it takes the hold on the store file once the file
// exists, or again after the file was replaced); another store's lock is released.
ClaimResult claimStore();
// The same; on a Leftover, ask (the question of leftoverText()) decides whether the file in the way
// is removed and the store taken over.
ClaimResult claimStore(const std::function<bool(const QString& question)>& ask);
void releaseStore();
bool storeClaimed();

QString lockPath();  // the store's file (links followed) plus ".lock"
QString ownerPath(); // the store's file (links followed) plus ".owner"

// The Persian message for a start on a store that another copy holds.
QString heldElsewhereText(const Holder& holder);
// The question for a Leftover: names the file and its owner; yes takes the store over, no reads.
QString leftoverText(const ClaimResult& result);
// What a start shows for its claim (empty when nothing is to be said).
QString claimText(const ClaimResult& result);

// A journal, log or shared-memory file beside the store that SQLite would open and that is not a
// regular file of one name (a link, a FIFO, a folder): the Persian text refusing it; empty when
// none is there. Opening the store with such a file beside it could hang or follow the link.
QString besideFileFault(const QString& storeFile);

} // namespace store
