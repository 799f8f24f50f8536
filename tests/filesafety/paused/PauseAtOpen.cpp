// Linked into a copy of qim-sheet for the concurrent save tests: an SQLite
// VFS over the default one that, when QIM_PAUSE_AT_OPEN=<n> is set, stops
// before the process opens a database file for the n-th time (a command's
// save opens the file a second time, after its read). It says "paused" on
// standard error and goes on when a line arrives on standard input, so that
// a test can run another program's whole save in between.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

sqlite3_vfs* s_real = nullptr;
sqlite3_vfs s_vfs{};
int s_opens = 0;
int s_pauseAt = 0;

void Pause() {
    const char said[] = "paused\n";
    if (::write(STDERR_FILENO, said, sizeof said - 1) < 0) return;
    char ch = 0;
    while (::read(STDIN_FILENO, &ch, 1) == 1 && ch != '\n') {
    }
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_MAIN_DB) && ++s_opens == s_pauseAt) Pause();
    return s_real->xOpen(s_real, name, file, flags, outFlags);
}

struct Registration {
    Registration() {
        const char* at = std::getenv("QIM_PAUSE_AT_OPEN");
        s_pauseAt = at ? std::atoi(at) : 0;
        s_real = sqlite3_vfs_find(nullptr);
        if (!s_real || s_pauseAt <= 0) return;
        s_vfs = *s_real;
        s_vfs.zName = "qim-pause-at-open";
        s_vfs.xOpen = Open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
} s_registration;

}  // namespace
