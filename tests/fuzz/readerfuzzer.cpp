// The libFuzzer target of the input reader alone, in memory (readerentries.h). Built by the
// KELVO_FUZZ option of the CMake project with clang; scripts/fuzz.sh runs a campaign.

#include <cstddef>
#include <cstdint>

#include "readerentries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvo::RunReaderInput(data, size);
    return 0;
}
