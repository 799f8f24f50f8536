// A save killed at any moment leaves a file that opens with all of the old
// content or all of the new. A child process saves a large document over an
// older one and dies: at a time spread over the save (SIGKILL from here), or
// before a chosen file operation (the fault VFS ends it). Each file is then
// opened, checked by SQLite and compared with both documents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "DocumentFileFixture.h"
#include "FaultVfs.h"
#include "FileSafety.h"
#include "QimViewportTitleType.h"
#include "kest/Element.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The sanitizers, and valgrind far more, make every save and open slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillsPerWayHere = 25;
#else
constexpr int kKillsPerWayHere = 60;
#endif
int KillsPerWay() { return qimtest::UnderValgrind() ? 5 : kKillsPerWayHere; }
constexpr int kElements = 1500;

// Where the child was when it died.
enum class Phase { Before, During, After };

struct Counts {
    int Kills[3] = {0, 0, 0};
    int OldContent = 0, NewContent = 0;
};

class SaveKilled : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        m_state = qimtest::NewSharedState();
        ASSERT_NE(m_state, nullptr);
        m_old = Path("old.qimdoc");
        m_work = Path("work.qimdoc");
        for (int i = 0; i < kElements; ++i) AddType(m_document.get(), L"旧类型-" + std::to_wstring(i));
        ASSERT_TRUE(Save(m_document.get(), m_old).Succeeded);
        m_oldContent = qimtest::ContentOf(*m_document);
    }
    void TearDown() override {
        qimtest::FreeSharedState(m_state);
        DocumentFileTest::TearDown();
    }

    static void AddType(kest::IDocument* document, const std::wstring& name) {
        qim::IViewportTitleType::Create(document, name);
    }

    // Saves `document` over a fresh copy of the old file in a child process.
    // `killAfter`: the child is killed that long after it starts (negative: it runs to its end).
    int SaveInChild(kest::IDocument* document, int64_t exitBefore, Clock::duration killAfter) {
        fs::copy_file(m_old, m_work, fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove(m_work + "-journal", ec);
        *m_state = qimtest::FaultVfsState();
        m_state->ExitBefore = exitBefore;
        const pid_t child = ::fork();
        if (child == 0) {
            qimtest::FaultVfs vfs(m_state);
            const bool saved = kest::DocumentFile::Save(document, m_work).Succeeded;
            ::_exit(saved ? 0 : 1);
        }
        if (killAfter >= Clock::duration::zero()) {
            std::this_thread::sleep_for(killAfter);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    // The file must open with one of the two contents, the one the phase allows.
    void Check(int status, const qimtest::Content& newContent, Counts& counts) {
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(finished || qimtest::WasKilled(status)) << "the save failed in the child, status " << status;
        const Phase phase = finished || m_state->JournalDeleted ? Phase::After
                            : m_state->FirstMainWrite           ? Phase::During
                                                                : Phase::Before;
        ++counts.Kills[static_cast<int>(phase)];
        kest::DocumentFileResult opened = Open(m_work);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        const qimtest::Content content = qimtest::ContentOf(*opened.Document);
        const bool isOld = content == m_oldContent, isNew = content == newContent;
        ASSERT_TRUE(isOld || isNew) << "a mixed file: " << content.Elements << " elements";
        EXPECT_TRUE(isOld || phase != Phase::Before) << "killed before the file was written, yet it changed";
        EXPECT_TRUE(isNew || phase != Phase::After) << "killed after the commit, yet the old content is back";
        counts.OldContent += isOld;
        counts.NewContent += isNew;
        // A journal killed before its first sync is left, but it is never rolled back.
        EXPECT_FALSE(qimtest::HasHotJournal(m_work));
        EXPECT_EQ(qimtest::IntegrityCheck(m_work), "ok");
    }

    // Kills spread over the save by time and by file operation.
    void KillAtManyPoints(kest::IDocument* document, const qimtest::Content& newContent, const char* what) {
        const Clock::time_point start = Clock::now();
        const int status = SaveInChild(document, 0, Clock::duration(-1));
        const Clock::duration length = Clock::now() - start;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const qimtest::FaultVfsState whole = *m_state;
        ASSERT_GT(whole.FirstMainWrite, 0);
        Counts finished;  // the run not killed gives the new content
        Check(status, newContent, finished);
        ASSERT_EQ(finished.NewContent, 1);
        Counts counts;
        const int kills = KillsPerWay();
        for (int i = 0; i < kills && !HasFatalFailure(); ++i)
            Check(SaveInChild(document, 0, length * (i + 1) / kills * 11 / 10), newContent, counts);
        for (int64_t op : qimtest::KillPoints(whole.Operations, whole.FirstMainWrite, kills)) {
            if (HasFatalFailure()) break;
            Check(SaveInChild(document, op, Clock::duration(-1)), newContent, counts);
        }
        std::printf(
            "%s: %d kills over %d file operations (the file first written at %d; %.0f ms): %d before the file was "
            "written, %d while it was "
            "(commit or cache spill), %d after the commit; %d opened old, %d new\n",
            what, 2 * kills, static_cast<int>(whole.Operations), static_cast<int>(whole.FirstMainWrite),
            std::chrono::duration<double, std::milli>(length).count(), counts.Kills[0], counts.Kills[1],
            counts.Kills[2], counts.OldContent, counts.NewContent);
        EXPECT_GT(counts.OldContent, 0);
    }

    qimtest::FaultVfsState* m_state = nullptr;
    std::string m_old, m_work;
    qimtest::Content m_oldContent;
};

TEST_F(SaveKilled, OverAnOlderDocumentLeavesTheOldOrTheNew) {
    auto document = kest::IDocument::Create(L"新文档");
    for (int i = 0; i < kElements * 3 / 2; ++i) AddType(document.get(), L"新类型-" + std::to_wstring(i));
    KillAtManyPoints(document.get(), qimtest::ContentOf(*document), "full save");
}

TEST_F(SaveKilled, IncrementallyLeavesTheOldOrTheNew) {
    kest::DocumentFileResult opened = Open(m_old);
    ASSERT_TRUE(opened.Succeeded);
    kest::IDocument* document = opened.Document.get();
    std::vector<kest::IElement*> elements = document->GetAllElements();
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i % 7 == 3)
            document->DeleteElement(elements[i]->GetElementId());
        else if (i % 2 == 0 && elements[i]->GetBasicInformation())
            elements[i]->GetBasicInformation()->SetName(L"改名-" + std::to_wstring(i));
    }
    for (int i = 0; i < kElements / 4; ++i) AddType(document, L"加类型-" + std::to_wstring(i));
    KillAtManyPoints(document, qimtest::ContentOf(*document), "incremental save");
}

}  // namespace
