#pragma once

#include <QString>

// A power cut as a disk sees it, for SQLite's files: a VFS, registered as the default, that passes
// every call to the system's own VFS but remembers what was written since each file's last sync.
// At the chosen write or sync the power goes: from then on every call fails, and reboot() leaves
// each file as its last sync left it plus a random part of what came after (whole writes, none, or
// writes torn at a sector), a removal that no folder sync made lasting undone. Syncs made outside
// SQLite (fsync, fdatasync) count as well: they are caught in this process. A file renamed outside
// SQLite (a backup given its name) keeps its unsynced writes' fate under the new name.
namespace powercut {

// Once per process, before the first connection opens.
void install();

// Counts writes and syncs from now; the cut comes at the `cutAt`-th (0: never). `seed` picks what of
// the unsynced writes reaches the disk.
void arm(int cutAt, unsigned seed);
int events();    // writes and syncs counted since arm()
bool happened(); // whether the power went
// With every connection closed: the disk as the cut left it; calls pass through again, uncounted.
void reboot();

// For showing that the tests would see a lost sync: the `n`-th sync from arm() is ignored (0: none).
void skipSync(int n);

} // namespace powercut
