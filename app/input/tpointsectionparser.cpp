#include "input/tpointsectionparser.h"

#include <exception>
#include <utility>

#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

// The average length of a line, to guess how many lines a part holds.
constexpr std::size_t kTypicalLineLength = 40;

} // namespace

TPointSectionParser::TPointSectionParser(const TStreamDescription& description,
                                         const TFormats& formats, std::size_t threads,
                                         TWorkerPool* workers)
    : fDescription(description), fFormats(formats) {
    if (workers == nullptr && threads > 0) {
        // No more threads, or no memory to start one: fewer workers (the pool keeps the
        // ones started and joins them as ever).
        try {
            fOwnWorkers = std::make_unique<TWorkerPool>(threads);
        } catch (const std::exception&) {
            // No memory for the pool itself: no workers.
        }
        workers = fOwnWorkers.get();
    }
    // With no thread to be had, Submit reads the parts itself.
    if (workers != nullptr && workers->ThreadCount() > 0) {
        fWorkers = workers;
    }
}

TPointSectionParser::~TPointSectionParser() {
    StopWorkers();
}

void TPointSectionParser::StopWorkers() {
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fStopping = true;
        fQueue.clear();
        // The jobs still posted find the queue empty; none touches the parser after this.
        fChanged.wait(lock, [this] { return fPosted == 0; });
        fWorkers = nullptr;
    }
    fOwnWorkers.reset();
}

TPointSectionParser::TFormats TPointSectionParser::FormatsOf(const TPointFormatter& stream) {
    TFormats formats;
    formats.fAngleFormat = stream.GetAngleFormat();
    formats.fLengthFormat = stream.GetLengthFormat();
    formats.fCoordinateKind = stream.GetCoordinateKind();
    formats.fFrame = stream.GetFrame();
    return formats;
}

void TPointSectionParser::Submit(std::vector<char> text) {
    std::unique_lock<std::mutex> lock(fMutex);
    const std::size_t number = fSubmitted++;
    if (fWorkers == nullptr) {
        lock.unlock();
        std::pair<TPart, std::exception_ptr> read = ReadCaught(std::move(text));
        lock.lock();
        fRead.emplace(number, std::move(read));
        return;
    }
    fQueue.emplace_back(number, std::move(text));
    ++fPosted;
    TWorkerPool& workers = *fWorkers;
    lock.unlock();
    try {
        workers.Post([this] { ReadNext(); });
    } catch (const std::exception&) {
        // No memory to queue the job: a part is read here instead.
        ReadNext();
    }
}

std::size_t TPointSectionParser::Outstanding() {
    const std::lock_guard<std::mutex> lock(fMutex);
    return fSubmitted - fTaken;
}

bool TPointSectionParser::Take(TPart& part) {
    std::unique_lock<std::mutex> lock(fMutex);
    if (fTaken == fSubmitted) {
        return false;
    }
    fChanged.wait(lock, [this] { return fRead.count(fTaken) != 0; });
    const auto found = fRead.find(fTaken);
    std::pair<TPart, std::exception_ptr> read = std::move(found->second);
    fRead.erase(found);
    ++fTaken;
    lock.unlock();
    fChanged.notify_all();
    if (read.second) {
        // What one thread reading line by line would have met here: the workers end first.
        StopWorkers();
        TProgramEnd::Rethrow(read.second);
    }
    part = std::move(read.first);
    return true;
}

void TPointSectionParser::ReadNext() {
    std::unique_lock<std::mutex> lock(fMutex);
    // One job a part, and the parts in the order submitted: the oldest part waiting is read.
    if (!fQueue.empty()) {
        std::pair<std::size_t, std::vector<char>> job = std::move(fQueue.front());
        fQueue.pop_front();
        lock.unlock();
        std::pair<TPart, std::exception_ptr> read = ReadCaught(std::move(job.second));
        lock.lock();
        fRead.emplace(job.first, std::move(read));
    }
    --fPosted;
    // Notified under the lock: once fPosted is 0 the parser may be gone.
    fChanged.notify_all();
}

std::pair<TPointSectionParser::TPart, std::exception_ptr>
TPointSectionParser::ReadCaught(std::vector<char> text) const {
    // A fatal condition of the library ends the reading of the part, not the program: the
    // reader meets it when it takes the part (Take).
    const TProgramEnd::TTaskScope scope;
    std::pair<TPart, std::exception_ptr> read;
    try {
        read.first = Read(std::move(text));
    } catch (...) {
        read.second = std::current_exception();
    }
    return read;
}

TPointSectionParser::TPart TPointSectionParser::Read(std::vector<char> text) const {
    TPart part;
    part.reserve(text.size() / kTypicalLineLength + 1);
    TPointFormatter stream(fDescription, std::move(text));
    stream.SetAngleFormat(fFormats.fAngleFormat);
    stream.SetLengthFormat(fFormats.fLengthFormat);
    stream.SetCoordinateKind(fFormats.fCoordinateKind);
    stream.SetFrame(fFormats.fFrame);
    for (;;) {
        TLine line;
        if (!ParseLine(stream, line)) {
            return part;
        }
        part.push_back(std::move(line));
    }
}

bool TPointSectionParser::ParseLine(TPointFormatter& stream, TLine& line) {
    // A failed extraction of the line before must not pass for the end of the file.
    stream.ClearFailure();
    stream.SkipBlanks();
    const int first = stream.Peek();
    if (first == TTextFileStream::kEndOfFile) {
        return false;
    }
    if (first == '\n') {
        line.fKind = TLine::TKind::kBlank;
    } else if (first == '%' || first == '#') {
        line.fKind = TLine::TKind::kComment;
        stream.Get();
        stream.ReadWords(line.fWords);
    } else {
        line.fKind = TLine::TKind::kRecord;
        int state = 0;
        if (first == '!' || first == '?') {
            stream.Get();
            state = first == '?' ? 2 : 1;
        }
        line.fPoint.SetState(state);
        stream.SkipBlanks();
        stream.ReadPoint(line.fPoint);
        stream.ClearFailure();
        stream.SkipBlanks();
        line.fRestOfLine = !stream.AtLineEnd();
        if (TSpatialPosition* position = line.fPoint.GetPosition()) {
            position->SetStatusKind(9);
        }
        if (!stream.GetMessage().empty()) {
            line.fMessage = stream.GetMessage();
            stream.SetMessage("");
        }
    }
    stream.SkipLine();
    return true;
}

} // namespace kelvo
