// Work is handed out in shares: a document alone, or, when there are fewer
// documents than jobs, a document split into shares of its sheets that
// workers draw from copies of their own, opened from the file. Each share
// writes its own files, all or none, so that the writes run in parallel
// too; a share that fails leaves the others' files, and its document is
// reported failed.
#include "Publish.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "Commands.h"
#include "SheetPictures.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

struct Task {
    size_t Document;
    SheetShare Share;
};

// A document's shares still to come in.
struct Parts {
    std::mutex Mutex;
    int Left = 0;
};

// The share's pictures, or false with the error, naming the file.
bool DrawShare(const std::string& file, const std::string& format, const SheetShare& share,
               std::vector<PictureFile>& pictures, std::string& error) {
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) {
        error = kest::ToUtf8(opened.Error);
        return false;
    }
    std::string reason;
    if (DrawDocumentPictures(opened.Document.get(), fs::path(file).stem().string(), format, pictures, reason, share))
        return true;
    error = file + ": " + reason + "; nothing was written";
    return false;
}

// The share drawn and written; false with the error.
bool PublishShare(const PublishedDocument& document, const std::string& format, const SheetShare& share,
                  std::vector<PictureFile>& pictures, std::string& error) {
    if (!DrawShare(document.File, format, share, pictures, error)) return false;
    std::string reason;
    if (WritePictureFilesQuietly(document.Folder, pictures, reason)) return true;
    error = document.File + ": " + reason;
    return false;
}

// Shares per document: the jobs spread over the documents; a PDF set is one file, drawn whole.
int SharesPerDocument(const PublishRequest& request) {
    if (request.Format == "pdf") return 1;
    const auto documents = static_cast<int>(request.Files.size());
    return std::max(1, (request.Jobs + documents - 1) / documents);
}

}  // namespace

std::vector<std::string> PublishFolders(const std::vector<std::string>& files, const std::string& out) {
    std::vector<std::string> folders;
    std::set<std::string> taken;
    for (const std::string& file : files) {
        const std::string stem = SafeFileName(fs::path(file).stem().string());
        std::string name = stem;
        for (int n = 2; taken.count(name); ++n) name = stem + "-" + std::to_string(n);
        taken.insert(name);
        folders.push_back((fs::path(out) / name).string());
    }
    return folders;
}

std::vector<PublishedDocument> Publish(const PublishRequest& request) {
    std::vector<PublishedDocument> results(request.Files.size());
    if (results.empty()) return results;
    const std::vector<std::string> folders = PublishFolders(request.Files, request.Out);
    const int shares = SharesPerDocument(request);
    std::vector<Parts> parts(results.size());
    std::vector<Task> tasks;
    for (size_t i = 0; i < results.size(); ++i) {
        results[i].File = request.Files[i];
        results[i].Folder = folders[i];
        parts[i].Left = shares;
        for (int k = 0; k < shares; ++k) tasks.push_back({i, {k, shares}});
    }
    std::atomic<size_t> next{0};
    std::mutex progress;
    size_t done = 0;
    const auto work = [&] {
        for (size_t t = next++; t < tasks.size(); t = next++) {
            const Task& task = tasks[t];
            PublishedDocument& result = results[task.Document];
            Parts& part = parts[task.Document];
            const auto start = std::chrono::steady_clock::now();
            std::vector<PictureFile> pictures;
            std::string error;
            const bool written = PublishShare(result, request.Format, task.Share, pictures, error);
            std::unique_lock<std::mutex> lock(part.Mutex);
            if (!written && result.Error.empty()) result.Error = error;
            if (written) {
                result.Files += static_cast<int>(pictures.size());
                for (const PictureFile& picture : pictures) result.Bytes += picture.Svg.size();
            }
            const bool last = --part.Left == 0;
            result.Succeeded = last && result.Error.empty();
            result.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lock.unlock();
            if (!last) continue;
            const std::lock_guard<std::mutex> shown(progress);
            ++done;
            if (request.Progress) request.Progress(result, done);
        }
    };
    const size_t jobs = std::clamp<size_t>(static_cast<size_t>(std::max(request.Jobs, 1)), 1, tasks.size());
    std::vector<std::thread> workers;
    for (size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return results;
}

}  // namespace qimsheet
