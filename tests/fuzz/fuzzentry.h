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
// join the set of result files. The next two bits of the first byte plant leftovers in the
// folder first: none; the result files of an earlier run and temporary files of a killed
// run (a process id no process has); the same with the journal of a commit that run cut
// short (its listing replaced, its earlier listing and punch file kept beside); or the same
// with a planted journal that names a file in a folder beside this one, by absolute path and
// through "..".
//
// After the run the entry checks what the program promises about its files and stops the
// process (abort, with the broken promise on standard error) when one is broken:
// - the exit code is 0, 1, 3 or 6 (the files exist and are named);
// - no file but the inputs, the project file and the result files is left behind (no
//   temporary file, no earlier copy, no journal but the planted one, which is refused; no
//   lock file);
// - nothing in the folder beside it changed;
// - the result files are one run's: exit code 0 leaves the whole set, this run's (listing,
//   punch and coordinates files, and the report and plot when asked for);
// - exit code 6 (a failed computation) leaves this run's error report in the listing, the
//   report and plot when asked for, and the punch and coordinates files as they were before
//   (none, or the earlier run's);
// - exit codes 1 and 3 (reading failed) leave the result files as they were before the
//   killed run: none, or the earlier run's, never the killed run's listing.
// Then the directory is removed with everything in it.
//
// Returns the program's exit code.
int RunFuzzInput(const std::uint8_t* data, std::size_t size);

} // namespace kelvo

#endif
