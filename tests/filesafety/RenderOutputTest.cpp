// What `qim-sheet render` leaves in its folder: whole pictures put in place
// by a rename, never written through a link, nothing at all when a write
// fails or a sheet cannot be drawn; and what `set`, `params` and `list` do
// with texts that are not fit for a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "DocumentFileFixture.h"
#include "FileSafety.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RenderOutput : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        qimtest::QimSheetRun demo({"demo"}, m_folder);
        ASSERT_EQ(demo.Finish(), 0) << demo.Err();
        std::smatch match;
        ASSERT_TRUE(std::regex_search(demo.Out(), match, std::regex("frame element ([0-9]+)"))) << demo.Out();
        m_frame = match[1];
        m_doc = Path("demo.qimdoc");
        fs::remove_all(Path("sheets"));
    }
    int Render(const std::string& folder, qimtest::QimSheetRun::Options options = {}) {
        qimtest::QimSheetRun run({"render", m_doc, folder}, m_folder, options);
        const int code = run.Finish();
        m_err = run.Err();
        return code;
    }
    std::string m_doc, m_frame, m_err;
};

// A link planted at a picture's name is replaced, its target untouched; an
// existing picture is replaced whole (a hard link to it keeps the old one).
TEST_F(RenderOutput, ReplacesWhatIsAtAPicturesNameWithoutWritingThroughIt) {
    const fs::path out = Path("out");
    fs::create_directories(out);
    Write(Path("precious.txt"), "precious");
    fs::create_symlink(Path("precious.txt"), out / "建施-01.svg");
    Write(out / "建施-02.svg", "old picture");
    fs::create_hard_link(out / "建施-02.svg", Path("kept.svg"));
    ASSERT_EQ(Render(out.string()), 0) << m_err;
    EXPECT_EQ(Bytes(Path("precious.txt")), "precious");
    EXPECT_FALSE(fs::is_symlink(out / "建施-01.svg"));
    EXPECT_NE(Bytes(out / "建施-01.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(Bytes(Path("kept.svg")), "old picture");
    EXPECT_NE(Bytes(out / "建施-02.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"建施-01.svg", "建施-02.svg", "建施-03.svg"}));
}

// A folder that is a link is refused: the pictures would land where it points.
TEST_F(RenderOutput, RefusesAFolderThatIsALink) {
    fs::create_directories(Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Path("linked"));
    EXPECT_EQ(Render(Path("linked")), 1);
    EXPECT_NE(m_err.find("qim-sheet render: " + Path("linked") + " is a symbolic link"), std::string::npos) << m_err;
    EXPECT_TRUE(Entries(Path("elsewhere")).empty());
}

// A disk that fills up (a file size limit stands for it): the reason is
// given and no file is left, not even an empty one or a part of one.
TEST_F(RenderOutput, AFailedWriteSaysWhyAndLeavesNothing) {
    const fs::path out = Path("full");
    fs::create_directories(out);
    EXPECT_EQ(Render(out.string(), {0, 2000}), 1);
    EXPECT_NE(m_err.find("cannot write " + (out / "建施-01.svg").string() + ": File too large"), std::string::npos)
        << m_err;
    EXPECT_TRUE(Entries(out).empty());
}

// A sheet whose own view is missing or is the sheet itself: an error naming
// the sheet, and no picture of any sheet.
TEST_F(RenderOutput, ASheetWithoutItsViewIsAnErrorAndNothingIsDrawn) {
    const std::string sheetOfFirst =
        "element_id = (SELECT min(o.element_id) FROM main.object o JOIN main.layout l ON l.id = o.layout"
        " WHERE l.class_id = 'kest::IDrawingLayout') AND layout IN (SELECT id FROM main.layout WHERE class_id = "
        "'kest::IDrawingLayout')";
    const std::string original = Bytes(m_doc);
    for (const std::string& view : {std::string("999999"), std::string("element_id")}) {
        SCOPED_TRACE("view " + view);
        Write(m_doc, original);
        Sql(m_doc, "UPDATE main.object SET data = json_set(data, '$[0]', " + view + ") WHERE " + sheetOfFirst);
        EXPECT_EQ(Render(Path("out")), 1);
        EXPECT_NE(m_err.find(m_doc + ": sheet \"建施-01\" has no view of its own"), std::string::npos) << m_err;
        EXPECT_FALSE(fs::exists(Path("out")));
    }
}

// Control characters in stored names are escaped on a terminal and replaced
// in a picture; a value that is not UTF-8 is refused and nothing is saved.
TEST_F(RenderOutput, TextsUnfitForATerminalOrAPictureAreEscapedOrRefused) {
    qimtest::QimSheetRun marked({"set", m_doc, m_frame, "图纸名称", "MARK"}, m_folder);
    ASSERT_EQ(marked.Finish(), 0) << marked.Err();
    // The sheet's name, in its frame, its view and its title block.
    for (const char* table : {"object", "element"})
        Sql(m_doc, std::string("UPDATE main.") + table +
                       " SET data = replace(data, '\"MARK\"', '\"\\u001b[2J\\u0000\\u0007\"')");
    qimtest::QimSheetRun params({"params", m_doc, m_frame}, m_folder);
    ASSERT_EQ(params.Finish(), 0) << params.Err();
    EXPECT_NE(params.Out().find("= \\x1B[2J\\x00\\x07\t"), std::string::npos) << params.Out();
    qimtest::QimSheetRun list({"list", m_doc}, m_folder);
    ASSERT_EQ(list.Finish(), 0) << list.Err();
    EXPECT_NE(list.Out().find("\\x1B[2J\\x00\\x07"), std::string::npos) << list.Out();
    for (const std::string& out : {params.Out(), list.Out()})
        EXPECT_EQ(out.find_first_of(std::string("\x1B\x07\0", 3)), std::string::npos);

    ASSERT_EQ(Render(Path("out")), 0) << m_err;
    const std::string replaced = Bytes(fs::path(Path("out")) / "_[2J__.svg");
    EXPECT_NE(replaced.find("\xEF\xBF\xBD[2J\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << replaced;
    for (const std::string& name : Entries(Path("out"))) {
        const std::string svg = Bytes(fs::path(Path("out")) / name);
        for (char ch : svg) {
            const auto byte = static_cast<unsigned char>(ch);
            ASSERT_TRUE(byte >= 0x20 || ch == '\n' || ch == '\t' || ch == '\r') << name << " holds byte " << int(byte);
        }
    }

    const std::string before = Bytes(m_doc);
    for (const char* value : {"\xED\xA0\x80", "a\xFF", "\xC0\xAF"}) {
        qimtest::QimSheetRun set({"set", m_doc, m_frame, "图纸名称", value}, m_folder);
        EXPECT_EQ(set.Finish(), 1);
        EXPECT_NE(set.Err().find("the value is not valid UTF-8 text; " + m_doc + " is unchanged"), std::string::npos)
            << set.Err();
    }
    EXPECT_EQ(Bytes(m_doc), before);
}

}  // namespace
