/*
 * Checks that DXF files are read into drawings and that stored DXF text becomes UTF-8. Pairs and
 * TitleBlockFile build file contents in memory, the DxfFiles fixture writes them to a temporary
 * folder, and DxfReader::Read gets the resulting path. One test follows a full file through to its
 * entities and blocks, another expects refusals, and the text cases call DecodeDxfText directly
 * without a file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DxfReader.h"
#include "DxfText.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the files of one test.
class DxfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders, which TearDown deletes whole.
        m_folder = fs::temp_directory_path() / ("qim-dxf-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_folder / name;
        // Binary mode keeps carriage returns and NUL bytes as given. The unnamed stream dies at
        // the end of this statement, so the file is flushed and closed before the reader gets its
        // path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_folder;
};

// Group codes and values, one a line, as DXF files hold them.
std::string Pairs(std::initializer_list<std::pair<int, const char*>> pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// A title block drawn as CAD programs write it: a block with a line and an
// attribute definition, inserted with its attribute filled, and loose
// entities of every kind the reader keeps.
std::string TitleBlockFile() {
    // Order matters, since a group belongs to the entity begun by the last code 0. The 42 of the
    // LWPOLYLINE follows its first 10 and 20, so that bulge falls on vertex 0. The ATTRIB stands
    // between its INSERT, whose 66 announces attributes, and SEQEND. The SPLINE is there to be
    // skipped and counted.
    return Pairs({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}}) +
           Pairs({{0, "SECTION"},
                  {2, "TABLES"},
                  {0, "TABLE"},
                  {2, "LAYER"},
                  {70, "1"},
                  {0, "LAYER"},
                  {2, "title-block"},
                  {70, "0"},
                  {62, "7"},
                  {6, "CONTINUOUS"},
                  {0, "ENDTAB"},
                  {0, "ENDSEC"}}) +
           Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"},          {2, "TB"},          {70, "2"},
                  {10, "5"},      {20, "6"},     {30, "0"},    {0, "LINE"},       {8, "title-block"}, {10, "0"},
                  {20, "0"},      {11, "130"},   {21, "0"},    {0, "ATTDEF"},     {8, "title-block"}, {10, "2"},
                  {20, "4"},      {40, "3.5"},   {1, "?"},     {3, "Sheet name"}, {2, "NAME"},        {70, "0"},
                  {0, "ENDBLK"},  {0, "ENDSEC"}}) +
           Pairs({{0, "SECTION"}, {2, "ENTITIES"},
                  {0, "LINE"},    {8, "frame"},
                  {62, "1"},      {10, "0"},
                  {20, "0"},      {11, "841"},
                  {21, "594"},    {0, "ARC"},
                  {8, "0"},       {10, "10"},
                  {20, "20"},     {40, "5"},
                  {50, "0"},      {51, "90"},
                  {0, "CIRCLE"},  {8, "0"},
                  {10, "1"},      {20, "2"},
                  {40, "3"},      {0, "LWPOLYLINE"},
                  {8, "0"},       {90, "3"},
                  {70, "1"},      {10, "0"},
                  {20, "0"},      {42, "1"},
                  {10, "10"},     {20, "0"},
                  {10, "10"},     {20, "10"},
                  {0, "TEXT"},    {8, "text"},
                  {10, "30"},     {20, "40"},
                  {40, "2.5"},    {1, "\\U+56FE\\U+7EB8 45%%d"},
                  {50, "90"},     {7, "hei"},
                  {0, "INSERT"},  {8, "title-block"},
                  {66, "1"},      {2, "TB"},
                  {10, "700"},    {20, "10"},
                  {0, "ATTRIB"},  {8, "title-block"},
                  {10, "702"},    {20, "14"},
                  {40, "3.5"},    {1, "Plan"},
                  {2, "NAME"},    {70, "0"},
                  {0, "SEQEND"},  {0, "SPLINE"},
                  {8, "0"},       {0, "ENDSEC"},
                  {0, "EOF"}});
}

TEST_F(DxfFiles, TheEntitiesBlocksAndAttributesOfATitleBlockAreRead) {
    const qimdxf::DxfReadResult read = qimdxf::DxfReader::Read(Write("block.dxf", TitleBlockFile()));
    ASSERT_TRUE(read.Succeeded) << read.Error;
    const qimdxf::DxfDrawing& drawing = read.Drawing;
    EXPECT_EQ(drawing.Version, "AC1015");
    // Layers come from the LAYER table: frame and text are used by entities but have no entry
    // there, so they aren't listed.
    EXPECT_EQ(drawing.Layers, std::vector<std::string>{"title-block"});

    const qimdxf::DxfEntities& loose = drawing.Entities;
    ASSERT_EQ(loose.Lines.size(), 1U);
    EXPECT_EQ(loose.Lines[0].Properties.Layer, "frame");
    EXPECT_EQ(loose.Lines[0].Properties.Color, 1);
    // This line has no group 30 or 31 in the file, so z has to come out as 0.
    EXPECT_EQ(loose.Lines[0].To, kest::Vector3d(841, 594, 0));
    ASSERT_EQ(loose.Arcs.size(), 2U);
    EXPECT_DOUBLE_EQ(loose.Arcs[0].EndDegrees, 90);
    EXPECT_DOUBLE_EQ(loose.Arcs[1].EndDegrees - loose.Arcs[1].StartDegrees, 360) << "a circle is a full turn";
    ASSERT_EQ(loose.Polylines.size(), 1U);
    EXPECT_TRUE(loose.Polylines[0].Closed);
    ASSERT_EQ(loose.Polylines[0].Vertices.size(), 3U);
    EXPECT_DOUBLE_EQ(loose.Polylines[0].Vertices[0].Bulge, 1);
    ASSERT_EQ(loose.Texts.size(), 1U);
    EXPECT_EQ(loose.Texts[0].Content, "图纸 45°");
    EXPECT_EQ(loose.Texts[0].Style, "hei");
    EXPECT_NEAR(loose.Texts[0].Degrees, 90, 1e-9);
    EXPECT_EQ(read.Skipped, (std::map<std::string, int>{{"SPLINE", 1}}));

    ASSERT_EQ(loose.Inserts.size(), 1U);
    const qimdxf::DxfInsert& insert = loose.Inserts[0];
    EXPECT_EQ(insert.Block, "TB");
    EXPECT_EQ(insert.At, kest::Vector3d(700, 10, 0));
    // The ATTRIB goes to its insert and not to the loose texts, which is why Texts above holds a
    // single entry.
    ASSERT_EQ(insert.Attributes.size(), 1U);
    EXPECT_EQ(insert.Attributes[0].Tag, "NAME");
    EXPECT_EQ(insert.Attributes[0].Content, "Plan");

    const qimdxf::DxfBlock* block = drawing.FindBlock("TB");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Base, kest::Vector3d(5, 6, 0));
    EXPECT_EQ(block->Entities.Lines.size(), 1U);
    ASSERT_EQ(block->Entities.AttributeDefinitions.size(), 1U);
    const qimdxf::DxfText& definition = block->Entities.AttributeDefinitions[0];
    EXPECT_EQ(definition.Tag, "NAME");
    EXPECT_EQ(definition.Content, "?");
    // The point stays in the block's own coordinates: neither the base (5, 6) nor the insertion
    // point (700, 10) is added.
    EXPECT_EQ(definition.At, kest::Vector3d(2, 4, 0));
    EXPECT_DOUBLE_EQ(definition.Height, 3.5);
}

TEST_F(DxfFiles, WhatIsNoDxfFileIsRefusedNamingTheFileAndWhy) {
    const std::string whole = TitleBlockFile();
    const struct {
        const char* Name;
        // A std::string, because the binary case holds a NUL. Its explicit length of 22 counts 18
        // characters of text, the line end, 0x1A and that NUL.
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"empty.dxf", "", "is empty"},
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x01\x02", "binary DXF"},
        {"notes.dxf", "this is a note\nnot a drawing\n", "holds no DXF section"},
        {"cut.dxf", whole.substr(0, whole.size() / 2), "cut short"},
        {"garbage.dxf", std::string(4096, '\xff'), "holds no DXF section"},
        {"odd-codes.dxf",
         Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1e999"}, {20, "nan"}, {99999, "x"}, {0, "ENDSEC"}}),
         "cut short"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.Name, c.Bytes);
        const qimdxf::DxfReadResult read = qimdxf::DxfReader::Read(path);
        EXPECT_FALSE(read.Succeeded) << c.Name;
        // rfind with position 0 can match at the start alone, so the message must begin with the
        // path, a colon and a space.
        EXPECT_EQ(read.Error.rfind(path + ": ", 0), 0U) << read.Error;
        EXPECT_NE(read.Error.find(c.Reason), std::string::npos) << read.Error;
    }
    // A path that isn't there and a folder must fail in the same form; the wording after the path
    // is left open.
    for (const std::string& path : {(m_folder / "missing.dxf").string(), m_folder.string()}) {
        const qimdxf::DxfReadResult read = qimdxf::DxfReader::Read(path);
        EXPECT_FALSE(read.Succeeded);
        EXPECT_EQ(read.Error.rfind(path + ": ", 0), 0U) << read.Error;
    }
}

// What can't be decoded must not vanish: an escape with too few digits stays as written, and the
// lone surrogate D800 becomes U+FFFD while the x after it survives. A byte that isn't UTF-8, such
// as E9, is read through a code page. The %%u marks are dropped and %%% gives one percent sign.
TEST(DxfText, EscapesAndCodePagesBecomeUtf8) {
    const struct {
        std::string Stored;
        const char* Text;
    } cases[] = {
        {"\\U+56FE\\U+53F7", "图号"},
        {"%%c50 %%p0.5 %%%", "\u230050 \u00B10.5 %"},
        {"%%uunderlined%%u", "underlined"},
        {"\\U+12", "\\U+12"},
        {"\\U+D800x", "\uFFFDx"},
        {"caf\xe9", "caf\u00e9"},
        {"50%", "50%"},
    };
    for (const auto& c : cases) EXPECT_EQ(qimdxf::DecodeDxfText(c.Stored), c.Text) << c.Stored;
}

}  // namespace
