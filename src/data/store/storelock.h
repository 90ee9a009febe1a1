#pragma once

#include <QString>

// One running copy of the program per store. The lock is a file beside the store
// ("Kestrova.abs.lock") that the operating system holds for as long as the copy runs: a copy that
// crashed leaves the file behind, but not the hold on it, so the next start takes it over. Beside
// it, "Kestrova.abs.owner" names the computer and user of the copy that holds it.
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
    Unavailable,   // no lock can be made beside the store (read-only folder): nothing is held
};

struct ClaimResult {
    Claim claim = Claim::Unavailable;
    Holder holder; // HeldElsewhere: who holds it, as far as known
};

// Takes the lock of the store at path() for this process; a lock left by a copy that no longer
// runs is taken over. Claiming the store already held is a no-op; another store's lock is released.
ClaimResult claimStore();
void releaseStore();
bool storeClaimed();

QString lockPath();  // the store's path plus ".lock"
QString ownerPath(); // the store's path plus ".owner"

// The Persian message for a start on a store that another copy holds.
QString heldElsewhereText(const Holder& holder);

} // namespace store
