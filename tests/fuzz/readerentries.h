#ifndef KELVO_TESTS_FUZZ_READERENTRIES_H
#define KELVO_TESTS_FUZZ_READERENTRIES_H

#include <cstddef>
#include <cstdint>

namespace kelvo {

// Fuzz entries that reach the readers alone, in memory, at a thousand inputs a second or more:
// no file on disk and no computation. Shared by their libFuzzer targets (readerfuzzer.cpp,
// valuefuzzer.cpp) and the replay of their corpora (replay_test.cpp). Each stops the process
// (abort, with the broken promise on standard error) when a promise is broken; the
// sanitizers stop it on a memory error or undefined behaviour.

// The input reader on an active and a passive file: the bytes before the first NUL byte are
// the active file (header, keywords, point section), those after it the passive file
// (keywords, point section). The first byte also chooses the size of the small parts (8 to
// 127 bytes, so that records straddle the parts' borders) and who reads them: a worker thread
// (one, started with the first input that asks for it and kept) or the calling thread. The
// files are memory files (memfd) read through their descriptors' names.
//
// Both files are read twice: in the reader's usual parts on the calling thread alone, and in
// the small parts. The promise: both readings give the same error text, warnings, title,
// tolerance, scale flag, precision, frames and points (names, states, coordinates), the text a
// sequence of whole lines. The frames that a reading makes are released after every input
// (TRefSystemFactory::ReleaseOnDemandFrames), so that an input leaves nothing behind.
void RunReaderInput(const std::uint8_t* data, std::size_t size);

// The number, angle and length readers of the text formats on a text in memory: the first
// byte chooses the reader (the number reader, the integer reader, one of the four angle
// formats or one of the three length formats), the rest is the text, read value after value
// to its end. The promise: an angle read is finite and in [-pi, pi] (but for a few units of
// the last place, as the angles keep 200 gon), and the text is consumed to its end.
void RunValueInput(const std::uint8_t* data, std::size_t size);

} // namespace kelvo

#endif
