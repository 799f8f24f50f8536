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

}  // namespace qimtest
