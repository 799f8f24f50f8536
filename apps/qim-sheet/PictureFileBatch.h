#pragma once
// Pictures written into a folder as one batch: each whole to a new file
// beside its name, its write-back started at once; then all are synced, and
// only then renamed over their names, and the folder synced. A full disk or
// a write error, before the renames, leaves the folder as it was. Syncing the batch together rather than
// each file alone lets the file system commit them in few journal writes.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace qimsheet {

class PictureFileBatch {
public:
    explicit PictureFileBatch(std::string folder) : m_folder(std::move(folder)) {}
    // Removes the new files of a batch not committed.
    ~PictureFileBatch();
    PictureFileBatch(const PictureFileBatch&) = delete;
    PictureFileBatch& operator=(const PictureFileBatch&) = delete;

    // The folder made when missing; a symbolic link is refused. False with the reason.
    bool Prepare(std::string& error);
    // Writes the picture to a new file; safe on several threads at once.
    bool Add(const PictureFile& picture, std::string& error);
    // Syncs every new file, then renames each over its name, then syncs the
    // folder, each step on up to `threads` threads; on an error before the
    // renames none is left.
    bool Commit(std::string& error, unsigned threads = 1);

private:
    using Written = std::pair<std::filesystem::path, std::filesystem::path>;  // name, new file (empty once renamed)
    bool OnEachFile(unsigned threads, const char* what, const std::function<bool(Written&, std::string&)>& step,
                    std::string& error);
    void RemoveWritten();

    std::string m_folder;
    std::mutex m_mutex;
    std::vector<Written> m_written;
};

}  // namespace qimsheet
