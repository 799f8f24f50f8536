// Replays the document file fuzz target over the crashers it found and over
// inputs of a fixed-seed generator, so that every test run checks the reader.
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

class DocumentFileReplay : public qimtest::DocumentTest {};

TEST_F(DocumentFileReplay, FoundCrashersOpenOrFailCleanly) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(QIM_FUZZ_CRASHERS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

// Short inputs of random mutations, the same on every run.
TEST_F(DocumentFileReplay, GeneratedDamagesOpenOrFailCleanly) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> input(1 + random() % 48);
        for (uint8_t& b : input) b = static_cast<uint8_t>(random());
        SCOPED_TRACE(i);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

}  // namespace
