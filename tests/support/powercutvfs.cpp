/*
 * Wraps SQLite's default VFS. xOpen hands out a File around the real one, and its writes and
 * truncations are logged as Ops over the last synced content before they go on to the real file.
 * xSync, and the fsync and fdatasync defined here, drop that log once the real sync succeeds;
 * writes and syncs also pass countEvent(), which sets g_dead at the chosen one. reboot() then
 * rebuilds the files from their synced content and a seeded choice of the logged Ops. The state is
 * global, so one run goes at a time: install(), arm(), the work, closing the connections,
 * reboot().
 */
#include "support/powercutvfs.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// For a write, data goes at offset; for a truncation, offset is the new size and data stays empty.
struct Op {
    bool truncate = false;
    sqlite3_int64 offset = 0;
    std::string data;
};

// A file's writes since its last sync, over the content that sync made lasting.
struct Pending {
    // Taken at the first change after a sync; finds the file again after a rename and matches it
    // to a bare descriptor.
    ino_t inode = 0;
    bool held = false; // durable holds the synced content
    std::string durable;
    std::vector<Op> ops;
};

struct Removal {
    std::string path;
    std::string content;
};

// Recursive because xSync and xDelete hold it while the real VFS may call fsync, which comes back
// through outsideSync() on the same thread.
std::recursive_mutex g_mutex;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
std::map<std::string, Pending> g_files;
std::vector<Removal> g_removals;
bool g_counting = false;
bool g_dead = false;
int g_cutAt = 0;
int g_events = 0;
int g_syncs = 0;
int g_skipSync = 0;
unsigned g_seed = 0;
// Set around the real xSync, so that the fsync it makes is not counted as a second event.
thread_local bool t_inSync = false;

std::string readWhole(const std::string& path)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return out;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

// Goes straight to the system calls, so neither g_dead nor the event count touches it. The loop is
// there because write() may take fewer bytes than asked.
void writeWhole(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    for (size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
}

ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Where a file of that inode now is in the folder of `path` (a rename outside SQLite); empty when
// nowhere.
std::string renamedTo(const std::string& path, ino_t inode)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string candidate = folder + '/' + e->d_name;
            if (inodeOf(candidate) == inode) {
                found = candidate;
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}

// True when the power goes at this event.
bool countEvent()
{
    if (!g_counting || g_dead)
        return g_dead;
    ++g_events;
    if (g_cutAt > 0 && g_events == g_cutAt)
        g_dead = true;
    return g_dead;
}

void madeLasting(Pending& p)
{
    p.held = false;
    p.durable.clear();
    p.ops.clear();
}

void folderSynced()
{
    g_removals.clear();
}

// SQLite allocates this as raw memory of szOsFile bytes and knows it as a sqlite3_file: base must
// stay first for the cast in self(), and path is built and destroyed by hand.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string path;
};

File* self(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

int xClose(sqlite3_file* f)
{
    const int rc = self(f)->real->pMethods ? self(f)->real->pMethods->xClose(self(f)->real) : SQLITE_OK;
    sqlite3_free(self(f)->real);
    self(f)->path.~basic_string();
    return rc;
}

int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    if (g_dead)
        return SQLITE_IOERR_READ;
    return self(f)->real->pMethods->xRead(self(f)->real, buf, amount, offset);
}

// Must be called before the change reaches the real file: the first call after a sync reads the
// file's present content as the lasting one, and later calls leave that alone until the next sync.
Pending& pendingOf(File* file)
{
    Pending& p = g_files[file->path];
    if (!p.held) {
        p.held = true;
        p.durable = readWhole(file->path);
        p.inode = inodeOf(file->path);
    }
    return p;
}

int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    std::lock_guard lock(g_mutex);
    if (g_dead)
        return SQLITE_IOERR_WRITE;
    Pending& p = pendingOf(self(f));
    p.ops.push_back(Op{false, offset, std::string(static_cast<const char*>(buf), size_t(amount))});
    // The write the power cut falls on may still reach the disk, whole or in part.
    if (countEvent())
        return SQLITE_IOERR_WRITE;
    return self(f)->real->pMethods->xWrite(self(f)->real, buf, amount, offset);
}

// Logged like a write but not counted as an event, so the cut never falls on the truncation
// itself.
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    std::lock_guard lock(g_mutex);
    if (g_dead)
        return SQLITE_IOERR_TRUNCATE;
    pendingOf(self(f)).ops.push_back(Op{true, size, {}});
    return self(f)->real->pMethods->xTruncate(self(f)->real, size);
}

int xSync(sqlite3_file* f, int flags)
{
    std::lock_guard lock(g_mutex);
    if (g_dead || countEvent())
        return SQLITE_IOERR_FSYNC;
    // The skipped sync reports success but keeps the log, so a later cut can still lose those
    // writes. Only syncs that come through xSync raise g_syncs.
    if (g_counting && ++g_syncs == g_skipSync)
        return SQLITE_OK;
    t_inSync = true;
    const int rc = self(f)->real->pMethods->xSync(self(f)->real, flags);
    t_inSync = false;
    if (rc == SQLITE_OK)
        madeLasting(g_files[self(f)->path]);
    return rc;
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    if (g_dead)
        return SQLITE_IOERR_FSTAT;
    return self(f)->real->pMethods->xFileSize(self(f)->real, size);
}

int xLock(sqlite3_file* f, int level)
{
    if (g_dead)
        return SQLITE_IOERR_LOCK;
    return self(f)->real->pMethods->xLock(self(f)->real, level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return self(f)->real->pMethods->xUnlock(self(f)->real, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return self(f)->real->pMethods->xCheckReservedLock(self(f)->real, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return self(f)->real->pMethods->xFileControl(self(f)->real, op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return self(f)->real->pMethods->xSectorSize(self(f)->real);
}
// SQLite leaves out journal syncs on a device that claims sequential writes; with that bit cleared
// it makes them, and each is a point where the cut can fall.
int xDeviceCharacteristics(sqlite3_file* f)
{
    // No promise of atomic or ordered writes: the cut may tear anything.
    return self(f)->real->pMethods->xDeviceCharacteristics(self(f)->real) &
           ~(SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_SEQUENTIAL |
             SQLITE_IOCAP_POWERSAFE_OVERWRITE | SQLITE_IOCAP_BATCH_ATOMIC);
}

const sqlite3_io_methods g_methods = {
    1,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    nullptr, // version 1: no shared memory, so no WAL; the store keeps a rollback journal
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = self(f);
    // With pMethods null SQLite does not call xClose after a failed open; path is not built yet at
    // that point, so xClose must not destroy it.
    file->base.pMethods = nullptr;
    if (g_dead)
        return SQLITE_CANTOPEN;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    std::memset(file->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        return rc;
    }
    new (&file->path) std::string(name ? name : "");
    std::lock_guard lock(g_mutex);
    // A file made anew where a removal has not lasted yet: after a cut the old one is back.
    for (auto it = g_removals.begin(); it != g_removals.end(); ++it)
        if (it->path == file->path) {
            Pending& p = g_files[file->path];
            p.held = true;
            p.durable = it->content;
            p.ops.clear();
            g_removals.erase(it);
            break;
        }
    file->base.pMethods = &g_methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    std::lock_guard lock(g_mutex);
    if (g_dead)
        return SQLITE_IOERR_DELETE;
    const std::string path(name);
    auto it = g_files.find(path);
    // Read before the file goes. With unsynced writes pending, the content kept is that of the
    // last sync, not what the file held when it was removed.
    const std::string lasting = it != g_files.end() && it->second.held ? it->second.durable : readWhole(path);
    if (it != g_files.end())
        g_files.erase(it);
    const int rc = g_real->xDelete(g_real, name, syncDir);
    if (rc == SQLITE_OK && !syncDir)
        g_removals.push_back(Removal{path, lasting});
    return rc;
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    if (g_dead)
        return SQLITE_IOERR_ACCESS;
    return g_real->xAccess(g_real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}
void xDlError(sqlite3_vfs*, int n, char* out)
{
    g_real->xDlError(g_real, n, out);
}
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void)
{
    return g_real->xDlSym(g_real, h, sym);
}
void xDlClose(sqlite3_vfs*, void* h)
{
    g_real->xDlClose(g_real, h);
}
int xRandomness(sqlite3_vfs*, int n, char* out)
{
    return g_real->xRandomness(g_real, n, out);
}
int xSleep(sqlite3_vfs*, int us)
{
    return g_real->xSleep(g_real, us);
}
int xCurrentTime(sqlite3_vfs*, double* t)
{
    return g_real->xCurrentTime(g_real, t);
}
int xGetLastError(sqlite3_vfs*, int n, char* out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t)
{
    return g_real->xCurrentTimeInt64(g_real, t);
}

// A sync outside SQLite (a backup's file, a folder after a rename).
void syncedOutside(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    std::lock_guard lock(g_mutex);
    if (S_ISDIR(st.st_mode)) {
        folderSynced();
        return;
    }
    for (auto& [path, p] : g_files)
        if (p.held && p.inode == st.st_ino)
            madeLasting(p);
}

using SyncFn = int (*)(int);

int outsideSync(const char* name, int fd)
{
    // RTLD_NEXT finds the library's own function behind the one defined here; calling fsync by
    // name would come back to this code without end.
    static SyncFn fsyncReal = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    static SyncFn fdatasyncReal = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fdatasync"));
    const bool full = std::strcmp(name, "fsync") == 0;
    if (!t_inSync) {
        std::lock_guard lock(g_mutex);
        if (g_dead || countEvent()) {
            errno = EIO;
            return -1;
        }
    }
    const int rc = full ? fsyncReal(fd) : fdatasyncReal(fd);
    if (rc == 0)
        syncedOutside(fd);
    return rc;
}

} // namespace

extern "C" int fsync(int fd)
{
    return outsideSync("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return outsideSync("fdatasync", fd);
}

namespace powercut {

void install()
{
    // After the first call the default VFS is g_vfs itself, so running this again would make it
    // forward to itself endlessly.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    // Version 2 ends the table at xCurrentTimeInt64, so SQLite does not look at the system call
    // members copied along from the real VFS.
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(File));
    g_vfs.zName = "powercut";
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 1);
}

// Forgets earlier unsynced writes and removals, so whatever the files hold now counts as lasting.
// g_skipSync is left alone: a skipSync() holds until it is set again.
void arm(int cutAt, unsigned seed)
{
    std::lock_guard lock(g_mutex);
    g_cutAt = cutAt;
    g_seed = seed;
    g_events = 0;
    g_syncs = 0;
    g_dead = false;
    g_counting = true;
    g_files.clear();
    g_removals.clear();
}

int events()
{
    std::lock_guard lock(g_mutex);
    return g_events;
}

bool happened()
{
    std::lock_guard lock(g_mutex);
    return g_dead;
}

void skipSync(int n)
{
    g_skipSync = n;
}

void reboot()
{
    std::lock_guard lock(g_mutex);
    if (g_dead) {
        // The same seed gives the same picks as long as the same operations come in the same
        // order: files are walked sorted by path, and each operation draws one number, a torn
        // write a second.
        std::mt19937 pick(g_seed);
        for (auto& [path, p] : g_files) {
            if (!p.held || p.ops.empty())
                continue;
            // A file renamed since (outside SQLite) keeps its unsynced writes' fate under its new name:
            // the rename is taken to have lasted, the harder case for whoever trusts that name.
            std::string target = path;
            if (inodeOf(path) != p.inode) {
                target = renamedTo(path, p.inode);
                if (target.empty())
                    continue;
            }
            std::string content = p.durable;
            for (const Op& op : p.ops) {
                const unsigned fate = pick() % 4; // 0: lost, 1 and 2: whole, 3: torn at a sector
                if (fate == 0)
                    continue;
                if (op.truncate) {
                    content.resize(size_t(op.offset));
                    continue;
                }
                size_t length = op.data.size();
                // A torn write keeps whole sectors from its start and is never complete: of 4096
                // bytes, pick() % 8 leaves 0 to 7 sectors, at most 3584 bytes; of 1000 bytes,
                // pick() % 1 leaves none. Writes of up to 512 bytes stay whole.
                if (fate == 3 && length > 512)
                    length = 512 * (pick() % (length / 512));
                // Where an earlier write that made the file longer was lost, the gap before this
                // one fills with zero bytes.
                if (content.size() < size_t(op.offset) + length)
                    content.resize(size_t(op.offset) + length);
                content.replace(size_t(op.offset), length, op.data, 0, length);
            }
            writeWhole(target, content);
        }
        // inodeOf() gives 0 for a missing file: a removal is undone only where the path is still
        // vacant.
        for (const Removal& r : g_removals)
            if (inodeOf(r.path) == 0)
                writeWhole(r.path, r.content);
    }
    g_files.clear();
    g_removals.clear();
    g_counting = false;
    g_dead = false;
    g_cutAt = 0;
}

} // namespace powercut
