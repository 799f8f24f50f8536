/*
 * Measures the memory one document takes by running the same program again as a child. The parent
 * spawns it with a flag and reads three numbers through a pipe; the child recognises the flag,
 * takes a footprint before and after the open and prints the differences. The two sides agree only
 * on the flag, the order of the numbers and an exit status of zero, so a change to one side needs
 * the other changed too.
 */
#include "OpenFootprint.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "kest/DocumentFile.h"

#if defined(QIM_ALLOCATOR_MIMALLOC)
#include <mimalloc.h>
#else
#include <malloc.h>
#endif

extern char** environ;

namespace bench {

namespace {

constexpr const char* kFlag = "--qim-open-footprint";

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    // The first two fields are total and resident size in pages: 500 resident pages of 4096 bytes
    // give 2048000.
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(QIM_ALLOCATOR_MIMALLOC)
// The heap of the calling thread, which is the one that opens.
bool CountArea(const mi_heap_t*, const mi_heap_area_t* area, void*, size_t, void* arg) {
    auto* footprint = static_cast<Footprint*>(arg);
    footprint->Allocated += area->used * area->block_size;
    footprint->Committed += area->committed;
    return true;
}
#endif

}  // namespace

#if defined(QIM_ALLOCATOR_MIMALLOC)
const char* AllocatorName() { return "mimalloc"; }

Footprint FootprintNow() {
    Footprint now;
    mi_heap_visit_blocks(mi_heap_get_default(), false, &CountArea, &now);
    now.Resident = ResidentBytes();
    return now;
}
#else
const char* AllocatorName() { return "system"; }

// Blocks in the arenas and those mapped on their own (large ones).
Footprint FootprintNow() {
    const struct mallinfo2 info = mallinfo2();
    // Mapped blocks (hblkhd) are in neither uordblks nor arena, so they are added to both sums.
    return {info.uordblks + info.hblkhd, info.arena + info.hblkhd, ResidentBytes()};
}
#endif

bool RunOpenFootprint(int argc, char** argv, int& status) {
    if (argc != 3 || std::strcmp(argv[1], kFlag) != 0) return false;
    const Footprint before = FootprintNow();
    kest::DocumentFileResult opened = kest::DocumentFile::Open(argv[2]);
    // Taken while `opened` is still alive, so the document counts.
    const Footprint after = FootprintNow();
    status = opened.Succeeded ? 0 : 1;
    if (opened.Succeeded)
        std::printf("%zu %zu %zu\n", after.Allocated - before.Allocated, after.Committed - before.Committed,
                    after.Resident - before.Resident);
    return true;
}

Footprint OpenFootprintInFreshProcess(const std::string& path) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    std::string self = "/proc/self/exe", flag = kFlag, file = path;
    char* arguments[] = {self.data(), flag.data(), file.data(), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    Footprint footprint;
    // With the parent's write end closed, a child that exits without printing gives end of file
    // here instead of an endless wait.
    FILE* out = ::fdopen(channel[0], "r");
    const bool read =
        out && std::fscanf(out, "%zu %zu %zu", &footprint.Allocated, &footprint.Committed, &footprint.Resident) == 3;
    if (out) std::fclose(out);
    // fclose has already closed the descriptor if fdopen took it over.
    if (!out) ::close(channel[0]);
    int status = 1;
    if (spawned) ::waitpid(child, &status, 0);
    // A zero wait status means a normal exit with code 0; a signal or a failed open gives all
    // zeros.
    return read && spawned && status == 0 ? footprint : Footprint{};
}

}  // namespace bench
