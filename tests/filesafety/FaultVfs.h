#pragma once
// An SQLite VFS over the default one that stands for what a disk or a kill
// does to a save: it counts the operations that change files, ends the
// process before a chosen one, or fails writes that need more space than a
// small disk has. Its state can live in memory shared with a parent process.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdint>

namespace qimtest {

// Whether a wait status is that of a process killed as the VFS kills: by
// SIGKILL, which runs nothing more in the process (valgrind's leak check
// included, which would report what the cut-off save held).
inline bool WasKilled(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

struct FaultVfsState {
    // Operations that change a file: writes, truncations, syncs, deletions.
    int64_t Operations = 0;
    // Kills the process (SIGKILL) before this operation; 0: never.
    int64_t ExitBefore = 0;
    // Bytes the files may grow by in all before writes fail with SQLITE_FULL; -1: no limit.
    int64_t FreeBytes = -1;
    int64_t GrownBytes = 0;
    // Where a save has got to: the main file first written, its journal deleted.
    int64_t FirstMainWrite = 0;  // the operation's number, 0 if none
    int64_t JournalDeleted = 0;
};

// Registers the VFS as SQLite's default while it lives.
class FaultVfs {
public:
    explicit FaultVfs(FaultVfsState* state);
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

private:
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_previous = nullptr;
};

// State in memory that a forked child shares with its parent.
FaultVfsState* NewSharedState();
void FreeSharedState(FaultVfsState* state);

}  // namespace qimtest
