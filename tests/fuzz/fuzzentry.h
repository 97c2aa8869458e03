#ifndef KELVO_TESTS_FUZZ_FUZZENTRY_H
#define KELVO_TESTS_FUZZ_FUZZENTRY_H

#include <cstddef>
#include <cstdint>

namespace kelvo {

// One run of the whole program on one fuzz input, shared by the libFuzzer target
// (kelvofuzzer.cpp) and the replay of the corpus (replay_test.cpp).
//
// The input is split at its first NUL byte: the bytes before it are the active file, the
// bytes after it the passive file (empty when there is no NUL byte). Both are written into a
// fresh directory under the system's temporary directory together with a project file that
// names them, and the program runs on that project file as from the command line, its
// standard output and error discarded. A point outside the grid geoid, which ends the
// program with exit code 1, ends the run the same way without ending the process.
//
// After the run the entry checks what the program promises about its files and stops the
// process (abort, with the broken promise on standard error) when one is broken:
// - the exit code is 0, 1 or 3 (the files exist and are named);
// - no file but the inputs, the project file and the three result files is left behind (no
//   temporary file);
// - exit code 0 leaves the results listing, and the punch and coordinates files both or
//   neither of them (a failed computation); any other exit code leaves no result file.
// Then the directory is removed with everything in it.
//
// Returns the program's exit code.
int RunFuzzInput(const std::uint8_t* data, std::size_t size);

} // namespace kelvo

#endif
