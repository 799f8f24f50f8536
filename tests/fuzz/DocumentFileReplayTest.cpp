// Replays the document fuzz targets over the crashers they found and over
// inputs of a fixed-seed generator, so that every test run checks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "DocumentFileFuzz.h"
#include "DocumentSeeds.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* Name;  // the folder of its crashers
    int (*Run)(const uint8_t*, size_t);
    int GeneratedInputs;  // the slower targets try fewer, so that the tests stay quick under valgrind
    size_t MaxLength;
};

const Target kTargets[] = {
    {"document-file", qimfuzz::DocumentFileTarget, 300, 48},
    {"sheet", qimfuzz::SheetTarget, 30, 96},
    {"panel", qimfuzz::PanelTarget, 30, 96},
};

class DocumentFileReplay : public qimtest::DocumentTest {};

TEST_F(DocumentFileReplay, FoundCrashersOpenOrFailCleanly) {
    size_t replayed = 0;
    for (const Target& target : kTargets) {
        const fs::path folder = fs::path(QIM_FUZZ_CRASHERS) / target.Name;
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(std::string(target.Name) + "/" + file.filename().string());
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            target.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

// Short inputs of random mutations, the same on every run.
TEST_F(DocumentFileReplay, GeneratedDamagesOpenOrFailCleanly) {
    for (const Target& target : kTargets) {
        std::mt19937 random(20240611);
        for (int i = 0; i < target.GeneratedInputs; ++i) {
            std::vector<uint8_t> input(1 + random() % target.MaxLength);
            for (uint8_t& b : input) b = static_cast<uint8_t>(random());
            SCOPED_TRACE(std::string(target.Name) + " " + std::to_string(i));
            target.Run(input.data(), input.size());
        }
    }
}

}  // namespace
