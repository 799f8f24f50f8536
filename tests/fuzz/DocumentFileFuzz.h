#pragma once
// The fuzz target of the document file reader, shared by the libFuzzer
// binary and the replay test.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qimfuzz {

// Writes to `path` the seed document the input picks, damaged as it says.
void ApplyInput(const uint8_t* data, size_t size, const std::string& path);
// Opens `path` and checks the outcome; aborts with a message on a fault.
void CheckOpen(const std::string& path);

}  // namespace qimfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
