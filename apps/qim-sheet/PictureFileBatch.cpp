// Each picture is written whole to a new file in the folder, then renamed
// over the name: an existing file or symbolic link there is replaced, never
// written through.
#include "PictureFileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

// A new file beside `path` that no other program has (O_EXCL; a link at the
// name is not followed), or -1 with errno.
int CreateNewFile(const fs::path& path, fs::path& created) {
    // One generator per thread: publish writes from several.
    thread_local std::mt19937_64 s_random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = path.parent_path() /
                  ("." + path.filename().string() + "." + std::to_string(s_random() % 1000000000) + ".tmp");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes `text` to a new file beside `path` (in `written`); false with the reason.
bool WriteNewFile(const fs::path& path, const std::string& text, fs::path& written, std::string& reason) {
    const int fd = CreateNewFile(path, written);
    if (fd < 0) {
        reason = std::strerror(errno);
        written.clear();
        return false;
    }
    const char* at = text.data();
    size_t left = text.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : EIO;
        at += n > 0 ? n : 0;
        left -= n > 0 ? static_cast<size_t>(n) : 0;
    }
    // Write-back starts now; the batch's commit waits for it. A full disk
    // may show only there or at the close.
    if (error == 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) reason = std::strerror(error);
    return error == 0;
}

// Waits until what `path` names is on disk (a file's bytes, or a folder's
// entries: the renames into it); false with the reason.
bool SyncPath(const fs::path& path, int kind, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | kind);
    int error = fd < 0 ? errno : 0;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) reason = std::strerror(error);
    return error == 0;
}

// The folder, made when missing; a symbolic link is refused, so that a link
// planted beside a document cannot send its pictures elsewhere.
bool PrepareFolder(const fs::path& folder, std::string& reason) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error))) {
        reason = folder.string() + " is a symbolic link (to " + fs::read_symlink(folder, error).string() +
                 "); name the folder itself";
        return false;
    }
    fs::create_directories(folder, error);
    if (error) {
        reason = "cannot create " + folder.string() + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace

PictureFileBatch::~PictureFileBatch() { RemoveWritten(); }

void PictureFileBatch::RemoveWritten() {
    for (const auto& [name, written] : m_written)
        if (!written.empty()) ::unlink(written.c_str());
    m_written.clear();
}

bool PictureFileBatch::Prepare(std::string& error) { return PrepareFolder(fs::path(m_folder), error); }

bool PictureFileBatch::Add(const PictureFile& picture, std::string& error) {
    const fs::path path = fs::path(m_folder) / picture.FileName;
    fs::path written;
    std::string reason;
    if (!WriteNewFile(path, picture.Svg, written, reason)) {
        if (!written.empty()) ::unlink(written.c_str());
        error = "cannot write " + path.string() + ": " + reason;
        return false;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_written.emplace_back(path, written);
    return true;
}

// Runs `step` on each written file, on up to `threads` threads at once:
// waits on the disk overlap. The first error, by the files' order, names
// its file; after an error no new step starts.
bool PictureFileBatch::OnEachFile(unsigned threads, const char* what,
                                  const std::function<bool(Written&, std::string&)>& step, std::string& error) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::string> errors(m_written.size());
    const auto run = [&] {
        for (size_t i = next++; i < m_written.size() && !failed; i = next++) {
            if (step(m_written[i], errors[i])) continue;
            if (errors[i].empty()) errors[i] = what;
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::min<size_t>(threads, m_written.size()); ++t) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
    for (size_t i = 0; i < errors.size(); ++i) {
        if (errors[i].empty()) continue;
        error = "cannot write " + m_written[i].first.string() + ": " + errors[i];
        return false;
    }
    return true;
}

// Every new file synced before any is renamed, so that no name shows a file
// whose bytes a crash could lose; renames replacing a file free the old
// one's blocks, which overlaps too.
bool PictureFileBatch::Commit(std::string& error, unsigned threads) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto syncStep = [](Written& file, std::string& reason) { return SyncPath(file.second, O_NOFOLLOW, reason); };
    const auto renameStep = [](Written& file, std::string& reason) {
        if (::rename(file.second.c_str(), file.first.c_str()) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        file.second.clear();
        return true;
    };
    if (!OnEachFile(threads, "not synced", syncStep, error) || !OnEachFile(threads, "not renamed", renameStep, error)) {
        RemoveWritten();
        return false;
    }
    m_written.clear();
    std::string reason;
    if (SyncPath(fs::path(m_folder), O_DIRECTORY, reason)) return true;
    error = "cannot sync " + m_folder + ": " + reason;
    return false;
}

bool WritePictureFilesQuietly(const std::string& folder, const std::vector<PictureFile>& pictures, std::string& error) {
    PictureFileBatch batch(folder);
    if (!batch.Prepare(error)) return false;
    for (const PictureFile& picture : pictures)
        if (!batch.Add(picture, error)) return false;
    return batch.Commit(error);
}

}  // namespace qimsheet
