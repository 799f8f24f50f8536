#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SheetFixture.h"

namespace {

namespace fs = std::filesystem;

// The sheet document with its title type copied until the file holds many
// batches of rows (the read-ahead hands over 64 rows first, doubling up to
// 4096, and keeps 4 batches ahead), more after an early place than it keeps.
class ReadAhead : public qimtest::SheetFileTest {
protected:
    static constexpr int64_t kFirstCopy = 100000;
    // Under valgrind fewer, still many batches and more than the read-ahead keeps after the first.
    const int64_t m_copies = std::getenv("QIM_UNDER_VALGRIND") ? 3000 : 12000;

    void SetUp() override {
        SheetFileTest::SetUp();
        m_large = Path("large.qimdoc");
        ASSERT_TRUE(Save(m_document.get(), m_large).Succeeded);
        const std::string type = std::to_string(m_typeId.AsInt64());
        const std::string copies = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k + 1 < " +
                                   std::to_string(m_copies) + ")";
        const std::string first = std::to_string(kFirstCopy);
        Sql(m_large, "BEGIN;" + copies + " INSERT INTO main.element SELECT " + first + " + k, " + first +
                         " + k, kind, layout, data FROM main.element, n WHERE id = " + type + ";" + copies +
                         " INSERT INTO main.object SELECT " + first +
                         " + k, ord, slot, layout, data FROM main.object, n"
                         " WHERE element_id = " +
                         type +
                         ";"
                         "UPDATE main.meta SET value = " +
                         std::to_string(kFirstCopy + m_copies) + " WHERE key = 'next_element_id'; COMMIT");
    }

    // The text of what opening `path` both ways reports and builds, checked to be the same.
    static std::string OpenedBothWays(const std::string& path, kest::DocumentFileResult& ahead) {
        ahead = kest::DocumentFile::Open(path, kest::DocumentFile::ReadAhead::On);
        const std::string text = OpenedText(ahead);
        EXPECT_EQ(text, OpenedText(kest::DocumentFile::Open(path)));
        return text;
    }

    std::string m_large;
};

TEST_F(ReadAhead, BuildsTheSameDocumentAsReadingOnOneThread) {
    ASSERT_GT(std::stoll(Rows(m_large, "SELECT (SELECT count(*) FROM main.element) + count(*) FROM main.object")[0]),
              2 * m_copies);
    kest::DocumentFileResult ahead;
    OpenedBothWays(m_large, ahead);
    ASSERT_TRUE(ahead.Succeeded) << kest::ToUtf8(ahead.Error);
    EXPECT_EQ(ahead.Document->GetAllElements().size(), m_document->GetAllElements().size() + m_copies);

    // Saved again, each document writes the rows the other writes.
    const kest::DocumentFileResult direct = kest::DocumentFile::Open(m_large);
    const std::string fromAhead = Path("ahead.qimdoc"), fromDirect = Path("direct.qimdoc");
    ASSERT_TRUE(Save(ahead.Document.get(), fromAhead).Succeeded);
    ASSERT_TRUE(Save(direct.Document.get(), fromDirect).Succeeded);
    for (const char* sql :
         {"SELECT * FROM main.element ORDER BY id", "SELECT * FROM main.object ORDER BY element_id, ord",
          "SELECT * FROM main.layout ORDER BY id"})
        EXPECT_EQ(Rows(fromAhead, sql), Rows(fromDirect, sql)) << sql;
}

// A damage anywhere stops the reading with the error a read on one thread
// gives, while the thread is blocked ahead or has ended; nothing hangs or leaks.
TEST_F(ReadAhead, StopsAtTheFirstDamageWithTheSameError) {
    const std::string early = std::to_string(kFirstCopy + 2), middle = std::to_string(kFirstCopy + m_copies / 2),
                      last = std::to_string(kFirstCopy + m_copies - 1);
    struct Case {
        std::string name;
        std::string sql;
        std::string expected;
    };
    const Case cases[] = {
        {"unknown kind early", "UPDATE main.element SET kind = 'nope' WHERE id = " + early,
         "element " + early + ": kind \"nope\" is not known to this host"},
        {"object values in the middle", "UPDATE main.object SET data = '[' WHERE element_id = " + middle,
         "its values are not a list of stored values"},
        {"object key in the middle", "UPDATE main.object SET ord = 'x' WHERE element_id = " + middle,
         "object: a row's key is not a whole number"},
        {"element row last", "UPDATE main.element SET seq = -1 WHERE id = " + last,
         "element " + last + ": -1 is not a valid sequence number"},
        {"objects of no element after the last",
         "INSERT INTO main.object SELECT element_id + 1, ord, slot, layout, data FROM main.object WHERE element_id = " +
             last,
         "object rows for element " + std::to_string(kFirstCopy + m_copies) + ", which is not stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("damaged.qimdoc");
        fs::copy_file(m_large, path, fs::copy_options::overwrite_existing);
        Sql(path, c.sql);
        kest::DocumentFileResult ahead;
        OpenedBothWays(path, ahead);
        EXPECT_FALSE(ahead.Succeeded);
        EXPECT_NE(kest::ToUtf8(ahead.Error).find(c.expected), std::string::npos) << kest::ToUtf8(ahead.Error);
    }
}

// A page damaged under the rows fails the step that reaches it, on the
// read-ahead thread; its message reaches the reader at the same row.
TEST_F(ReadAhead, PassesOnSqliteErrorsFromItsThread) {
    const std::string path = Path("torn.qimdoc");
    fs::copy_file(m_large, path);
    const auto size = static_cast<std::streamoff>(fs::file_size(path));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(size * 3 / 4);
    const std::string garbage(4096, '\xff');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    file.close();
    kest::DocumentFileResult ahead;
    const std::string text = OpenedBothWays(path, ahead);
    EXPECT_FALSE(ahead.Succeeded) << text;
    EXPECT_NE(text.find("malformed"), std::string::npos) << text;
}

}  // namespace
