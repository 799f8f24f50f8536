// The description reader: what a drafter's file gives, and where it is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "SetDescription.h"
#include "SheetArrangement.h"

namespace {

using qimsheet::ReadSetDescription;

// A sheet with one plan, to which a case adds or in which it replaces lines.
const std::string kSheet =
    "[[sheet]]\n"
    "name = \"建施-01\"\n"
    "number = 1\n"
    "paper = \"A3\"\n"
    "\n"
    "[[sheet.view]]\n"
    "name = \"一层平面图\"\n"
    "kind = \"plan\"\n"
    "scale = \"1:100\"\n"
    "size = [24000, 15000]\n";

// Only the first place where from stands is changed: in kSheet, "name = " would hit the sheet and
// not its view. A from that is missing counts as a failure and the text comes back as it was;
// without that check a case would go on with the unaltered sheet.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One faulty description and the error it has to give. Line and Column count from one and point at
// the value, the key or the table header that is at fault. Message is only a part of the error, so
// the wording around it can change without touching the case.
struct BadCase {
    const char* What;
    std::string Text;
    int Line;
    int Column;
    const char* Message;
};

// Named, not dumped byte by byte (with the struct's padding) when gtest lists the cases.
void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.What; }

// Holds no state of its own; what a case needs comes from GetParam().
class BadDescriptionTest : public ::testing::TestWithParam<BadCase> {};

// The text is handed over directly, and "set.toml" is the name it goes by, which has to come back
// at the front of the error.
TEST_P(BadDescriptionTest, IsRefusedWithItsPlaceAndWhatWasExpected) {
    const BadCase& bad = GetParam();
    const qimsheet::DescriptionResult result = ReadSetDescription(bad.Text, "set.toml");
    // Stops here when the text is accepted, since there is then no error to compare.
    ASSERT_FALSE(result.Succeeded) << bad.What;
    // For the scale of zero this gives "set.toml:9:9: ", the quote that opens "1:0" behind the
    // eight characters of "scale = ".
    const std::string place = "set.toml:" + std::to_string(bad.Line) + ":" + std::to_string(bad.Column) + ": ";
    // rfind from position 0 can match only at the very start, so the error has to begin with the
    // place; a place further inside does not count.
    EXPECT_EQ(result.Error.rfind(place, 0), 0U) << bad.What << ": " << result.Error;
    EXPECT_NE(result.Error.find(bad.Message), std::string::npos) << bad.What << ": " << result.Error;
}

// Files of librecad-data: a plan symbol in millimetres, and a file that is no drawing.
const char* const kSofa = "/usr/share/librecad/library/plan/architect/Chair-sofa-V.dxf";
// This file has to exist on the machine: that sets its case apart from the missing content file,
// where the error is "names no file".
const char* const kNoDrawing = "/usr/share/librecad/qm/librecad_it.qm";

const std::string kPlaced = Replace(kSheet, "size = [24000, 15000]\n", "size = [24000, 15000]\nat = [20, 30]\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescriptionTest,
    ::testing::Values(
        BadCase{"not TOML", "[sheet\nname = 1\n", 1, 7, "expected"},
        BadCase{"a key twice", kSheet + "size = [1, 2]\n", 11, 8, "cannot redefine"},
        BadCase{"a misspelt top key", "[[sheets]]\nname = \"x\"\n", 1, 3, "unknown key \"sheets\" in the description"},
        BadCase{"a misspelt view key", Replace(kSheet, "scale =", "scael = \"1:50\"\nscale ="), 9, 1,
                "unknown key \"scael\" in [[sheet.view]]"},
        BadCase{"a scale of zero", Replace(kSheet, "\"1:100\"", "\"1:0\""), 9, 9, "\"scale\" must be a scale such as"},
        BadCase{"a negative scale", Replace(kSheet, "\"1:100\"", "\"1:-100\""), 9, 9, "\"scale\" must be a scale"},
        BadCase{"a scale as a fraction", Replace(kSheet, "\"1:100\"", "\"1/100\""), 9, 9, "\"scale\" must be a scale"},
        BadCase{"a scale as a number", Replace(kSheet, "\"1:100\"", "0.01"), 9, 9, "\"scale\" must be a scale"},
        BadCase{"no scale", Replace(kSheet, "scale = \"1:100\"\n", ""), 6, 1, "missing key \"scale\""},
        BadCase{"a number as text", Replace(kSheet, "number = 1", "number = \"1\""), 3, 10,
                "\"number\" must be a whole number"},
        BadCase{"two sheets with one number", kSheet + Replace(kSheet, "建施-01", "建施-02"), 13, 10,
                "another [[sheet]] has the number 1"},
        BadCase{"two sheets with one name", kSheet + Replace(kSheet, "number = 1", "number = 2"), 12, 8,
                "another [[sheet]] has this name"},
        BadCase{"two views with one name", kSheet + kSheet.substr(kSheet.find("[[sheet.view]]")), 12, 8,
                "another view named \"一层平面图\""},
        BadCase{"a view larger than its paper", Replace(kSheet, "[24000, 15000]", "[48000, 15000]"), 10, 8,
                "the view cannot fit its paper (A3 landscape)"},
        BadCase{"a placed view off its paper", Replace(kPlaced, "[20, 30]", "[300, 30]"), 11, 6,
                "the viewport placed here leaves its paper"},
        BadCase{"a placed view left of the frame's border", kPlaced, 11, 6,
                "the viewport placed here leaves its paper"},
        BadCase{"a placed view on the title block", Replace(kPlaced, "[20, 30]", "[170, 30]"), 11, 6,
                "covers its title block (A3 landscape)"},
        BadCase{"views that leave no room",
                kSheet + Replace(kSheet.substr(kSheet.find("[[sheet.view]]")), "一层", "二层"), 11, 1,
                "no room left on the paper (A3 landscape)"},
        BadCase{"placed and arranged views on one sheet",
                kPlaced + Replace(kSheet.substr(kSheet.find("[[sheet.view]]")), "一层", "二层"), 12, 1,
                "give every view of a sheet its place"},
        BadCase{"a missing content file", kSheet + "content = \"no-such-plan.dxf\"\n", 11, 11,
                "\"content\" names no file"},
        BadCase{"a missing title block template", "[project]\ntitle_block = \"no-block.dxf\"\n\n" + kSheet, 2, 15,
                "\"title_block\": no-block.dxf"},
        BadCase{"a sheet's missing title block template",
                Replace(kSheet, "paper = \"A3\"\n", "paper = \"A3\"\ntitle_block = \"none.dxf\"\n"), 5, 15,
                "\"title_block\": none.dxf"},
        BadCase{"content that is no DXF file", kSheet + "content = \"" + kNoDrawing + "\"\n", 11, 11,
                "\"content\" cannot be shown: /usr/share/librecad/qm/librecad_it.qm"},
        BadCase{"a region that holds nothing of the drawing",
                kSheet + "content = \"" + kSofa + "\"\nregion = [10000, 10000, 20000, 20000]\n", 12, 10,
                "holds nothing inside the region"},
        BadCase{"a region turned round", kSheet + "content = \"" + kSofa + "\"\nregion = [0, 0, -750, -650]\n", 12, 10,
                "\"region\" must be four numbers [x0, y0, x1, y1] with x0 < x1"},
        BadCase{"content in centimetres", kSheet + "content = \"" + kSofa + "\"\nunits = \"cm\"\n", 12, 9,
                "\"units\" must be \"mm\" or \"m\""},
        BadCase{"a region without content", kSheet + "region = [0, 0, 1, 1]\n", 11, 10,
                "\"region\" needs a \"content\" drawing"},
        BadCase{"a view without size or content", Replace(kSheet, "size = [24000, 15000]\n", ""), 6, 1,
                "missing key \"size\""},
        BadCase{"an unknown kind", Replace(kSheet, "\"plan\"", "\"roof\""), 8, 8,
                "\"kind\" must be plan, section, elevation or detail"},
        BadCase{"a plan without name", Replace(kSheet, "name = \"一层平面图\"\n", ""), 6, 1, "missing key \"name\""},
        BadCase{"an unknown paper", Replace(kSheet, "\"A3\"", "\"B5\""), 4, 9,
                "\"paper\" must be A0, A1, A2, A3 or A4"},
        BadCase{"an unknown orientation", Replace(kSheet, "paper = \"A3\"", "paper = \"A3\"\norientation = \"wide\""),
                5, 15, "\"orientation\" must be landscape or portrait"},
        BadCase{"a title type not described", Replace(kSheet, "number = 1", "number = 1\ntitle_type = \"索引\""), 4, 14,
                "no [[title_type]] is named \"索引\""},
        BadCase{"a text style not described", kSheet + "name_style = \"宋体_5\"\n", 11, 14,
                "no [[text_style]] is named \"宋体_5\""},
        BadCase{"title style 2", "[[title_type]]\nname = \"t\"\nstyle = 2\n", 3, 9, "\"style\" must be 1 or 3"},
        BadCase{"a negative distance", "[[title_type]]\nname = \"t\"\nname_to_line = -1\n", 3, 16,
                "\"name_to_line\" must be a number above zero"},
        BadCase{"a colour by name", "[[text_style]]\nname = \"s\"\ncolour = \"red\"\n", 3, 10,
                "\"colour\" must be a colour"},
        BadCase{"a project as text", "project = \"x\"\n", 1, 11, "\"project\" must be a table"},
        BadCase{"a size of one number", Replace(kSheet, "[24000, 15000]", "[24000]"), 10, 8,
                "\"size\" must be two numbers"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // gtest takes only ASCII letters, digits and underscores in a test's name and refuses two
        // alike, so each What has to stay unique after the change: "title style 2" becomes
        // title_style_2.
        std::string name = info.param.What;
        // The cast matters for a byte above 127, which as a negative char lies outside what
        // isalnum accepts.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(SetDescriptionTest, GivesTheSetWithDefaultsAndArrangesUnplacedViews) {
    // kSheet ends inside its view, so the title_type and name_style added behind it belong to that
    // view until the next [[sheet.view]] opens. The second view leaves out its name, which a
    // detail may do and a plan may not.
    const std::string text =
        "[project]\nname = \"住宅\"\nstage = \"施工图\"\n"
        "[[title_type]]\nname = \"索引\"\nstyle = 3\n"
        "[[text_style]]\nname = \"窄\"\nheight = 5\nwidth_factor = 0.8\ncolour = \"#FF0000\"\n" +
        Replace(kSheet, "paper = \"A3\"", "paper = \"A1\"\norientation = \"portrait\"") +
        "title_type = \"索引\"\nname_style = \"窄\"\n"
        "[[sheet.view]]\nkind = \"detail\"\nscale = \"1:20\"\nsize = [3000, 2400]\n";
    const qimsheet::DescriptionResult result = ReadSetDescription(text, "set.toml");
    ASSERT_TRUE(result.Succeeded) << result.Error;
    const qimsheet::SetDescription& set = result.Description;
    EXPECT_EQ(set.Project.Name, L"住宅");
    EXPECT_EQ(set.Project.Stage, L"施工图");
    ASSERT_EQ(set.TitleTypes.size(), 1U);
    EXPECT_EQ(set.TitleTypes[0].Style, 3);
    // LineToLine is not in the text, nor is the Font checked below: both show the reader's
    // defaults.
    EXPECT_DOUBLE_EQ(set.TitleTypes[0].LineToLine, 1.2);
    ASSERT_EQ(set.TextStyles.size(), 1U);
    // Red stays in the highest byte, as it is written; with the bytes reversed this would be
    // 0x0000FF.
    EXPECT_EQ(set.TextStyles[0].Colour, 0xFF0000U);
    EXPECT_EQ(set.TextStyles[0].Font, L"黑体");
    ASSERT_EQ(set.Sheets.size(), 1U);
    const qimsheet::SheetPlan& sheet = set.Sheets[0];
    EXPECT_FALSE(sheet.Paper.Landscape);
    // A1 is 841 x 594, and standing upright it has the short side as its width.
    EXPECT_DOUBLE_EQ(sheet.Paper.Width, 594.0);
    ASSERT_EQ(sheet.Views.size(), 2U);
    EXPECT_EQ(sheet.Views[0].TitleType, L"索引");
    EXPECT_EQ(sheet.Views[0].NameStyle, L"窄");
    // Without a name the view goes by a key the reader makes up.
    EXPECT_EQ(sheet.Views[1].Key, "#1");
    EXPECT_EQ(sheet.Views[1].ScaleDenominator, 20);
    // Arranged: the plan from the top left, the detail beside it, both above the title block.
    const qimsheet::ViewPlan& plan = sheet.Views[0];
    const qimsheet::ViewPlan& detail = sheet.Views[1];
    EXPECT_FALSE(plan.Placed);
    // Y is the lower edge, measured up from the bottom of the paper. The plan is 15000 / 100 = 150
    // high, so its top edge has to lie at 821, 20 below the top of the paper.
    EXPECT_DOUBLE_EQ(plan.Y + 150.0, 841.0 - 20.0);
    EXPECT_GE(plan.X, 20.0);
    // The plan is 240 wide, and the strict comparison asks for a gap behind it. The detail is 3000
    // / 20 = 150 wide and has to end at 574 or before, 20 short of the right edge.
    EXPECT_GT(detail.X, plan.X + 240.0);
    EXPECT_LE(detail.X + 150.0, 594.0 - 20.0);
}

// A2 is 594 x 420 and "+1/4" lengthens the long side only: 594 x 1.25 = 742.5, for which 743 is
// expected. Without an orientation the long side lies across; portrait swaps the two.
TEST(SetDescriptionTest, APaperNameIsAStandardSizeLengthenedOrNot) {
    // The literals differ in length, but std::tuple holds each as a const char*, so the entries
    // share one type, as the braced list requires.
    for (const auto& [line, width, height] :
         {std::tuple{"paper = \"A2+1/4\"", 743.0, 420.0},
          std::tuple{"paper = \"A2+1/4\"\norientation = \"portrait\"", 420.0, 743.0},
          std::tuple{"paper = \"A0\"", 1189.0, 841.0}}) {
        const qimsheet::DescriptionResult result =
            ReadSetDescription(Replace(kSheet, "paper = \"A3\"", line), "set.toml");
        ASSERT_TRUE(result.Succeeded) << line << ": " << result.Error;
        const qimsheet::SheetPaper& paper = result.Description.Sheets[0].Paper;
        // Pairs compare exactly, so an unrounded 742.5 would fail here.
        EXPECT_EQ(std::make_pair(paper.Width, paper.Height), std::make_pair(width, height)) << line;
    }
}

TEST(SetDescriptionTest, ViewsThatDoNotShareARowGoOnTheNextShelfAboveTheTitleBlock) {
    // A2 upright is 420 wide, too narrow for two views of 240, and 594 high, enough for two of 150
    // with their titles.
    std::string text = Replace(kSheet, "\"A3\"", "\"A2\"\norientation = \"portrait\"");
    // Repeats only the view's part of kSheet, from its header to the end, so the copy joins the
    // same sheet. Its name has to change, since two views of one name are refused.
    text += Replace(kSheet.substr(kSheet.find("[[sheet.view]]")), "一层", "二层");
    const qimsheet::DescriptionResult result = ReadSetDescription(text, "set.toml");
    ASSERT_TRUE(result.Succeeded) << result.Error;
    const auto& views = result.Description.Sheets[0].Views;
    // The same left edge at a lower height shows that the second view opened a new shelf. Its top
    // edge is Y + 150.
    EXPECT_DOUBLE_EQ(views[0].X, views[1].X);
    EXPECT_LT(views[1].Y + 150.0, views[0].Y - 10.0);  // the first title's band between them
    // Above the title block with its office fields, inside the frame's border.
    const qimsheet::SheetArea area = qimsheet::AreaOf(result.Description.Sheets[0].Paper);
    // The lower view is the one that could reach the block, so its bottom edge is held against the
    // block's top.
    EXPECT_GE(views[1].Y, area.Block.GetMaxPoint().Y());
    EXPECT_GE(views[0].X, area.Border.GetMinPoint().X());
}

TEST(SetDescriptionTest, AContentFileIsFoundBesideTheDescription) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qim-description-test";
    std::filesystem::create_directories(folder);
    // One line from (0, 0) to (1, 0.5) and one from (3, 2) to (4, 2), in metres.
    std::ofstream(folder / "plan.dxf") << "0\nSECTION\n2\nENTITIES\n"
                                          "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0.5\n"
                                          "0\nLINE\n8\n0\n10\n3\n20\n2\n11\n4\n21\n2\n0\nENDSEC\n0\nEOF\n";
    // The drawing spans x 0 to 4 and y 0 to 2, and with units "m" each of these counts as 1000, so
    // the view becomes 4000 x 2000.
    const std::string unsized = Replace(kSheet, "size = [24000, 15000]\n", "content = \"plan.dxf\"\nunits = \"m\"\n");
    const std::string file = (folder / "set.toml").string();
    // No set.toml is written to the folder: the text is passed in, and its name tells the reader
    // where to look for plan.dxf.
    const qimsheet::DescriptionResult sized = ReadSetDescription(kSheet + "content = \"plan.dxf\"\n", file);
    const qimsheet::DescriptionResult whole = ReadSetDescription(unsized, file);
    // The region is given in the drawing's own units: 2.5 - 0.5 = 2 wide and 1 high, so 2000 x
    // 1000. The region sets the size, not the shorter piece of line that lies in it.
    const qimsheet::DescriptionResult region = ReadSetDescription(unsized + "region = [0.5, 0, 2.5, 1]\n", file);
    // Removed ahead of the first ASSERT, which on failure would leave the test and the folder
    // behind. The readings are complete by now, so the checks below need no file.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(sized.Succeeded) << sized.Error;
    const qimsheet::ViewPlan& given = sized.Description.Sheets[0].Views[0];
    // Content keeps what the drafter wrote, while Drawing.File is the path it was found at.
    EXPECT_EQ(given.Content, "plan.dxf");
    EXPECT_EQ(given.Drawing.File, (folder / "plan.dxf").string());
    // The appended line is 11, and the value follows the ten characters of "content = ". Kept with
    // the drawing, the place can still be named after the reading.
    EXPECT_EQ(given.Drawing.Place, file + ":11:11");
    // A given size wins over the extent of the drawing.
    EXPECT_EQ(given.Width, 24000);
    // Without a size the view is as large as the drawing, or its region, in millimetres.
    ASSERT_TRUE(whole.Succeeded) << whole.Error;
    EXPECT_DOUBLE_EQ(whole.Description.Sheets[0].Views[0].Width, 4000);
    EXPECT_DOUBLE_EQ(whole.Description.Sheets[0].Views[0].Height, 2000);
    ASSERT_TRUE(region.Succeeded) << region.Error;
    EXPECT_DOUBLE_EQ(region.Description.Sheets[0].Views[0].Width, 2000);
    EXPECT_DOUBLE_EQ(region.Description.Sheets[0].Views[0].Height, 1000);
}

// A line from the origin to (width, height): a block of that extent.
std::string BlockDxf(int width, int height) {
    // One slanting line is enough to span the extent both ways, from the zeros of codes 10, 20 and
    // 30 to the end point in 11, 21 and 31.
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n" + std::to_string(width) + "\n21\n" +
           std::to_string(height) + "\n31\n0\n0\nENDSEC\n0\nEOF\n";
}

// Arranged views keep clear of a template's block by its extent; a block
// that leaves no room refuses the sheet.
TEST(SetDescriptionTest, ATemplatesExtentIsWhatViewsKeepClearOf) {
    // A folder name of its own: sharing the one above, two tests run at the same time could remove
    // each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qim-description-template-test";
    std::filesystem::create_directories(folder);
    // On A3, 297 high with the border 5 above the bottom edge, this block reaches up to 65 and
    // leaves 232, enough for a view of 150. The tall one reaches 275 and leaves only 22.
    std::ofstream(folder / "wide.dxf") << BlockDxf(410, 60);
    std::ofstream(folder / "tall.dxf") << BlockDxf(410, 270);
    const std::string set = (folder / "set.toml").string();
    const std::string project = "[project]\ntitle_block = \"wide.dxf\"\n\n";
    const qimsheet::DescriptionResult wide = ReadSetDescription(project + kSheet, set);
    // Only the project's part is changed, so the two readings differ in nothing but the block.
    const qimsheet::DescriptionResult tall = ReadSetDescription(Replace(project, "wide", "tall") + kSheet, set);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(wide.Succeeded) << wide.Error;
    const qimsheet::SheetPlan& sheet = wide.Description.Sheets[0];
    EXPECT_EQ(sheet.TitleBlock, (folder / "wide.dxf").string());
    EXPECT_EQ(sheet.BlockWidth, 410.0);
    EXPECT_EQ(sheet.BlockHeight, 60.0);
    EXPECT_GT(sheet.Views[0].Y, 5.0 + 60.0) << "above the block on A3's border";
    ASSERT_FALSE(tall.Succeeded);
    // The same error as for a view larger than its paper, though here the view alone would fit and
    // the block takes the room.
    EXPECT_NE(tall.Error.find("cannot fit its paper"), std::string::npos) << tall.Error;
}

TEST(SetDescriptionTest, AMissingFileIsNamed) {
    // Nothing was read, so the error names the file without a line and column.
    const qimsheet::DescriptionResult result = qimsheet::ReadSetDescriptionFile("/nonexistent/set.toml");
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(result.Error, "/nonexistent/set.toml: cannot read the file");
}

}  // namespace
