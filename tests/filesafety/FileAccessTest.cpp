// Saves and opens where the disk or other programs get in the way: a full
// disk, a file another program holds locked, read-only files and folders.
// Each must fail saying why and leave the file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentFileFixture.h"
#include "FaultVfs.h"
#include "FileSafety.h"
#include "QimViewportTitleType.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kBusyWaitSeconds = kest::DocumentFile::LockWaitMs / 1000.0;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Contains(const std::wstring& text, const char* part) {
    return text.find(kest::FromUtf8(part)) != std::wstring::npos;
}

class FileAccess : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        for (int i = 0; i < 40; ++i) qim::IViewportTitleType::Create(m_document.get(), L"类型-" + std::to_wstring(i));
    }
    // A second document, so that a file can tell which one it holds.
    static kest::OwnerPtr<kest::IDocument> OtherDocument() {
        auto document = kest::IDocument::Create(L"另一个");
        for (int i = 0; i < 5; ++i) qim::IViewportTitleType::Create(document.get(), L"别的-" + std::to_wstring(i));
        return document;
    }
    static qimtest::Content ContentOfFile(const std::string& path) {
        kest::DocumentFileResult opened = Open(path);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        return opened.Document ? qimtest::ContentOf(*opened.Document) : qimtest::Content();
    }
};

// A first save that runs out of space leaves nothing at the path, not even a
// journal that would later be rolled back into another file put there; a
// save over a document keeps the old one.
TEST_F(FileAccess, SavingOnAFullDiskLeavesThePathAsItWas) {
    const std::string good = Path("good.qimdoc"), path = Path("new.qimdoc"), old = Path("old.qimdoc");
    auto other = OtherDocument();
    ASSERT_TRUE(Save(other.get(), good).Succeeded);
    const qimtest::Content goodContent = ContentOfFile(good);
    // Large enough that SQLite's cache spills into the file before the commit.
    for (int i = 0; i < 3500; ++i) qim::IViewportTitleType::Create(m_document.get(), L"大-" + std::to_wstring(i));
    qimtest::FaultVfsState state;
    {
        qimtest::FaultVfs vfs(&state);
        ASSERT_TRUE(Save(m_document.get(), Path("measure.qimdoc")).Succeeded);
    }
    const int64_t needed = state.GrownBytes;
    int failures = 0;
    for (int64_t free = 0; free < needed; free += needed / 15 + 1) {
        SCOPED_TRACE("free bytes: " + std::to_string(free));
        kest::DocumentFileResult saved;
        state = qimtest::FaultVfsState();
        state.FreeBytes = free;
        {
            qimtest::FaultVfs vfs(&state);
            saved = Save(m_document.get(), path);
        }
        if (saved.Succeeded) continue;  // room enough once the journal was no longer needed
        ++failures;
        EXPECT_TRUE(Contains(saved.Error, "disk is full")) << kest::ToUtf8(saved.Error);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + "-journal"));
        // A good document copied there later opens and is overwritten as a document.
        fs::copy_file(good, path);
        EXPECT_EQ(ContentOfFile(path), goodContent);
        ASSERT_TRUE(Save(OtherDocument().get(), path).Succeeded);
        EXPECT_EQ(ContentOfFile(path).Elements, goodContent.Elements);
        fs::remove(path);
    }
    EXPECT_GT(failures, 10);  // every limit but the last few fails

    // Over an existing document: the failure keeps the old content.
    ASSERT_TRUE(Save(other.get(), old).Succeeded);
    for (int64_t free = 0; free < needed; free += needed / 7 + 1) {
        SCOPED_TRACE("over a document, free bytes: " + std::to_string(free));
        state = qimtest::FaultVfsState();
        state.FreeBytes = free;
        kest::DocumentFileResult saved;
        {
            qimtest::FaultVfs vfs(&state);
            saved = Save(m_document.get(), old);
        }
        if (!saved.Succeeded) {
            EXPECT_TRUE(Contains(saved.Error, "disk is full")) << kest::ToUtf8(saved.Error);
            EXPECT_EQ(ContentOfFile(old), goodContent);
        }
    }
}

// Another program holds the file while this one saves or opens it. The save
// waits a short, bounded time for the lock, then fails and writes nothing.
struct LockCase {
    const char* name;
    const char* sql;       // what the other program runs and then holds
    int releaseAfterMs;    // -1: held until the save has given up
    const char* expected;  // the error, or null: the save succeeds
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class LockedFile : public FileAccess, public ::testing::WithParamInterface<LockCase> {};

// A child process that runs `sql` on the file and keeps its lock until
// `releaseAfterMs` have passed or the holder goes.
class LockHolder {
public:
    LockHolder(const std::string& path, const char* sql, int releaseAfterMs) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            const char ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
            if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
            if (releaseAfterMs >= 0) {
                ::usleep(static_cast<useconds_t>(releaseAfterMs) * 1000);
            } else {
                char c;
                while (::read(release[0], &c, 1) > 0) {
                }
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = 0;
        m_holding = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        if (m_child > 0) ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    bool Holding() const { return m_holding; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_holding = false;
};

TEST_P(LockedFile, SavingWaitsABoundedTimeThenSaysItIsLocked) {
    const LockCase& c = GetParam();
    const std::string path = Path("locked.qimdoc");
    auto other = OtherDocument();
    ASSERT_TRUE(Save(other.get(), path).Succeeded);
    const qimtest::Content before = ContentOfFile(path);
    const std::string bytes = Bytes(path);
    LockHolder holder(path, c.sql, c.releaseAfterMs);
    ASSERT_TRUE(holder.Holding());
    const Clock::time_point start = Clock::now();
    const kest::DocumentFileResult saved = Save(m_document.get(), path);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    holder.Release();
    if (!c.expected) {
        EXPECT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
        EXPECT_EQ(ContentOfFile(path), qimtest::ContentOf(*m_document));
        return;
    }
    EXPECT_FALSE(saved.Succeeded);
    EXPECT_TRUE(Contains(saved.Error, c.expected)) << kest::ToUtf8(saved.Error);
    EXPECT_GE(seconds, 0.9 * kBusyWaitSeconds);
    EXPECT_LT(seconds, kBusyWaitSeconds + 3.0);
    EXPECT_EQ(Bytes(path), bytes);
    EXPECT_EQ(ContentOfFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedFile,
                         ::testing::Values(LockCase{"Reading", "BEGIN; SELECT count(*) FROM meta", -1,
                                                    "cannot commit: locked by another program"},
                                           LockCase{"Writing", "BEGIN IMMEDIATE", -1,
                                                    "cannot start writing: locked by another program"},
                                           LockCase{"Exclusive", "BEGIN EXCLUSIVE", -1,
                                                    "cannot read: locked by another program; it was not overwritten"},
                                           LockCase{"ReleasedSoon", "BEGIN EXCLUSIVE", 300, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileAccess, OpeningAFileLockedForWritingSaysItIsLocked) {
    const std::string path = Path("locked.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    LockHolder holder(path, "BEGIN EXCLUSIVE", -1);
    ASSERT_TRUE(holder.Holding());
    const kest::DocumentFileResult opened = Open(path);
    EXPECT_FALSE(opened.Succeeded);
    EXPECT_TRUE(Contains(opened.Error, "cannot read: locked by another program")) << kest::ToUtf8(opened.Error);
    holder.Release();
    EXPECT_TRUE(Open(path).Succeeded);
}

// Files and folders a user may not write: the first error SQLite gives is the
// one reported, and the file is left as it was.
TEST_F(FileAccess, ReadOnlyFilesAndFoldersSayWhyTheyCannotBeWritten) {
    const std::string roFolder = Path("read-only"), rwFolder = Path("writable");
    fs::create_directories(roFolder);
    fs::create_directories(rwFolder);
    const std::string inRoFolder = roFolder + "/doc.qimdoc", roFile = rwFolder + "/doc.qimdoc";
    ASSERT_TRUE(Save(m_document.get(), roFile).Succeeded);
    ASSERT_TRUE(Save(m_document.get(), inRoFolder).Succeeded);  // the next save there writes only changes
    ::chmod(m_folder.c_str(), 0755);
    ::chmod(inRoFolder.c_str(), 0666);
    ::chmod(roFolder.c_str(), 0555);
    ::chmod(roFile.c_str(), 0444);
    ::chmod(rwFolder.c_str(), 0777);

    struct Case {
        const char* name;
        std::string path;
        bool change;  // the document has a change to write, else the save writes only its record
        const char* expected;
    };
    const Case cases[] = {
        {"unchanged, read-only folder", inRoFolder, false,
         "cannot write the document's record: its folder is read-only, so no journal can be made beside it"},
        {"changed, read-only folder", inRoFolder, true, ": its folder is read-only"},
        {"new file, read-only folder", roFolder + "/new.qimdoc", false, "cannot open for writing: "},
        {"read-only file", roFile, false, "cannot create the tables: the file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Bytes(c.path);
        const std::string error = qimtest::RunUnprivileged([&] {
            if (c.change) qim::IViewportTitleType::Create(m_document.get(), L"新的");
            return kest::ToUtf8(Save(m_document.get(), c.path).Error);
        });
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find("not an error"), std::string::npos) << error;
        EXPECT_EQ(Bytes(c.path), bytes);
        EXPECT_FALSE(fs::exists(c.path + "-journal"));
    }
}

// A save interrupted in its commit leaves a journal that opening rolls back;
// when the file cannot be written the open says so instead of misreading it.
TEST_F(FileAccess, OpeningAfterAnInterruptedSaveGivesTheOldContent) {
    const std::string path = Path("doc.qimdoc");
    auto other = OtherDocument();
    ASSERT_TRUE(Save(other.get(), path).Succeeded);
    const qimtest::Content old = ContentOfFile(path);
    qimtest::FaultVfsState* state = qimtest::NewSharedState();
    ASSERT_NE(state, nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        qimtest::FaultVfs vfs(state);
        state->ExitBefore = 0;
        kest::DocumentFile::Save(m_document.get(), path);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const int64_t killAt = state->FirstMainWrite + 2;  // the commit has begun overwriting the file
    // The old content again, from a new document: `other` is refused, the child saved over it.
    ASSERT_TRUE(Save(OtherDocument().get(), path).Succeeded);
    const pid_t killed = ::fork();
    if (killed == 0) {
        *state = qimtest::FaultVfsState();
        state->ExitBefore = killAt;
        qimtest::FaultVfs vfs(state);
        kest::DocumentFile::Save(m_document.get(), path);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(killed, &status, 0);
    qimtest::FreeSharedState(state);
    ASSERT_TRUE(qimtest::WasKilled(status));
    ASSERT_TRUE(qimtest::HasHotJournal(path));

    // Not writable: the journal cannot be rolled back, and the open says why.
    ::chmod(m_folder.c_str(), 0755);
    ::chmod(path.c_str(), 0444);
    const std::string error = qimtest::RunUnprivileged([&] { return kest::ToUtf8(Open(path).Error); });
    EXPECT_NE(error.find("cannot read: a save was interrupted and cannot be rolled back while the file is read-only"),
              std::string::npos)
        << error;
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ContentOfFile(path), old);
    EXPECT_FALSE(qimtest::HasHotJournal(path));
}

}  // namespace
