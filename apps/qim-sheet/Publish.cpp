// Each document is opened once, by the first worker free for it, and its
// sheets are then drawn by every worker free: a worker takes a sheet of an
// open document before it opens the next document, so that one large
// document keeps all workers busy and many small ones are spread over them.
// Reading one document from several threads is safe while nobody edits it;
// a published document is only read. Each sheet's file is written by the
// worker that drew it, into the document's batch, which a committer thread
// syncs and renames once the document is drawn, so that the workers go on
// drawing while the disk works: a document's files appear all together or
// not at all. A PDF set is one file: its document is drawn whole by one
// worker (cairo 1.16 shares scaled fonts between threads and aborts when
// one thread emits a page while another records with the same fonts). A
// document that fails leaves the others going.
#include "Publish.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "Commands.h"
#include "PictureFileBatch.h"
#include "SheetPictures.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(const Clock::time_point& start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A document while it is being published.
struct OpenDocument {
    kest::OwnerPtr<kest::IDocument> Document;
    std::unique_ptr<PictureFileBatch> Files;
    std::vector<SheetPicture> Sheets;
    size_t Left = 0;  // sheets not yet drawn and written
};

// One piece of work: a sheet of an open document, or (Sheet < 0) a whole PDF set.
struct SheetTask {
    size_t Document = 0;
    int Sheet = -1;
};

class Publisher {
public:
    explicit Publisher(const PublishRequest& request) : m_request(request), m_results(request.Files.size()) {
        const std::vector<std::string> folders = PublishFolders(request.Files, request.Out);
        for (size_t i = 0; i < m_results.size(); ++i) {
            m_results[i].File = request.Files[i];
            m_results[i].Folder = folders[i];
        }
        m_open.resize(m_results.size());
    }

    std::vector<PublishedDocument> Run() {
        const size_t jobs = static_cast<size_t>(std::clamp(m_request.Jobs, 1, 1 << 16));
        // As many committers as workers: they mostly wait on the disk.
        std::vector<std::thread> committers;
        for (size_t j = 0; j < jobs; ++j) committers.emplace_back([this] { CommitWork(); });
        std::vector<std::thread> workers;
        for (size_t j = 1; j < jobs; ++j) workers.emplace_back([this] { Work(); });
        Work();
        for (std::thread& worker : workers) worker.join();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_drawn = true;
        }
        m_committable.notify_all();
        for (std::thread& committer : committers) committer.join();
        return std::move(m_results);
    }

private:
    // Sheets first, then the next document to open; waits while others still open documents.
    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_ready.empty()) {
                const SheetTask task = m_ready.front();
                m_ready.pop_front();
                ++m_active;
                lock.unlock();
                Draw(task);
                lock.lock();
                --m_active;
                continue;
            }
            if (m_nextOpen < m_results.size()) {
                const size_t document = m_nextOpen++;
                ++m_opening;
                ++m_active;
                lock.unlock();
                Open(document);
                lock.lock();
                --m_opening;
                --m_active;
                m_changed.notify_all();
                continue;
            }
            if (m_opening == 0) return;
            m_changed.wait(lock);
        }
    }

    void Open(size_t index) {
        const auto start = Clock::now();
        PublishedDocument& result = m_results[index];
        OpenDocument& open = m_open[index];
        kest::DocumentFileResult opened =
            kest::DocumentFile::Open(result.File, kest::DocumentFile::ReadAhead::ForLargeFiles);
        std::string reason;
        if (!opened.Succeeded) {
            reason = kest::ToUtf8(opened.Error);
        } else if (m_request.Format != "pdf" &&
                   !ListSheetPictures(opened.Document.get(), m_request.Format, open.Sheets, reason)) {
            reason = result.File + ": " + reason + "; nothing was written";
        } else {
            open.Files = std::make_unique<PictureFileBatch>(result.Folder);
            if (open.Files->Prepare(reason))
                open.Document = std::move(opened.Document);
            else
                reason = result.File + ": " + reason;
        }
        const size_t sheets = open.Document ? (m_request.Format == "pdf" ? 1 : open.Sheets.size()) : 0;
        {
            // Once the sheets are queued, other workers may finish the document.
            const std::lock_guard<std::mutex> lock(m_mutex);
            result.Seconds += SecondsSince(start);
            if (!reason.empty()) result.Error = reason;
            open.Left = sheets;
            for (size_t s = 0; s < sheets; ++s)
                m_ready.push_back({index, m_request.Format == "pdf" ? -1 : static_cast<int>(s)});
        }
        m_changed.notify_all();
        if (sheets == 0) Complete(index);
    }

    // The task's file drawn and written; false with the error.
    bool DrawAndWrite(const SheetTask& task, PictureFile& picture, std::string& error) {
        const PublishedDocument& result = m_results[task.Document];
        OpenDocument& open = m_open[task.Document];
        std::string reason;
        if (task.Sheet < 0) {
            std::vector<PictureFile> pictures;
            if (!DrawDocumentPictures(open.Document.get(), fs::path(result.File).stem().string(), "pdf", pictures,
                                      reason)) {
                error = result.File + ": " + reason + "; nothing was written";
                return false;
            }
            picture = std::move(pictures.front());
        } else {
            const SheetPicture& sheet = open.Sheets[static_cast<size_t>(task.Sheet)];
            picture = {sheet.FileName, DrawSheetPicture(sheet, m_request.Format)};
            if (picture.Svg.empty()) {
                error = result.File + ": " + NotDrawnReason(sheet, m_request.Format);
                return false;
            }
        }
        if (open.Files->Add(picture, reason)) return true;
        error = result.File + ": " + reason;
        return false;
    }

    void Draw(const SheetTask& task) {
        const auto start = Clock::now();
        PictureFile picture;
        std::string error;
        OpenDocument& open = m_open[task.Document];
        const bool written = DrawAndWrite(task, picture, error);
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            PublishedDocument& result = m_results[task.Document];
            result.Seconds += SecondsSince(start);
            if (!written && result.Error.empty()) result.Error = error;
            if (written) {
                ++result.Files;
                result.Bytes += picture.Svg.size();
            }
            last = --open.Left == 0;
        }
        if (last) Complete(task.Document);
    }

    // Documents drawn, committed one by one, until the workers are done.
    void CommitWork() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_toCommit.empty()) {
                const size_t document = m_toCommit.front();
                m_toCommit.pop_front();
                lock.unlock();
                Commit(document);
                lock.lock();
                continue;
            }
            if (m_drawn) return;
            m_committable.wait(lock);
        }
    }

    // Threads to sync and rename a document's files on: a few at least, as
    // they wait on the disk rather than use a core (renames over old files
    // free their blocks, fsyncs share journal commits), and every worker's
    // share once nothing is left to draw.
    unsigned CommitThreads() {
        constexpr unsigned kFewest = 4;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ready.empty() || m_nextOpen < m_results.size()) return kFewest;
        return std::max(kFewest, static_cast<unsigned>(1 + std::max(0, m_request.Jobs - m_active)));
    }

    // A thread that closes the document, or none (closed here) when no thread can be had.
    static std::thread CloseLater(kest::OwnerPtr<kest::IDocument> document) {
        if (!document) return {};
        try {
            return std::thread([closed = std::move(document)]() mutable { closed.reset(); });
        } catch (const std::system_error&) {
            return {};
        }
    }

    // The document drawn: handed to a committer.
    void Complete(size_t index) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_toCommit.push_back(index);
        }
        m_committable.notify_one();
    }

    // The document's files committed, unless it failed, and the document
    // closed, both outside the lock; then it is reported. Nothing reads the
    // document once it is drawn: it is closed while the files are synced.
    void Commit(size_t index) {
        const auto start = Clock::now();
        PublishedDocument& result = m_results[index];
        OpenDocument done = std::exchange(m_open[index], {});
        std::thread closing = CloseLater(std::move(done.Document));
        std::string error;
        if (result.Error.empty() && done.Files && !done.Files->Commit(error, CommitThreads()))
            error = result.File + ": " + error;
        if (closing.joinable()) closing.join();
        done = {};
        const std::lock_guard<std::mutex> lock(m_mutex);
        result.Seconds += SecondsSince(start);
        if (result.Error.empty()) result.Error = error;
        result.Succeeded = result.Error.empty();
        if (!result.Succeeded) {
            result.Files = 0;
            result.Bytes = 0;
        }
        ++m_done;
        if (m_request.Progress) m_request.Progress(result, m_done);
    }

    const PublishRequest& m_request;
    std::vector<PublishedDocument> m_results;
    std::vector<OpenDocument> m_open;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_committable;
    std::deque<SheetTask> m_ready;
    std::deque<size_t> m_toCommit;  // documents drawn, their files not yet committed
    bool m_drawn = false;           // every worker done
    size_t m_nextOpen = 0;
    int m_opening = 0;
    int m_active = 0;  // workers opening or drawing
    size_t m_done = 0;
};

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
    if (request.Files.empty()) return {};
    return Publisher(request).Run();
}

}  // namespace qimsheet
