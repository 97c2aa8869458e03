#include "input/tinputreader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "input/tinputencoding.h"
#include "input/tpointfile.h"
#include "input/tprojectinputs.h"
#include "input/tseparatorcheck.h"
#include "points/tspatialpoint.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "tconcurrenttasks.h"
#include "tworkerpool.h"

namespace kelvo {

namespace {

constexpr int kEnd = TTextFileStream::kEndOfFile;
// Parts that may wait for a worker or for the reader, per worker: enough to keep the
// workers busy while the reader applies a part, and little memory (a few parts' size).
constexpr std::size_t kPartsPerWorker = 2;
// The longest title kept.
constexpr std::size_t kMaxTitleLength = 256;
// The longest keyword read: longer than every keyword, so a longer word is none.
constexpr std::size_t kMaxKeywordLength = 16;
// The code of the note on the active file's line numbers.
const char* const kLineNumbersWarning = "line-numbers";
const char* const kLongNameWarning = "long-name";
// Names longer than this are named in a warning, by their first kLongNameShown characters.
constexpr std::size_t kLongName = 64;
constexpr std::size_t kLongNameShown = 20;

bool IsLineEnd(int c) {
    return c == '\n' || c == kEnd;
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Skips comment lines ("%" first after blanks) as TPointFormatter::SkipCommentLines does, and
// returns how many.
std::int64_t SkipCountedCommentLines(TPointFormatter& stream) {
    std::int64_t count = 0;
    for (;;) {
        stream.SkipBlanks();
        if (stream.Peek() != '%') {
            return count;
        }
        stream.SkipLine();
        ++count;
    }
}

// Skips the white space that a number's extraction skips (line ends included), and returns
// the number of line ends skipped.
std::int64_t SkipCountedWhiteSpace(TPointFormatter& stream) {
    std::int64_t lineEnds = 0;
    for (int c = stream.Peek(); c == '\n' || TTextFileStream::IsBlank(c); c = stream.Peek()) {
        lineEnds += c == '\n' ? 1 : 0;
        stream.Get();
    }
    return lineEnds;
}

// The rest of the line, at most kMaxTitleLength characters; the line feed and the rest of a
// longer line are consumed. "end of file" at the end of the file.
std::string ReadTitleLine(TPointFormatter& stream) {
    if (stream.Peek() == kEnd) {
        return "end of file";
    }
    std::string text;
    for (int c = stream.Peek(); !IsLineEnd(c); c = stream.Peek()) {
        if (text.size() < kMaxTitleLength) {
            text += static_cast<char>(stream.Get());
        } else {
            stream.Get();
        }
    }
    stream.SkipLine();
    return text;
}

// The word at the read position, cut after kMaxKeywordLength characters; the rest of a
// longer word is consumed.
std::string ReadKeywordWord(TPointFormatter& stream) {
    std::string word;
    for (int c = stream.Peek(); !IsLineEnd(c) && !TTextFileStream::IsBlank(c); c = stream.Peek()) {
        stream.Get();
        if (word.size() < kMaxKeywordLength) {
            word += static_cast<char>(c);
        }
    }
    return word;
}

int MapPrecision(int value) {
    return (value >= 0 && value <= 4) || value == 6 || value == 7 ? value : 5;
}

// The shortest text that reads back as the value.
std::string ShortestText(double value) {
    char text[32] = {};
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

TInputReader::TInputReader(TProjectInputs& inputs, std::size_t partSize, std::size_t threads)
    : fInputs(inputs), fPartSize(partSize > 0 ? partSize : 1), fThreads(threads) {}

TInputReader::TInputReader(TProjectInputs& inputs, std::size_t partSize, TWorkerPool& workers)
    : fInputs(inputs), fPartSize(partSize > 0 ? partSize : 1), fThreads(workers.ThreadCount()),
      fWorkers(&workers) {}

std::size_t TInputReader::DefaultThreads() {
    // Under a thread limit the calling thread, which applies the lines, counts as one.
    const std::size_t limit = TConcurrentTasks::ThreadLimit();
    return limit > 0 ? limit - 1 : TConcurrentTasks::ThreadCount();
}

TInputReader::~TInputReader() = default;

void TInputReader::AppendError(const std::string& message) {
    fInputs.AppendErrorText(message + "\n");
}

void TInputReader::AppendLineError(TLineNumber line, const std::string& message) {
    if (fFirstMessageLine == 0) {
        fFirstMessageLine = line;
    }
    AppendError(message);
}

const char* TInputReader::FileWhat(bool activeFile) {
    return activeFile ? "active file" : "passive file";
}

TInputReader::TLineNumber TInputReader::FileLine(TLineNumber line, bool activeFile) const {
    if (!activeFile) {
        return line;
    }
    const TLineNumber beforeTitle = fCommentsBeforeTitle;
    if (line <= 1) {
        return line + beforeTitle;
    }
    const TLineNumber beforeTolerance = beforeTitle + fBlanksBeforeTolerance;
    return line + (line == 2 ? beforeTolerance : beforeTolerance + fCommentsAfterTolerance);
}

void TInputReader::CheckEncoding(TPointFormatter& stream, const std::string& path,
                                 bool activeFile) {
    const TInputEncoding encoding = TInputEncoding::OfFile(path);
    if (encoding.HasByteOrderMark()) {
        for (int i = 0; i < 3; ++i) {
            stream.Get();
        }
    }
    if (encoding.LooksLikeUtf8()) {
        fInputs.GetWarnings().Add(TInputEncoding::kWarningCode,
                                  encoding.Warning(FileWhat(activeFile)));
    }
}

void TInputReader::NoteFailedRecord(TLineNumber line, bool activeFile) {
    if (fFailedLines.size() < TSeparatorCheck::kLinesLooked) {
        fFailedLines.push_back(FileLine(line, activeFile));
    }
}

void TInputReader::CheckSeparators(const std::string& path, bool activeFile) {
    if (fFailedLines.empty()) {
        return;
    }
    const TLineNumber line = TSeparatorCheck::FirstLineWithSeparators(path, fFailedLines);
    if (line != 0) {
        fInputs.GetWarnings().Add(TSeparatorCheck::kWarningCode,
                                  TSeparatorCheck::Warning(FileWhat(activeFile), line));
    }
}

void TInputReader::NoteLineShift() {
    if (fFirstMessageLine == 0 || fInputs.GetErrorText().empty()) {
        return;
    }
    const TLineNumber skipped = FileLine(fFirstMessageLine, true) - fFirstMessageLine;
    if (skipped == 0) {
        return;
    }
    const std::string kinds =
        fBlanksBeforeTolerance == 0 ? " header comment lines" : " header comment and blank lines";
    fInputs.GetWarnings().Add(kLineNumbersWarning,
                              "line numbers of the active file in the messages above do not "
                              "count its " +
                                  std::to_string(skipped) + kinds + ": line " +
                                  std::to_string(fFirstMessageLine) + " is line " +
                                  std::to_string(fFirstMessageLine + skipped) + " of the file");
}

void TInputReader::ReadActiveFile() {
    TPointFile& file = fInputs.GetActivePointFile();
    if (file.GetFullName().empty()) {
        return;
    }
    fActiveStream = std::make_unique<TPointFormatter>(1, file);
    TPointFormatter& stream = *fActiveStream;
    if (!stream.GetMessage().empty()) {
        AppendError(stream.GetMessage());
        return;
    }
    CheckEncoding(stream, file.GetFullName(), true);
    ReadActiveContent(stream, file);
    CheckSeparators(file.GetFullName(), true);
    NoteLineShift();
}

void TInputReader::ReadActiveContent(TPointFormatter& stream, TPointFile& file) {
    stream.SkipBlanks();
    fCommentsBeforeTitle = SkipCountedCommentLines(stream);

    const std::string title = ReadTitleLine(stream);
    stream.SkipBlanks();
    fInputs.SetTitle(title.empty() ? "No Title" : title);

    // The number's extraction would skip these lines too; they are counted for FileLine.
    fBlanksBeforeTolerance = SkipCountedWhiteSpace(stream);
    double tolerance = 0.0;
    if (stream.ReadDouble(tolerance).Failed()) {
        AppendLineError(2, "Line Number " + std::to_string(2) + " : " +
                               " Error: Cannot read tolerance. ");
        return;
    }
    fInputs.SetTolerance(tolerance);
    // Anything after the number fixes the scale factor. A comma glued to the number and
    // followed by a digit looks like a decimal comma, which the number does not take.
    bool fixed = stream.Peek() == ',';
    if (fixed) {
        stream.Get();
        if (IsDigit(stream.Peek())) {
            fInputs.GetWarnings().Add(
                "decimal-comma", "the tolerance on line " + std::to_string(FileLine(2, true)) +
                                     " of the active file is read as " + ShortestText(tolerance) +
                                     " and the text after it fixes the scale factor; a "
                                     "decimal comma may be meant");
        }
    }
    stream.SkipBlanks();
    fixed = fixed || !stream.AtLineEnd();
    if (!fInputs.GetErrorText().empty()) {
        return;
    }
    fInputs.SetScaleFixed(fixed ? 1 : 0);
    stream.SkipLine();
    fCommentsAfterTolerance = SkipCountedCommentLines(stream);

    const TLineNumber line = ReadKeywords(stream, true, 3);
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, true, line);
    }
}

void TInputReader::ReadPassiveFile() {
    TPointFile& file = fInputs.GetPassivePointFile();
    if (file.GetFullName().empty()) {
        return;
    }
    fPassiveStream = std::make_unique<TPointFormatter>(1, file);
    TPointFormatter& stream = *fPassiveStream;
    if (!stream.GetMessage().empty()) {
        AppendError(stream.GetMessage());
        return;
    }
    CheckEncoding(stream, file.GetFullName(), false);
    const TLineNumber line = ReadKeywords(stream, false, 1);
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, false, line);
    }
    CheckSeparators(file.GetFullName(), false);
}

TInputReader::TLineNumber TInputReader::ReadKeywords(TPointFormatter& stream, bool activeFile,
                                                     TLineNumber line) {
    stream.SkipBlanks();
    while (stream.Peek() == '*') {
        const std::string keyword = ReadKeywordWord(stream);
        line = HandleKeyword(stream, keyword, activeFile, line);
        stream.SkipBlanks();
    }
    return line;
}

TInputReader::TLineNumber TInputReader::HandleKeyword(TPointFormatter& stream,
                                                      const std::string& keyword, bool activeFile,
                                                      TLineNumber line) {
    int frameCode = 0;
    int coordinateKind = 0;
    if (keyword == "*OLOC") {
        frameCode = 9;
    } else if (keyword == "*DUV") {
        frameCode = 7;
        coordinateKind = 2;
    } else if (keyword == "*SPHE") {
        frameCode = 8;
        coordinateKind = 2;
    } else if (keyword == "*RS2K") {
        frameCode = 5;
        coordinateKind = 2;
    }

    if (frameCode != 0) {
        CheckRestOfLine(stream, line);
        stream.SkipLine();
        if (activeFile) {
            SetFrame(fInputs.GetActivePointFile(), frameCode, coordinateKind);
        }
        SetFrame(fInputs.GetPassivePointFile(), frameCode, coordinateKind);
        SetFrame(fInputs.GetTransformList(), frameCode, coordinateKind);
        stream.SetCoordinateKind(coordinateKind);
    } else if (activeFile && keyword == "*PREC") {
        stream.SkipBlanks();
        int value = 5;
        if (!stream.AtLineEnd()) {
            int read = 0;
            if (stream.ReadInt(read).Failed()) {
                stream.ClearFailure();
            } else {
                value = read;
            }
        }
        fInputs.GetActivePointFile().SetPrecision(MapPrecision(value));
        fInputs.GetPassivePointFile().SetPrecision(MapPrecision(value));
        CheckRestOfLine(stream, line);
        stream.SkipLine();
    } else {
        // The message replaces every one before it, so it is the first message now.
        fInputs.SetErrorText("line number " + std::to_string(line) + " : " + "Unknown Keyword" +
                             "\n");
        fFirstMessageLine = line;
        stream.SkipLine();
    }
    return line + 1;
}

void TInputReader::CheckRestOfLine(TPointFormatter& stream, TLineNumber line) {
    stream.SkipBlanks();
    if (!stream.AtLineEnd()) {
        AppendLineError(line, "Line Number " + std::to_string(line) + " : " +
                                  "Warning : Too many characters on a line");
    }
}

void TInputReader::SetFrame(TPointFile& file, int frameCode, int coordinateKind) {
    TFormatSettings settings = file.GetSettings();
    settings.SetFrameCode(frameCode);
    settings.SetCoordinateKind(coordinateKind);
    file.SetSettings(settings);
}

TInputReader::TLineNumber TInputReader::ReadPointSection(TPointFormatter& stream, TPointFile& file,
                                                         bool activeFile, TLineNumber line) {
    if (!fFrameSet) {
        TFormatSettings settings = file.GetSettings();
        stream.SetFrame(settings.ResolveFrame());
        fFrameSet = true;
    }

    std::string description;
    TPointSectionParser::TPart part;
    const auto apply = [&]() {
        TSpatialPointList& list = file.GetPointList();
        // The list's index is read at random places: its slot for a name is asked for a few
        // records ahead, while the records before are added.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (i + kAhead < part.size() &&
                part[i + kAhead].fKind == TPointSectionParser::TLine::TKind::kRecord) {
                list.PrefetchName(part[i + kAhead].fPoint.GetNameText());
            }
            ApplyLine(part[i], file, activeFile, line++, description);
        }
        part.clear();
    };

    TPointSectionParser parser(file, TPointSectionParser::FormatsOf(stream), fThreads, fWorkers);
    const std::size_t waiting = kPartsPerWorker * (fThreads > 0 ? fThreads : 1);
    std::vector<char> text;
    for (;;) {
        stream.ClearFailure();
        if (stream.TakeWholeLines(text, fPartSize)) {
            if (parser.Outstanding() >= waiting && parser.Take(part)) {
                apply();
            }
            parser.Submit(std::move(text));
            text = std::vector<char>();
            continue;
        }
        // The end of the file, or a line longer than a part: first every line before it.
        while (parser.Take(part)) {
            apply();
        }
        TPointSectionParser::TLine single;
        if (!TPointSectionParser::ParseLine(stream, single)) {
            break;
        }
        ApplyLine(single, file, activeFile, line++, description);
    }
    return line;
}

void TInputReader::ApplyLine(TPointSectionParser::TLine& line, TPointFile& file, bool activeFile,
                             TLineNumber number, std::string& description) {
    if (line.fKind == TPointSectionParser::TLine::TKind::kBlank) {
        return;
    }
    if (line.fKind == TPointSectionParser::TLine::TKind::kComment) {
        description += line.fWords;
        return;
    }
    TSpatialPoint& point = line.fPoint;
    point.SetDescription(description);
    description.clear();

    // An accepted point moves into the list (with the name the list may have made up for it).
    TSpatialPointList& list = file.GetPointList();
    const bool accepted = list.AddPoint(std::move(point));
    if (accepted) {
        file.IncrementPointCount();
    }
    const TSpatialPoint& taken = accepted ? list[list.Size() - 1] : point;
    const int nameLength = static_cast<int>(
        std::min<std::size_t>(taken.GetNameText().size(), std::numeric_limits<int>::max()));
    if (nameLength > file.GetNameWidth()) {
        TFormatSettings settings = file.GetSettings();
        settings.SetNameWidth(nameLength);
        file.SetSettings(settings);
    }
    if (accepted && taken.GetNameText().size() > kLongName) {
        // The listing and the punch file pad every name to the longest: one name of 10,000
        // characters makes each of their lines that long.
        const std::string& name = taken.GetNameText();
        fInputs.GetWarnings().Add(kLongNameWarning,
                                  "the name " + name.substr(0, kLongNameShown) + "... on line " +
                                      std::to_string(FileLine(number, activeFile)) + " of the " +
                                      FileWhat(activeFile) + " has " + std::to_string(name.size()) +
                                      " characters: the listing and the punch file pad every name "
                                      "to the longest");
    }
    if (!accepted) {
        fInputs.GetWarnings().Add("duplicate",
                                  "point " + point.GetNameText() + " given again on line " +
                                      std::to_string(FileLine(number, activeFile)) + " of the " +
                                      FileWhat(activeFile) + "; the first record is used");
    }

    // The line's prefix is built only for a record that has something to report.
    if (!line.fMessage.empty() || line.fRestOfLine) {
        const std::string prefix = "line number " + std::to_string(number) + " : ";
        if (!line.fMessage.empty()) {
            AppendLineError(number, prefix + line.fMessage);
        }
        if (line.fRestOfLine) {
            AppendLineError(number, prefix + "Too much information to read");
        }
        NoteFailedRecord(number, activeFile);
    }
}

} // namespace kelvo
