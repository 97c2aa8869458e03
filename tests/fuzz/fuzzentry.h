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
// Inputs whose first byte is odd run with --json --plot, so that the report and the plot
// join the set of result files.
//
// After the run the entry checks what the program promises about its files and stops the
// process (abort, with the broken promise on standard error) when one is broken:
// - the exit code is 0, 1, 3 or 6 (the files exist and are named);
// - no file but the inputs, the project file and the result files is left behind (no
//   temporary file, no earlier copy, no journal);
// - exit code 0 leaves the whole set: listing, punch and coordinates files, and the report
//   and plot when asked for;
// - exit code 6 (a failed computation) leaves the error report in the listing, the report
//   and plot when asked for, and no punch or coordinates file;
// - exit codes 1 and 3 (reading failed) leave no result file.
// Then the directory is removed with everything in it.
//
// Returns the program's exit code.
int RunFuzzInput(const std::uint8_t* data, std::size_t size);

} // namespace kelvo

#endif
