#pragma once
// Good document files that the fuzz target damages: made once per process.
#include <string>
#include <vector>

namespace qimfuzz {

// The paths of the seed files: a title type; a probe holding a property of
// every stored type; a sheet with a viewport, text styles and a title with
// its graphics. Also the folder they are in, for scratch files.
const std::vector<std::string>& SeedFiles();
// The seeds only the wide inputs pick: a sheet as the application makes one
// (visibility filter, viewports, titles of both types, frame, annotation) and
// the old documents, one for each document upgrader and one for all four.
const std::vector<std::string>& WideSeedFiles();
const std::string& ScratchFolder();

}  // namespace qimfuzz
