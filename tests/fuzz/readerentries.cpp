#include "readerentries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "input/tinputreader.h"
#include "input/tprojectinputs.h"
#include "numeric/tangle.h"
#include "numeric/tlength.h"
#include "numeric/units.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "registry/trefsystemfactory.h"
#include "tworkerpool.h"

namespace kelvo {

namespace {

[[noreturn]] void Broken(const std::string& promise) {
    std::fprintf(stderr, "fuzz entry: %s\n", promise.c_str());
    std::abort();
}

// A file in memory, named by its descriptor ("/proc/self/fd/<n>"): the reader opens it by
// that name as it opens a file.
class TMemoryFile {
public:
    explicit TMemoryFile(const std::string& bytes) : fDescriptor(memfd_create("kelvo-fuzz", 0)) {
        if (fDescriptor < 0 || (!bytes.empty() && write(fDescriptor, bytes.data(), bytes.size()) !=
                                                      static_cast<ssize_t>(bytes.size()))) {
            Broken("no memory file");
        }
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    ~TMemoryFile() { close(fDescriptor); }

    std::string Name() const { return "/proc/self/fd/" + std::to_string(fDescriptor); }

private:
    int fDescriptor;
};

// What reading the two files gave, as text to compare: in parts of `partSize` bytes, read by
// the workers' thread, or by the calling thread when there are none.
std::string Reading(const TMemoryFile& activeFile, const TMemoryFile& passiveFile,
                    std::size_t partSize, TWorkerPool* workers) {
    TProjectInputs inputs;
    TFileLocation location;
    location.SetName(activeFile.Name());
    inputs.GetActivePointFile().SetLocation(location);
    location.SetName(passiveFile.Name());
    inputs.GetPassivePointFile().SetLocation(location);
    if (workers != nullptr) {
        TInputReader(inputs, partSize, *workers).ReadActiveFile();
    } else {
        TInputReader(inputs, partSize, 0).ReadActiveFile();
    }
    if (inputs.GetErrorText().empty()) {
        if (workers != nullptr) {
            TInputReader(inputs, partSize, *workers).ReadPassiveFile();
        } else {
            TInputReader(inputs, partSize, 0).ReadPassiveFile();
        }
    }

    const std::string& errorText = inputs.GetErrorText();
    if (!errorText.empty() && errorText.back() != '\n') {
        Broken("an error text that does not end with a line feed");
    }
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", inputs.GetTolerance());
    std::string text = errorText + "|title " + inputs.GetTitle() + "|tolerance " + number +
                       "|scale " + std::to_string(inputs.GetScaleFixed());
    for (const TWarning& warning : inputs.GetWarnings().Get()) {
        if (warning.fMessage.find('\n') != std::string::npos) {
            Broken("a warning of more than one line");
        }
        text += "|warning " + warning.fCode + ": " + warning.fMessage;
    }
    for (const TPointFile* file : {&inputs.GetActivePointFile(), &inputs.GetPassivePointFile()}) {
        text += "|file " + std::to_string(file->GetFrameCode()) + " " +
                std::to_string(file->GetCoordinateKind()) + " " +
                std::to_string(file->GetPrecision()) + " " + std::to_string(file->GetPointCount());
        const TSpatialPointList& points = file->GetPointList();
        for (std::size_t i = 0; i < points.Size(); ++i) {
            TSpatialPoint point = points[i];
            text += "|" + point.GetNameText() + " " + std::to_string(point.GetState());
            if (const TSpatialPosition* position = point.GetPosition()) {
                for (int c = 0; c < 3; ++c) {
                    std::snprintf(number, sizeof number, " %.17g",
                                  position->GetVector().GetComponent(c));
                    text += number;
                }
            }
        }
    }
    return text;
}

} // namespace

void RunReaderInput(const std::uint8_t* data, std::size_t size) {
    const char* const first = reinterpret_cast<const char*>(data);
    const char* const last = first + size;
    const void* nul = size > 0 ? std::memchr(first, '\0', size) : nullptr;
    const char* const split = nul != nullptr ? static_cast<const char*>(nul) : last;
    const std::string active(first, split);
    const std::string passive(split == last ? last : split + 1, last);
    // Parts of 8 to 127 bytes: records straddle their borders, and a line longer than a part
    // is read on the calling thread as ever. The first byte also chooses who reads the parts:
    // from 128 on a worker thread, below it the calling thread (the same parts, without the
    // hand-offs to a thread, which would cost more than reading a short section).
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const std::size_t smallParts = 8 + choice % 120;

    // One worker, started with the first input that asks for it and kept: a thread started
    // and ended for every point section would cost more than reading it.
    TWorkerPool* worker = nullptr;
    if (choice >= 128) {
        static TWorkerPool pool(1);
        if (pool.ThreadCount() != 1) {
            Broken("no worker thread");
        }
        worker = &pool;
    }
    const TMemoryFile activeFile(active);
    const TMemoryFile passiveFile(passive);
    const std::string alone =
        Reading(activeFile, passiveFile, TInputReader::kDefaultPartSize, nullptr);
    const std::string parts = Reading(activeFile, passiveFile, smallParts, worker);
    // The registry keeps the frames that the readings made (local and astronomical frames)
    // until they are released: released after every input, an input leaves nothing behind, so
    // that libFuzzer's leak check stays on and looks only at inputs that do. The registry's
    // fixed contents are built once.
    TRefSystemFactory::Instance().ReleaseOnDemandFrames();
    if (alone != parts) {
        Broken("reading in parts of " + std::to_string(smallParts) + " bytes on " +
               (worker != nullptr ? "a worker thread" : "the calling thread") +
               " differs from reading in the usual parts:\n" + alone + "\n" + parts);
    }
}

void RunValueInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const int reader = data[0] % 9;
    TStreamDescription description;
    TPointFormatter stream(description,
                           std::vector<char>(reinterpret_cast<const char*>(data) + 1,
                                             reinterpret_cast<const char*>(data) + size));
    if (reader >= 2 && reader <= 5) {
        stream.SetAngleFormat(reader - 2);
    } else if (reader >= 6) {
        stream.SetLengthFormat(reader - 6);
    }
    // Each round reads one value and then drops one character (the blank or line end after
    // it, or the character a failed read stopped at): the text is consumed.
    std::size_t rounds = 0;
    for (;;) {
        stream.ClearFailure();
        if (stream.Peek() == TTextFileStream::kEndOfFile) {
            break;
        }
        if (++rounds > size) {
            Broken("the reader does not get to the end of the text");
        }
        if (reader == 0) {
            double value = 0.0;
            stream.ReadDouble(value);
        } else if (reader == 1) {
            int value = 0;
            stream.ReadInt(value);
        } else if (reader <= 5) {
            TAngle angle;
            stream.ReadAngle(angle);
            // Normalised to [-pi, pi] but for a few units of the last place, so that 200 gon
            // reads back as 200 gon.
            if (angle.IsDefined() && !(std::fabs(angle.GetRadians()) <= units::kPi + 1e-11)) {
                Broken("an angle outside [-pi, pi]");
            }
        } else {
            TLength length;
            stream.ReadLength(length);
        }
        stream.ClearFailure();
        stream.Get();
    }
}

} // namespace kelvo
