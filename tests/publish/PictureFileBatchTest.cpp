// A document's files written as one batch on several threads: all of them
// under their names with their bytes, or, when one cannot be, none of the
// batch's new files left behind and the error naming the one that failed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PictureFileBatch.h"

namespace {

namespace fs = std::filesystem;

// Tests in one process share the folder path, so it is emptied before and after each of them; no
// test may count on files from another.
class PictureFileBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        m_folder = fs::temp_directory_path() / ("qim-picture-batch-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Name, length and letter all follow from the index, so a file holding another picture's bytes
    // is caught: picture 3 is sheet-3.svg with 103 times 'd'.
    static std::vector<qimsheet::PictureFile> Pictures(int count) {
        std::vector<qimsheet::PictureFile> pictures;
        pictures.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            pictures.push_back(
                {"sheet-" + std::to_string(i) + ".svg", std::string(100 + i, static_cast<char>('a' + i % 26))});
        return pictures;
    }

    // The folder's entries, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // The iterator throws when the folder is missing, so a test expecting no entries still
        // needs the folder itself to be there. Its order is unspecified, hence the sort.
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file that cannot be opened reads as an empty string, which matches no picture, since the
    // shortest has 100 bytes.
    std::string Read(const std::string& name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path m_folder;
};

TEST_F(PictureFileBatchTest, FilesAddedFromSeveralThreadsAreCommittedOnSeveralUnderTheirNames) {
    const std::vector<qimsheet::PictureFile> pictures = Pictures(24);
    qimsheet::PictureFileBatch batch(m_folder.string());
    std::string error;
    ASSERT_TRUE(batch.Prepare(error)) << error;
    // An old file of the same name is replaced.
    { std::ofstream(m_folder / pictures[3].FileName) << "old"; }
    std::vector<std::thread> threads;
    // Sized before the threads start, with one slot each, so no two threads write the same string
    // and no slot moves under a reference.
    std::vector<std::string> errors(4);
    for (size_t t = 0; t < errors.size(); ++t)
        threads.emplace_back([&, t] {
            // Thread t takes every fourth picture from t on: thread 1 adds 1, 5, 9, 13, 17 and 21.
            // It stops at its first failure, leaving the reason in its slot.
            for (size_t i = t; i < pictures.size(); i += errors.size())
                if (!batch.Add(pictures[i], errors[t])) return;
        });
    // The slots may be read only after the joins.
    for (std::thread& thread : threads) thread.join();
    for (const std::string& e : errors) ASSERT_EQ(e, "");
    // Five differs from the four adding threads and does not divide 24, so the shares cannot come
    // out even.
    ASSERT_TRUE(batch.Commit(error, 5)) << error;
    std::vector<std::string> names;
    for (const qimsheet::PictureFile& picture : pictures) {
        names.push_back(picture.FileName);
        EXPECT_EQ(Read(picture.FileName), picture.Svg) << picture.FileName;
    }
    // Sorted as strings, like Entries, with sheet-10 before sheet-2. Comparing whole lists also
    // catches temporary files left behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(), names);
}

TEST_F(PictureFileBatchTest, AFileThatCannotTakeItsNameLeavesNoNewFileAndIsNamed) {
    const std::vector<qimsheet::PictureFile> pictures = Pictures(12);
    qimsheet::PictureFileBatch batch(m_folder.string());
    std::string error;
    ASSERT_TRUE(batch.Prepare(error)) << error;
    // A folder, not empty, where a sheet's file would go: the rename over it fails.
    fs::create_directories(m_folder / pictures[7].FileName / "inside");
    // The obstacle is already there, yet every Add has to succeed: the failure belongs to Commit.
    for (const qimsheet::PictureFile& picture : pictures) ASSERT_TRUE(batch.Add(picture, error)) << error;
    EXPECT_FALSE(batch.Commit(error, 4));
    EXPECT_NE(error.find(pictures[7].FileName), std::string::npos) << error;
    // The blocking folder is an entry too, so names are searched for ".tmp" instead of expecting
    // an empty folder.
    for (const std::string& name : Entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(PictureFileBatchTest, ABatchNotCommittedLeavesNothing) {
    {
        // The inner scope destroys the batch, without a Commit, before the folder is listed.
        qimsheet::PictureFileBatch batch(m_folder.string());
        std::string error;
        ASSERT_TRUE(batch.Prepare(error)) << error;
        for (const qimsheet::PictureFile& picture : Pictures(3)) ASSERT_TRUE(batch.Add(picture, error)) << error;
    }
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
