#pragma once
// What the file safety tests share: a document's content in brief, SQLite's
// own check of a file, and a way to act as a user without special rights.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kest/Document.h"

namespace qimtest {

// The element count and a checksum of every element's id and name.
struct Content {
    size_t Elements = 0;
    uint64_t Checksum = 0;
    bool operator==(const Content&) const = default;
};
Content ContentOf(const kest::IDocument& document);

// PRAGMA integrity_check's answer ("ok"), or SQLite's error.
std::string IntegrityCheck(const std::string& path);

// Whether a journal that SQLite would roll back lies beside the file: one
// whose header was written (its first byte is not zero).
bool HasHotJournal(const std::string& path);

// `count` operation numbers in 1..total: half spread before `firstMainWrite`,
// half from just before it to the end, where the file itself is written.
std::vector<int64_t> KillPoints(int64_t total, int64_t firstMainWrite, int count);

// Runs `body` in a child process as a user without the right to bypass file
// permissions (root becomes "nobody"); gives back what it returned.
std::string RunUnprivileged(const std::function<std::string()>& body);

// Whether the tests run under valgrind, as tools/valgrind.sh says in
// QIM_UNDER_VALGRIND: everything there is tens of times slower.
bool UnderValgrind();

// qim-sheet run in a folder, with pipes to its standard streams.
class QimSheetRun {
public:
    struct Options {
        // Runs the copy of qim-sheet that stops before that opening of a
        // database file (QIM_PAUSE_AT_OPEN); 0: qim-sheet itself.
        int PauseAtOpen = 0;
        // RLIMIT_FSIZE in bytes, as a full disk stands in a test (SIGXFSZ
        // ignored, so that a write fails with EFBIG); 0: none.
        long FileSizeLimit = 0;
    };
    QimSheetRun(const std::vector<std::string>& arguments, const std::string& folder, Options options);
    QimSheetRun(const std::vector<std::string>& arguments, const std::string& folder, int pauseAtOpen = 0)
        : QimSheetRun(arguments, folder, Options{pauseAtOpen, 0}) {}
    ~QimSheetRun();
    QimSheetRun(const QimSheetRun&) = delete;
    QimSheetRun& operator=(const QimSheetRun&) = delete;

    // Waits until the copy says it stopped; false when it ended first.
    bool Paused();
    void Resume();
    // Its exit code (-1 when it did not exit); its streams are read to their ends.
    int Finish();
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

private:
    int m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_outText, m_errText;
};

}  // namespace qimtest
