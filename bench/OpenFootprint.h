#pragma once
// What an opened document holds in memory, as the allocator counts it and as
// the kernel does, measured in a fresh process so that no earlier open's
// freed pages hide what this one needs.
#include <cstddef>
#include <string>

namespace bench {

struct Footprint {
    size_t Allocated = 0;  // bytes in blocks handed out (as the allocator rounds them)
    size_t Committed = 0;  // bytes the allocator holds from the system
    size_t Resident = 0;   // bytes of the process in memory
};

// The allocator's and the kernel's figures now.
Footprint FootprintNow();
// The allocator the program runs on.
const char* AllocatorName();

// What opening `path` adds to a fresh run of this program; all zero when it fails.
Footprint OpenFootprintInFreshProcess(const std::string& path);
// In the fresh run: when the arguments ask for an open's footprint, prints
// it and answers true with the exit status in `status`.
bool RunOpenFootprint(int argc, char** argv, int& status);

}  // namespace bench
