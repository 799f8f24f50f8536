/*
 * Stands between SQLite and the VFS that was its default, forwarding each call while keeping a
 * record of those that change files. The constructor makes this VFS the default, Open then puts
 * s_methods on each file it opens, and later calls on that file arrive at the wrappers here.
 * Writes, truncations, syncs and deletions go through Count before they are forwarded, so a kill
 * falls between two whole operations. The counters live in the caller's state, reached through one
 * static pointer, so connections must be closed before the FaultVfs is destroyed.
 */
#include "FaultVfs.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace qimtest {

namespace {

// One VFS at a time: its state and the VFS it wraps.
FaultVfsState* s_state = nullptr;
sqlite3_vfs* s_real = nullptr;

// SQLite allocates szOsFile bytes and knows them as a sqlite3_file, so Base must stay the first
// member for the casts to hold. Real points into the same allocation, just past this struct, and
// needs no freeing of its own.
struct File {
    sqlite3_file Base;
    sqlite3_file* Real;
    bool IsMain;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->Real; }

// Counts an operation that changes a file; kills the process before the chosen one.
void Count() {
    ++s_state->Operations;
    // With ExitBefore 5, the fifth call raises Operations to 5 and dies here: four operations were
    // forwarded, and a state in shared memory still reads 5.
    if (s_state->ExitBefore != 0 && s_state->Operations >= s_state->ExitBefore) ::kill(::getpid(), SIGKILL);
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Real(f);
    Count();
    // Comes after Count, so a process killed before its first write to the main file leaves this
    // at 0.
    if (reinterpret_cast<File*>(f)->IsMain && s_state->FirstMainWrite == 0)
        s_state->FirstMainWrite = s_state->Operations;
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    // Only bytes past the current end count: 4096 bytes at offset 4096 of a 6144-byte file grow it
    // by 2048, and a rewrite inside the file by 0.
    const int64_t growth = offset + amount > size ? offset + amount - size : 0;
    // A refused write puts nothing in the file and adds nothing to GrownBytes. Truncating or
    // deleting gives no space back, so the total covers all files and never falls.
    if (s_state->FreeBytes >= 0 && s_state->GrownBytes + growth > s_state->FreeBytes) return SQLITE_FULL;
    s_state->GrownBytes += growth;
    return real->pMethods->xWrite(real, data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Count();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    Count();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 methods: no shared memory (no WAL) and no memory mapping.
const sqlite3_io_methods s_methods = {1,
                                      Close,
                                      Read,
                                      Write,
                                      Truncate,
                                      Sync,
                                      FileSize,
                                      Lock,
                                      Unlock,
                                      CheckReservedLock,
                                      FileControl,
                                      SectorSize,
                                      DeviceCharacteristics,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->Real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->IsMain = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = s_real->xOpen(s_real, name, file->Real, flags, outFlags);
    // SQLite calls xClose after a failed open too if pMethods is set, so this follows what the
    // real VFS left there, not rc.
    file->Base.pMethods = file->Real->pMethods ? &s_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Count();
    const int rc = s_real->xDelete(s_real, name, syncDir);
    const size_t length = std::strlen(name);
    // Recorded once the deletion has succeeded. In SQLite's default journal mode that deletion is
    // the commit, so a nonzero value means the new content stands.
    if (rc == SQLITE_OK && length > 8 && std::strcmp(name + length - 8, "-journal") == 0)
        s_state->JournalDeleted = s_state->Operations;
    return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return s_real->xAccess(s_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return s_real->xFullPathname(s_real, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) { return s_real->xRandomness(s_real, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return s_real->xSleep(s_real, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return s_real->xCurrentTime(s_real, out); }
int LastError(sqlite3_vfs*, int size, char* out) { return s_real->xGetLastError(s_real, size, out); }

}  // namespace

FaultVfs::FaultVfs(FaultVfsState* state) {
    s_state = state;
    m_previous = sqlite3_vfs_find(nullptr);
    s_real = m_previous;
    m_vfs.iVersion = 1;
    // Room for File and, behind it, the real VFS's own file object, which Open places there.
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
    m_vfs.mxPathname = s_real->mxPathname;
    m_vfs.zName = "qim-fault";
    m_vfs.xOpen = Open;
    m_vfs.xDelete = Delete;
    m_vfs.xAccess = Access;
    m_vfs.xFullPathname = FullPathname;
    m_vfs.xDlOpen = nullptr;
    m_vfs.xRandomness = Randomness;
    m_vfs.xSleep = Sleep;
    m_vfs.xCurrentTime = CurrentTime;
    m_vfs.xGetLastError = LastError;
    // The 1 makes it the default, so code that names no VFS goes through it. Both statics are set
    // by now, as any open needs them.
    sqlite3_vfs_register(&m_vfs, 1);
}

FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_previous, 1);
    s_state = nullptr;
}

FaultVfsState* NewSharedState() {
    void* memory = ::mmap(nullptr, sizeof(FaultVfsState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // The mapping is shared, so a forked child's counts stay readable after it is killed.
    // Constructing in place matters because zeroed memory would make FreeBytes 0, a full disk,
    // instead of -1.
    return memory == MAP_FAILED ? nullptr : new (memory) FaultVfsState();
}

void FreeSharedState(FaultVfsState* state) { ::munmap(state, sizeof(FaultVfsState)); }

}  // namespace qimtest
