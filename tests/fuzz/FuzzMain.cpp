// The entry libFuzzer calls; QIM_FUZZ_TARGET names the target of the binary.
#include "DocumentFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QIM_FUZZ_TARGET(data, size); }
