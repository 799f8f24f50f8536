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

void PublishOne(const std::string& format, PublishedDocument& result) {
    const auto start = std::chrono::steady_clock::now();
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(result.File);
    std::vector<PictureFile> pictures;
    std::string reason;
    if (!opened.Succeeded) {
        result.Error = kest::ToUtf8(opened.Error);
    } else if (!DrawDocumentPictures(opened.Document.get(), fs::path(result.File).stem().string(), format, pictures,
                                     reason)) {
        result.Error = result.File + ": " + reason + "; nothing was written";
    } else if (!WritePictureFilesQuietly(result.Folder, pictures, reason)) {
        result.Error = result.File + ": " + reason;
    } else {
        result.Succeeded = true;
        result.Files = static_cast<int>(pictures.size());
        for (const PictureFile& picture : pictures) result.Bytes += picture.Svg.size();
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    for (size_t i = 0; i < results.size(); ++i) {
        results[i].File = request.Files[i];
        results[i].Folder = folders[i];
    }
    std::atomic<size_t> next{0};
    std::mutex progress;
    size_t done = 0;
    const auto work = [&] {
        for (size_t i = next++; i < results.size(); i = next++) {
            PublishOne(request.Format, results[i]);
            const std::lock_guard<std::mutex> lock(progress);
            ++done;
            if (request.Progress) request.Progress(results[i], done);
        }
    };
    const size_t jobs = std::clamp<size_t>(static_cast<size_t>(std::max(request.Jobs, 1)), 1, results.size());
    std::vector<std::thread> workers;
    for (size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return results;
}

}  // namespace qimsheet
