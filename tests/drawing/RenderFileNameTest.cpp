/*
 * Checks how sheet names become file names and what the render command leaves on disk. One test
 * feeds names straight to SafeFileName; the fixture tests save the document into a temporary
 * folder, run RunRender on that file and compare the exit code, the console output and the
 * folder's contents with what is expected. Both put the console stream's buffer back before they
 * check anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "Commands.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"

namespace {

namespace fs = std::filesystem;

TEST(SheetFileNames, SeparatorsAndLeadingDotsCannotLeaveTheFolder) {
    // A leading dot, a separator, a reserved character and a tab each become one underscore:
    // "../etc/passwd" gives two for the dots and one per slash. Dots inside a name stay, and an
    // empty name still yields "_".
    const struct {
        const char* Name;
        const char* File;
    } cases[] = {
        {"建施-01", "建施-01"},
        {"../etc/passwd", "___etc_passwd"},
        {"..", "__"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {".hidden", "_hidden"},
        {"a..b", "a..b"},
        {"", "_"},
        {"tab\there", "tab_here"},
    };
    for (const auto& c : cases) EXPECT_EQ(qimsheet::SafeFileName(c.Name), c.File) << c.Name;
}

// A saved document whose sheet names would climb out of the folder or clash once made safe.
class RenderFiles : public qimtest::DocumentTest {};

TEST_F(RenderFiles, EverySheetIsDrawnInsideTheFolderUnderADistinctName) {
    const fs::path work = fs::temp_directory_path() / ("qim-render-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "out");
    auto* sheets = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
    // The first two names both turn into "___逃出", so the second file must take the suffix "-2".
    for (const wchar_t* name : {L"../逃出", L"..\\逃出", L"平面"})
        ASSERT_NE(sheets->CreateDrawingLayout(name, nullptr), nullptr);
    const std::string file = (work / "doc.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), file).Succeeded);

    std::ostringstream captured;
    // The old buffer must be back before captured is destroyed, or std::cout would keep writing
    // into a dead buffer.
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    const int code = qimsheet::RunRender({file, (work / "out").string()});
    std::cout.rdbuf(saved);
    EXPECT_EQ(code, 0) << captured.str();

    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(work / "out")) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"___逃出.svg", "___逃出-2.svg", "平面.svg"}));
    // The two entries are the saved document and the out folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2) << "nothing beside the folder";
    fs::remove_all(work);
}

// A PDF set needs a page: a document without sheets is refused and nothing is written.
TEST_F(RenderFiles, APdfOfNoSheetsIsRefused) {
    const fs::path work = fs::temp_directory_path() / ("qim-render-pdf-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string file = (work / "empty.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), file).Succeeded);
    std::ostringstream said;
    std::streambuf* saved = std::cerr.rdbuf(said.rdbuf());
    const int code = qimsheet::RunRender({file, (work / "out").string(), "--format", "pdf"});
    std::cerr.rdbuf(saved);
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.str().find("there is no sheet to draw; nothing was written"), std::string::npos) << said.str();
    // The test never creates out itself, so its absence shows that the refusal comes before any
    // output is made.
    EXPECT_FALSE(fs::exists(work / "out"));
    fs::remove_all(work);
}

}  // namespace
