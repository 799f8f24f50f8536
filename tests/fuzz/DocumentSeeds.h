#pragma once
// Good document files that the fuzz target damages: made once per process.
#include <string>
#include <vector>

namespace qimfuzz {

// The paths of the seed files: a title type; a probe holding a property of
// every stored type; a sheet with a viewport, text styles and a title with
// its graphics. Also the folder they are in, for scratch files.
const std::vector<std::string>& SeedFiles();
// Old documents, one for each document upgrader and one for all four.
const std::vector<std::string>& OldSeedFiles();
const std::string& ScratchFolder();

}  // namespace qimfuzz
