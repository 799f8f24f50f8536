// Documents edited by someone who wants harm: SQL of their own in the file,
// texts that are not text, texts too long to handle, ids at the top of the
// range. Each small fixture is a saved document changed by SQL; each must be
// refused with an error naming the file and what is wrong, or open and work.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "DocumentFileFixture.h"
#include "FileSafety.h"
#include "QimViewportTitleType.h"
#include "kest/Element.h"
#include "kest/Regeneration.h"
#include "kest/StringUtil.h"
#include "kest/SvgDrawing.h"

namespace {

// "MARK" is the title type's name, as the element's first stored value.
std::string InName(const std::string& replacement) {
    return "UPDATE element SET data = replace(data, 'MARK', " + replacement + ");";
}

struct HostileCase {
    const char* What;
    std::string Sql;
    // A part of the error after the file's name; empty: the file opens.
    std::string Error;
};

class HostileFile : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        m_mark = qim::IViewportTitleType::Create(m_document.get(), L"MARK")->GetElementId().AsInt64();
        qim::IViewportTitleType::Create(m_document.get(), L"另一个");
        m_file = Path("hostile.qimdoc");
    }
    // A fresh copy of the document, changed by `sql`.
    void Build(const std::string& sql) {
        std::remove(m_file.c_str());
        ASSERT_TRUE(Save(m_document.get(), m_file).Succeeded);
        Sql(m_file, sql);
    }
    std::string Opened(const std::function<void(kest::IDocument&)>& check = {}) {
        kest::DocumentFileResult opened = Open(m_file);
        if (opened.Succeeded && check) check(*opened.Document);
        return kest::ToUtf8(opened.Error);
    }
    int64_t m_mark = 0;
    std::string m_file;
};

TEST_F(HostileFile, IsRefusedNamingTheFileAndTheFault) {
    const std::string big = "replace(hex(zeroblob(524289)), '0', 'x')";  // 1 MiB and 2 bytes
    const std::string huge = "replace(hex(zeroblob(9 * 1048576)), '0', 'x')";
    const HostileCase cases[] = {
        {"a trigger", "CREATE TRIGGER wipe AFTER DELETE ON element BEGIN DELETE FROM object; END;",
         "holds trigger \"wipe\", which a document file does not have"},
        {"a view", "CREATE VIEW names AS SELECT id FROM element;", "holds view \"names\""},
        {"a virtual table", "CREATE VIRTUAL TABLE search USING fts5(x);", "holds virtual table \"search\""},
        {"a table of its own", "CREATE TABLE loot(x);", "holds table \"loot\""},
        {"an index (kept)", "CREATE INDEX by_kind ON element(kind);", ""},
        {"surrogate bytes", InName("CAST(X'EDA080' AS TEXT)"), "value \"Name\" is not valid UTF-8 text"},
        {"a code past U+10FFFF", InName("CAST(X'F4908080' AS TEXT)"), "value \"Name\" is not valid UTF-8 text"},
        {"a cut sequence", InName("CAST(X'E4B8' AS TEXT)"), "value \"Name\" is not valid UTF-8 text"},
        {"the escape of half a pair", InName("'\\ud800'"), "its values are not a list of stored values"},
        {"the escape of the low half", InName("'\\udc00x'"), "its values are not a list of stored values"},
        {"the escape of a whole pair", InName("'\\ud83d\\ude00'"), ""},
        {"a document name that is not UTF-8", "UPDATE meta SET value = CAST(X'41ED' AS TEXT) WHERE key = 'name';",
         "the document's name is not valid UTF-8 text"},
        {"a text past 1 MiB", InName(big), "value \"Name\" is a text of 1048578 bytes, more than the 1048576"},
        {"a row past 16 MiB", InName(huge), "bytes, more than the 16777216 a row may have"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.What);
        Build(c.Sql);
        const std::string error = Opened();
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error.rfind("\"" + m_file + "\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
}

// A file that gained a trigger after the document was read: the save is
// refused before anything runs, so the trigger never fires.
TEST_F(HostileFile, ASaveOverAFileWithATriggerWritesNothing) {
    Build("");
    kest::DocumentFileResult opened = Open(m_file);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    Sql(m_file,
        "CREATE TRIGGER wipe AFTER DELETE ON element BEGIN DELETE FROM object; DELETE FROM element; END;"
        "CREATE TRIGGER grow AFTER INSERT ON element BEGIN INSERT INTO meta VALUES(random(), 1); END;");
    const std::vector<std::string> before = Rows(m_file, "SELECT count(*) FROM main.object");
    kest::IElement* mark = opened.Document->GetElement(kest::ElementId(m_mark));
    ASSERT_NE(mark, nullptr);
    mark->GetBasicInformation()->SetName(L"改过");
    const kest::DocumentFileResult saved = Save(opened.Document.get(), m_file);
    EXPECT_FALSE(saved.Succeeded);
    EXPECT_EQ(kest::ToUtf8(saved.Error), "\"" + m_file +
                                             "\": holds trigger \"wipe\", which a document file does not have; it was "
                                             "not overwritten");
    EXPECT_EQ(Rows(m_file, "SELECT count(*) FROM main.object"), before);
    EXPECT_EQ(Rows(m_file, "SELECT count(*) FROM main.meta"), (std::vector<std::string>{"4"}));
}

// Tables changed under an open document: the save says what SQLite found wrong.
TEST_F(HostileFile, ASaveIntoChangedTablesSaysWhatIsWrong) {
    Build("");
    kest::DocumentFileResult opened = Open(m_file);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    Sql(m_file, "ALTER TABLE layout RENAME COLUMN types TO kinds;");
    qim::IViewportTitleType::Create(opened.Document.get(), L"新的");
    const kest::DocumentFileResult saved = Save(opened.Document.get(), m_file);
    EXPECT_FALSE(saved.Succeeded);
    EXPECT_EQ(kest::ToUtf8(saved.Error),
              "\"" + m_file + "\": cannot write to its tables: table layout has no column named types");
}

// What opening refuses is not saved: a name past the limit, or one holding half a pair.
TEST_F(HostileFile, ADocumentWithTextsAFileMayNotHoldIsNotSaved) {
    const std::string& path = m_file;
    kest::IElement* mark = m_document->GetElement(kest::ElementId(m_mark));
    for (const std::wstring& name :
         {std::wstring(kest::DocumentFile::MaxTextBytes + 1, L'x'), std::wstring(L"a\xD800")}) {
        mark->GetBasicInformation()->SetName(name);
        const kest::DocumentFileResult saved = Save(m_document.get(), path);
        EXPECT_FALSE(saved.Succeeded);
        EXPECT_NE(kest::ToUtf8(saved.Error).find("element " + std::to_string(m_mark) + ": value \"Name\" "),
                  std::string::npos)
            << kest::ToUtf8(saved.Error);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    mark->GetBasicInformation()->SetName(std::wstring(kest::DocumentFile::MaxTextBytes / 3, L'字'));
    EXPECT_TRUE(Save(m_document.get(), path).Succeeded);
    EXPECT_EQ(Opened(), "");
}

// The largest id the format allows: the document opens, regenerates, saves
// and opens again (its regeneration data hashed without overflow).
TEST_F(HostileFile, AnElementWithTheLargestIdWorks) {
    const std::string top = "9223372036854775805", mark = std::to_string(m_mark);
    Build("UPDATE element SET id = " + top + " WHERE id = " + mark + "; UPDATE object SET element_id = " + top +
          " WHERE element_id = " + mark + ";");
    kest::DocumentFileResult opened = Open(m_file);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    ASSERT_NE(opened.Document->GetElement(kest::ElementId(9223372036854775805)), nullptr);
    opened.Document->Regenerate();
    const std::string copy = Path("copy.qimdoc");
    ASSERT_TRUE(Save(opened.Document.get(), copy).Succeeded);
    kest::DocumentFileResult again = Open(copy);
    ASSERT_TRUE(again.Succeeded) << kest::ToUtf8(again.Error);
    EXPECT_NE(again.Document->GetElement(kest::ElementId(9223372036854775805)), nullptr);
    const std::hash<kest::RegenDataId> hash;
    EXPECT_NE(hash({9223372036854775805, 7, 1}), hash({9223372036854775805, 7, 2}));
}

// A layout numbered at the top of the id range leaves no number for another:
// a save in place says so, where counting on would overflow.
TEST_F(HostileFile, ALayoutAtTheLargestIdRefusesASaveInPlace) {
    const std::string top = "9223372036854775807", last = "(SELECT max(id) FROM layout)";
    Build("UPDATE element SET layout = " + top + " WHERE layout = " + last + "; UPDATE object SET layout = " + top +
          " WHERE layout = " + last + "; UPDATE layout SET id = " + top + " WHERE id = " + last + ";");
    kest::DocumentFileResult opened = Open(m_file);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    const kest::DocumentFileResult saved = Save(opened.Document.get(), m_file);
    EXPECT_FALSE(saved.Succeeded);
    EXPECT_NE(kest::ToUtf8(saved.Error).find("no further layout can be numbered"), std::string::npos)
        << kest::ToUtf8(saved.Error);
    EXPECT_EQ(Opened(), "");
}

// Stored texts reach a terminal and a picture: neither gets what it cannot take.
TEST_F(HostileFile, TextsThatReachATerminalOrAPictureAreMadeSafe) {
    using kest::StringUtil;
    const struct {
        std::string Text;
        bool Utf8;
        std::string Terminal;
        std::string Xml;
    } cases[] = {
        {"图纸 a&b", true, "图纸 a&b", "图纸 a&amp;b"},
        {std::string("a\0b", 3), true, "a\\x00b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\x1B[2Jbell\x07", true, "\\x1B[2Jbell\\x07", "\xEF\xBF\xBD[2Jbell\xEF\xBF\xBD"},
        {"tab\tline\n", true, "tab\\x09line\\x0A", "tab\tline\n"},
        {"c1\xC2\x9B", true, "c1\\x9B", "c1\xC2\x9B"},
        {"half\xED\xA0\x80", false, "half\\xED\\xA0\\x80", "half\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past\xF4\x90\x80\x80", false, "past\\xF4\\x90\\x80\\x80",
         "past\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"long\xC0\xAF", false, "long\\xC0\\xAF", "long\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut\xE4\xB8", false, "cut\\xE4\\xB8", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringUtil::TerminalText(c.Text));
        EXPECT_EQ(StringUtil::IsValidUtf8(c.Text), c.Utf8);
        EXPECT_EQ(StringUtil::TerminalText(c.Text), c.Terminal);
        EXPECT_EQ(kest::SvgDrawing::EscapeXml(c.Text), c.Xml);
    }
}

}  // namespace
