// The libFuzzer target: every input runs the whole program (fuzzentry.h). Built by the
// KELVO_FUZZ option of the CMake project with clang; scripts/fuzz.sh runs a campaign.
// Linked into the replay test as well, where nothing calls it.

#include <cstddef>
#include <cstdint>

#include "fuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvo::RunFuzzInput(data, size);
    return 0;
}
