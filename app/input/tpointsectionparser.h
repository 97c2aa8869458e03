#ifndef KELVO_APP_INPUT_TPOINTSECTIONPARSER_H
#define KELVO_APP_INPUT_TPOINTSECTIONPARSER_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "points/tspatialpoint.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "tworkerpool.h"

namespace kelvo {

class TPointFormatter;
class TVReferenceFrame;

// Reads the lines of the point section of an input file on worker threads, part by part,
// and hands each part's lines back in file order, for the input reader to apply to its
// point file one after the other (TInputReader): so the points of a large file are read on
// both cores, while what depends on the order (duplicate names, descriptions, line numbers,
// messages) stays with the reader.
//
// A part is a text of whole lines that the reader's own stream handed over
// (TAStreamFormatter::TakeWholeLines); a worker reads it through a formatter of its own with
// the reader's formats, coordinate kind and frame. Every line is read by ParseLine, which the
// reader also uses for a line too long for a part. A worker shares with the others only the
// frame (whose storing of positions is safe on several threads), the filters (stateless) and
// the small-object pool (locked).
class TPointSectionParser {
public:
    // One line of a point section as read.
    struct TLine {
        enum class TKind { kBlank, kComment, kRecord };
        TKind fKind = TKind::kBlank;
        // A comment line's words, each followed by one blank.
        std::string fWords;
        // A record's point as the point reader read it (name, position of status kind 9, tag
        // value, remark) with its state mark (0, 1 for "!", 2 for "?"); no description.
        TSpatialPoint fPoint;
        // The point reader's message for the record (empty when none).
        std::string fMessage;
        // More than blanks follow the record on its line.
        bool fRestOfLine = false;
    };
    using TPart = std::vector<TLine>;

    // The formats of the reading stream that every worker's formatter takes.
    struct TFormats {
        int fAngleFormat = 1;
        int fLengthFormat = 1;
        int fCoordinateKind = 0;
        TVReferenceFrame* fFrame = nullptr;
    };

    // Reads with `threads` workers of its own (none, or none to be had from the system: every
    // part is read by Submit on the calling thread); or, when `workers` is given, with the
    // threads of that pool (`threads` is then not used), which outlives the parser.
    TPointSectionParser(const TStreamDescription& description, const TFormats& formats,
                        std::size_t threads, TWorkerPool* workers = nullptr);
    TPointSectionParser(const TPointSectionParser&) = delete;
    TPointSectionParser& operator=(const TPointSectionParser&) = delete;
    // Stops the workers (parts not taken are dropped; a pool's threads finish the part they
    // read for this parser first).
    ~TPointSectionParser();

    // The formats of the stream, for the workers.
    static TFormats FormatsOf(const TPointFormatter& stream);

    // Queues a part (the text of whole lines) to be read. The caller bounds the memory held
    // by taking parts (Take) before it submits more (Outstanding).
    void Submit(std::vector<char> text);
    // The parts submitted and not yet taken.
    std::size_t Outstanding();
    // The lines of the oldest part submitted and not yet taken, waiting until it is read;
    // false when there is none. What reading the part threw is thrown here, once the
    // workers have ended (a fatal condition of the library ends the program here,
    // TProgramEnd::Rethrow).
    bool Take(TPart& part);

    // Reads the line at the read position of the stream (the stream's failure state is
    // cleared first; blanks in front are skipped) and consumes it with its line feed. False,
    // with nothing read, at the end of the input.
    static bool ParseLine(TPointFormatter& stream, TLine& line);

private:
    // Reads one part's text with a formatter of its own.
    TPart Read(std::vector<char> text) const;
    // Read, with what it throws.
    std::pair<TPart, std::exception_ptr> ReadCaught(std::vector<char> text) const;
    // A worker's job: reads the oldest queued part (nothing once the workers are stopped).
    void ReadNext();
    // Ends the workers' work for this parser (parts not yet read are dropped): waits for the
    // jobs posted, and ends the threads of its own.
    void StopWorkers();

    const TStreamDescription fDescription;
    const TFormats fFormats;

    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fStopping = false;
    // Jobs posted to the workers and not yet ended (ReadNext).
    std::size_t fPosted = 0;
    // Parts by submission number: the queued texts, and the parts read (or what their
    // reading threw).
    std::size_t fSubmitted = 0;
    std::size_t fTaken = 0;
    std::deque<std::pair<std::size_t, std::vector<char>>> fQueue;
    std::map<std::size_t, std::pair<TPart, std::exception_ptr>> fRead;
    // The threads of its own, when it has them; the threads that read the parts (its own or
    // the pool given), null while Submit reads them.
    std::unique_ptr<TWorkerPool> fOwnWorkers;
    TWorkerPool* fWorkers = nullptr;
};

} // namespace kelvo

#endif
