// The counting SQLite file layer of the crash children; see crash_vfs.h.

#include "tests/support/crash_vfs.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace kvz::test {

long CrashVfsOperations = 0;
long CrashVfsKillAt = 0;

namespace {

// Set by InstallCrashVfs before the shim is registered; the functions below forward to it without
// a check.
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps pointers to both tables instead of copying them, so they need static storage.
sqlite3_vfs shimVfs;
sqlite3_io_methods shimMethods;

// Called before the real operation, so the fatal one never happens: with CrashVfsKillAt at 3, two
// operations reach the disk and the third does not. SIGKILL cannot be caught, so no destructor or
// SQLite cleanup runs, as in a real crash.
void Tick()
{
    ++CrashVfsOperations;
    if (CrashVfsKillAt > 0 && CrashVfsOperations >= CrashVfsKillAt)
        std::raise(SIGKILL);
}

// SQLite sees only the base, which must stay the first member so that its pointer can be cast back
// to a ShimFile. The real file's own structure lies directly behind this one in the same block.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int ShimClose(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
// Reads, like locks and size queries, pass through uncounted, since they leave nothing on disk
// that a crash could cut short.
int ShimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int ShimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    Tick();
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    Tick();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
// A sync counts as a step of its own, so a test can stop between a write and the sync that follows
// it.
int ShimSync(sqlite3_file* f, int flags)
{
    Tick();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int ShimLock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xLock(Real(f), l);
}
int ShimUnlock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int ShimCheckReserved(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int ShimFileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int ShimSectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int ShimDevice(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// The four Shm functions serve the shared index of write-ahead logging. They are forwarded
// uncounted.
int ShimShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p)
{
    return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
}
int ShimShmLock(sqlite3_file* f, int off, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), off, n, flags);
}
void ShimShmBarrier(sqlite3_file* f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShimShmUnmap(sqlite3_file* f, int del)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}
int ShimFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp)
{
    return Real(f)->pMethods->xFetch(Real(f), off, amt, pp);
}
int ShimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

// SQLite allocates szOsFile bytes for file, enough for a ShimFile and the real structure after it;
// f + 1 is where the second begins.
int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<ShimFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Copying the null
    // keeps it from closing a file the real layer never opened.
    f->base.pMethods = f->real->pMethods ? &shimMethods : nullptr;
    return rc;
}
// Counted because deleting the rollback journal is what commits a transaction in SQLite's default
// journal mode, a point worth dying at.
int ShimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    Tick();
    return realVfs->xDelete(realVfs, name, syncDir);
}
int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return realVfs->xAccess(realVfs, name, flags, out);
}
int ShimFullPath(sqlite3_vfs*, const char* name, int n, char* out)
{
    return realVfs->xFullPathname(realVfs, name, n, out);
}
int ShimRandomness(sqlite3_vfs*, int n, char* out)
{
    return realVfs->xRandomness(realVfs, n, out);
}
int ShimSleep(sqlite3_vfs*, int us)
{
    return realVfs->xSleep(realVfs, us);
}
int ShimCurrentTime(sqlite3_vfs*, double* t)
{
    return realVfs->xCurrentTime(realVfs, t);
}
int ShimLastError(sqlite3_vfs*, int n, char* out)
{
    return realVfs->xGetLastError(realVfs, n, out);
}
int ShimCurrentTime64(sqlite3_vfs*, sqlite3_int64* t)
{
    return realVfs->xCurrentTimeInt64(realVfs, t);
}

} // namespace

// The default layer must be looked up before the shim is registered as default; the other way
// round the shim would find itself and forward calls to itself without end.
void InstallCrashVfs(const char* name)
{
    realVfs = sqlite3_vfs_find(nullptr);
    std::memset(&shimVfs, 0, sizeof shimVfs);
    // Version 2 is what makes SQLite look at xCurrentTimeInt64.
    shimVfs.iVersion = 2;
    // Room for both structures in one allocation, as ShimOpen lays them out.
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.mxPathname = realVfs->mxPathname;
    // Only the pointer is stored, so name must live as long as the layer is registered; a string
    // literal does.
    shimVfs.zName = name;
    shimVfs.xOpen = ShimOpen;
    shimVfs.xDelete = ShimDelete;
    shimVfs.xAccess = ShimAccess;
    shimVfs.xFullPathname = ShimFullPath;
    shimVfs.xRandomness = ShimRandomness;
    shimVfs.xSleep = ShimSleep;
    shimVfs.xCurrentTime = ShimCurrentTime;
    shimVfs.xGetLastError = ShimLastError;
    shimVfs.xCurrentTimeInt64 = ShimCurrentTime64;

    std::memset(&shimMethods, 0, sizeof shimMethods);
    // Version 3 covers the shared memory functions (from 2) and xFetch and xUnfetch (from 3).
    shimMethods.iVersion = 3;
    shimMethods.xClose = ShimClose;
    shimMethods.xRead = ShimRead;
    shimMethods.xWrite = ShimWrite;
    shimMethods.xTruncate = ShimTruncate;
    shimMethods.xSync = ShimSync;
    shimMethods.xFileSize = ShimFileSize;
    shimMethods.xLock = ShimLock;
    shimMethods.xUnlock = ShimUnlock;
    shimMethods.xCheckReservedLock = ShimCheckReserved;
    shimMethods.xFileControl = ShimFileControl;
    shimMethods.xSectorSize = ShimSectorSize;
    shimMethods.xDeviceCharacteristics = ShimDevice;
    shimMethods.xShmMap = ShimShmMap;
    shimMethods.xShmLock = ShimShmLock;
    shimMethods.xShmBarrier = ShimShmBarrier;
    shimMethods.xShmUnmap = ShimShmUnmap;
    shimMethods.xFetch = ShimFetch;
    shimMethods.xUnfetch = ShimUnfetch;
    // The 1 makes it the default, so connections that name no layer go through the counter.
    sqlite3_vfs_register(&shimVfs, 1);
}

} // namespace kvz::test
