// The editor's session on a document of two sheets: refusals that change
// nothing, moves and their undo, edits from many threads, and saving.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "EditorSession.h"
#include "EditorSheets.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace {

using nlohmann::json;

// Gives a test a session over a fresh document with two sheets. m_first and m_second hold the ids
// of what was put on them, and the helpers read boxes and parameters through the session's
// replies, so the tests see what a client would see.
class EditorSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        kest::DebugMessageMgr::GetDebugMessageMgr()->SetEcho(false);
        m_folder = std::filesystem::temp_directory_path() /
                   ("qim-editor-session-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder's name has no process id, so an earlier run may have left one behind. A
        // leftover document would break the check that refused requests write no file.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"editor");
        const kest::ElementId frameType = qimtest::AddEditorTypes(document.get());
        // A fatal failure in SetUp makes the test framework skip the test's body, so no test runs
        // on a half-built document.
        ASSERT_TRUE(frameType.IsValid());
        ASSERT_TRUE(qimtest::AddEditorSheet(document.get(), frameType, 0, m_first));
        ASSERT_TRUE(qimtest::AddEditorSheet(document.get(), frameType, 1, m_second));
        document->Regenerate();
        m_path = (m_folder / "sheets.qimdoc").string();
        // The session takes over the document, so tests reach it through m_session from here on.
        // The path is just handed along; nothing is on disk until Save.
        m_session = std::make_unique<qimsheet::EditorSession>(std::move(document), m_path);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The sheet's selectable elements by id, as the page gets them.
    std::map<int64_t, json> Elements(const qimtest::EditorSheet& sheet) {
        const qimsheet::EditorReply reply = m_session->Sheet(sheet.Sheet);
        EXPECT_EQ(reply.Status, 200);
        std::map<int64_t, json> elements;
        for (const json& element : reply.Body.at("elements")) elements[element["id"].get<int64_t>()] = element;
        return elements;
    }
    // An id that isn't on the sheet gives a null value instead of throwing, and ExpectBoxNear then
    // fails on its size of 0.
    json Box(const qimtest::EditorSheet& sheet, int64_t id) { return Elements(sheet)[id]["box"]; }

    json Parameter(int64_t element, const std::string& name) {
        const qimsheet::EditorReply panel = m_session->Panel(element);
        for (const json& parameter : panel.Body["parameters"])
            if (parameter["name"] == name) return parameter;
        // ADD_FAILURE marks the test as failed but doesn't leave it, so a value still has to be
        // returned.
        ADD_FAILURE() << "element " << element << " has no parameter " << name << ": " << panel.Body;
        return {};
    }
    // Parameter ids are looked up by the name shown in the panel, so the tests don't depend on how
    // ids are numbered.
    int NameId() { return Parameter(m_first.Title, "标题名称")["id"].get<int>(); }

    std::filesystem::path m_folder;
    std::string m_path;
    qimtest::EditorSheet m_first;
    qimtest::EditorSheet m_second;
    std::unique_ptr<qimsheet::EditorSession> m_session;
};

// A box is two corners, x and y of one and then of the other, so dx goes to places 0 and 2 and dy
// to 1 and 3. The width is place 2 less place 0.
json Shifted(const json& box, double dx, double dy) {
    return json::array(
        {box[0].get<double>() + dx, box[1].get<double>() + dy, box[2].get<double>() + dx, box[3].get<double>() + dy});
}

void ExpectBoxNear(const json& actual, const json& expected, const char* what) {
    // The size comes first because the loop indexes four places. ASSERT leaves just this helper,
    // and the calling test goes on.
    ASSERT_EQ(actual.size(), 4U) << what;
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i].get<double>(), expected[i].get<double>(), 1e-9) << what;
}

TEST_F(EditorSessionTest, RefusedRequestsAnswerWhyAndChangeNothing) {
    const int name = NameId();
    const int ratio = Parameter(m_first.Title, "比例")["id"].get<int>();
    // Taken after the lookups and before the requests, this is the state that each refusal is
    // compared with.
    const json before = m_session->State().Body;
    const json box = Box(m_first, m_first.Title);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* What;
        // Requests are stored as calls and run one by one in the loop, so a change in the state is
        // pinned to the case that caused it.
        std::function<qimsheet::EditorReply()> Request;
        int Status;
        const char* Message;
    };
    // The statuses follow a pattern: 404 for an id that isn't found or is of the wrong kind for a
    // sheet, 409 for a change that isn't allowed now, and 400 for a distance that is NaN or too
    // large.
    const std::vector<Case> cases = {
        {"the empty name", [&] { return m_session->Edit(m_first.Title, name, ""); }, 409, "validator"},
        {"the read-only ratio", [&] { return m_session->Edit(m_first.Title, ratio, "1:1"); }, 409, "read-only"},
        {"an unknown element", [&] { return m_session->Edit(987654, name, "x"); }, 404, "no element"},
        {"an unknown parameter", [&] { return m_session->Edit(m_first.Title, 987654, "x"); }, 404, "no parameter"},
        {"a panel of no element", [&] { return m_session->Panel(987654); }, 404, "no element"},
        {"a sheet that is a title", [&] { return m_session->Sheet(m_first.Title); }, 404, "no sheet"},
        {"a move of the sheet itself", [&] { return m_session->Move(m_first.Sheet, 1, 0); }, 409, "not a title"},
        {"a move by NaN", [&] { return m_session->Move(m_first.Title, nan, 0); }, 400, "finite"},
        {"a move too far", [&] { return m_session->Move(m_first.Title, 0, 1e9); }, 400, "finite"},
        {"undo with nothing done", [&] { return m_session->Undo(); }, 409, "nothing to undo"},
        {"redo with nothing undone", [&] { return m_session->Redo(); }, 409, "nothing to redo"},
    };
    for (const Case& c : cases) {
        const qimsheet::EditorReply reply = c.Request();
        EXPECT_EQ(reply.Status, c.Status) << c.What;
        // A reply without an error text yields an empty string here, which fails the search
        // instead of throwing.
        EXPECT_NE(reply.Body.value("error", "").find(c.Message), std::string::npos) << c.What << ": " << reply.Body;
        EXPECT_EQ(m_session->State().Body, before) << c.What;
    }
    // The box and the name are read again from the sheet and the panel, so the test doesn't rest
    // on the state alone.
    ExpectBoxNear(Box(m_first, m_first.Title), box, "the title after the refusals");
    EXPECT_EQ(Parameter(m_first.Title, "标题名称")["value"], "平面图1");
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(EditorSessionTest, MovesKeepTheTitlesOffsetFollowTheFrameAndUndoToTheStart) {
    const std::map<int64_t, json> start = Elements(m_first);
    const json secondStart = Box(m_second, m_second.Viewport);
    ASSERT_EQ(m_session->Edit(m_first.Title, NameId(), "首层平面布置图").Status, 200);
    // The longer name widens the title, so later title positions are measured from this box and
    // not from the start.
    const json renamed = Box(m_first, m_first.Title);
    EXPECT_GT(renamed[2].get<double>() - renamed[0].get<double>(),
              start.at(m_first.Title)["box"][2].get<double>() - start.at(m_first.Title)["box"][0].get<double>());

    ASSERT_EQ(m_session->Move(m_first.Title, 20, -3).Status, 200);
    ExpectBoxNear(Box(m_first, m_first.Title), Shifted(renamed, 20, -3), "the dragged title");
    ASSERT_EQ(m_session->Move(m_first.Viewport, -15, 40).Status, 200);
    // The title follows its viewport and keeps its own drag: (20, -3) + (-15, 40) = (5, 37).
    ExpectBoxNear(Box(m_first, m_first.Title), Shifted(renamed, 5, 37), "the title after its viewport");
    ASSERT_EQ(m_session->Move(m_first.Frame, 7, 11).Status, 200);
    const std::map<int64_t, json> moved = Elements(m_first);
    // The frame carries both along: the viewport ends at (-15, 40) + (7, 11) = (-8, 51), and the
    // title at (5, 37) + (7, 11) = (12, 48).
    ExpectBoxNear(moved.at(m_first.Viewport)["box"], Shifted(start.at(m_first.Viewport)["box"], -8, 51),
                  "the viewport after its frame");
    ExpectBoxNear(moved.at(m_first.Title)["box"], Shifted(renamed, 12, 48), "the title after the frame");
    ExpectBoxNear(Box(m_second, m_second.Viewport), secondStart, "the other sheet's viewport");

    // Four steps, one for the rename and three for the moves. What followed a viewport or frame
    // must come back in the same step as the move itself.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m_session->Undo().Status, 200) << "undo " << i;
    // Elements without a box are passed over, as there is no place to compare.
    for (const auto& [id, element] : Elements(m_first))
        if (element.contains("box")) ExpectBoxNear(element["box"], start.at(id)["box"], "after every undo");
    EXPECT_EQ(Parameter(m_first.Title, "标题名称")["value"], "平面图1");
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m_session->Redo().Status, 200) << "redo " << i;
    for (const auto& [id, element] : Elements(m_first))
        if (element.contains("box")) ExpectBoxNear(element["box"], moved.at(id)["box"], "after every redo");

    // A new change after an undo: what was undone can no longer be redone.
    ASSERT_EQ(m_session->Undo().Status, 200);
    // The undo above leaves the frame's move ready to redo; this move has to discard it.
    ASSERT_EQ(m_session->Move(m_first.Title, 1, 0).Status, 200);
    EXPECT_FALSE(m_session->State().Body["canRedo"].get<bool>());
    EXPECT_EQ(m_session->Redo().Status, 409);
}

TEST_F(EditorSessionTest, EditsFromManyThreadsAreAppliedOneAfterTheOther) {
    const json box = Box(m_first, m_first.Title);
    const int64_t version = m_session->State().Body["version"].get<int64_t>();
    constexpr int64_t kThreads = 4;
    constexpr int64_t kMoves = 10;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int64_t t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            // Reading the sheet between moves mixes reads with changes from other threads. The
            // replies aren't looked at here: a lost or refused move shows up later as a box short
            // of its full shift.
            for (int64_t i = 0; i < kMoves; ++i) {
                m_session->Move(m_first.Title, 1, 0);
                m_session->Sheet(m_first.Sheet);
            }
        });
    // Joining first means the checks below see the finished result, with no thread still using the
    // session.
    for (std::thread& thread : threads) thread.join();
    ExpectBoxNear(Box(m_first, m_first.Title), Shifted(box, static_cast<double>(kThreads * kMoves), 0),
                  "after every thread's moves");
    // Four threads with ten moves make 40 steps of one unit, and the version rises by one for each
    // move. The sheet reads must not raise it.
    EXPECT_EQ(m_session->State().Body["version"].get<int64_t>(), version + kThreads * kMoves);
}

TEST_F(EditorSessionTest, SavingWritesTheEditsAndAFailedSaveKeepsThemUnsaved) {
    ASSERT_EQ(m_session->Edit(m_first.Title, NameId(), "首层平面图").Status, 200);
    EXPECT_TRUE(m_session->IsDirty());
    std::filesystem::create_directories(m_path);  // a folder where the file should be
    const qimsheet::EditorReply failed = m_session->Save();
    EXPECT_EQ(failed.Status, 500);
    EXPECT_NE(failed.Body.value("error", "").find("sheets.qimdoc"), std::string::npos) << failed.Body;
    // The edit must still count as unsaved, or the user would lose it without being told.
    EXPECT_TRUE(m_session->IsDirty());
    // This remove deletes a folder just when it is empty, so it also shows that the failed save
    // left nothing inside.
    std::filesystem::remove(m_path);

    const qimsheet::EditorReply saved = m_session->Save();
    ASSERT_EQ(saved.Status, 200) << saved.Body;
    EXPECT_FALSE(saved.Body["dirty"].get<bool>());
    // The file is opened into a new document, so the name checked below comes from disk and not
    // from the session's memory. The title is found by its old id, which must therefore survive
    // saving.
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    kest::ParameterPanelEntry entry;
    ASSERT_TRUE(kest::ParameterPanel(opened.Document->GetElement(kest::ElementId(m_first.Title)))
                    .FindEntry(L"标题名称", entry));
    EXPECT_EQ(entry.ValueText, L"首层平面图");
}

}  // namespace
