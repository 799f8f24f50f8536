#pragma once
// The fuzz target of the document file reader, shared by the libFuzzer
// binary and the replay test.
#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;

namespace qimfuzz {

// An in-memory copy of the seed document the input picks, damaged as it says.
// The connection is the fuzzer's, reused by the next input.
sqlite3* ApplyInput(const uint8_t* data, size_t size);
// Opens the database as the document file `name` and checks the outcome;
// aborts with a message on a fault.
void CheckOpen(sqlite3* db, const std::string& name);

}  // namespace qimfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
