#include "tinputreader.h"

#include <string>
#include <utility>

#include "points/tspatialpoint.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "tpointfile.h"
#include "tproject.h"

namespace kelvo {

namespace {

constexpr int kEnd = TTextFileStream::kEndOfFile;
// The longest title kept.
constexpr std::size_t kMaxTitleLength = 256;

bool IsLineEnd(int c) {
    return c == '\n' || c == kEnd;
}

// White space that a word extraction would skip, except the line feed.
bool IsSpaceInLine(int c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Consumes the rest of the line and its line feed.
void DropRestOfLine(TPointFormatter& stream) {
    while (!IsLineEnd(stream.Peek())) {
        stream.Get();
    }
    if (stream.Peek() == '\n') {
        stream.Get();
    }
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
    if (stream.Peek() == '\n') {
        stream.Get();
    }
    return text;
}

// Appends the white-space separated words up to the line end, each followed by one blank.
void ReadWordsOfLine(TPointFormatter& stream, std::string& text) {
    for (;;) {
        while (IsSpaceInLine(stream.Peek())) {
            stream.Get();
        }
        if (IsLineEnd(stream.Peek())) {
            return;
        }
        std::string word;
        stream.ReadWord(word);
        text += word + " ";
    }
}

int MapPrecision(int value) {
    return (value >= 0 && value <= 4) || value == 6 || value == 7 ? value : 5;
}

} // namespace

TInputReader::TInputReader(TProject& project) : fProject(project) {}

TInputReader::~TInputReader() = default;

void TInputReader::AppendError(const std::string& message) {
    fProject.SetErrorText(fProject.GetErrorText() + message + "\n");
}

void TInputReader::ReadActiveFile() {
    TPointFile& file = fProject.GetActivePointFile();
    if (file.GetFullName().empty()) {
        return;
    }
    fActiveStream = std::make_unique<TPointFormatter>(1, file);
    TPointFormatter& stream = *fActiveStream;
    if (!stream.GetMessage().empty()) {
        AppendError(stream.GetMessage());
        return;
    }

    stream.SkipBlanks();
    stream.SkipCommentLines();

    const std::string title = ReadTitleLine(stream);
    stream.SkipBlanks();
    fProject.SetTitle(title.empty() ? "No Title" : title);

    double tolerance = 0.0;
    if (stream.ReadDouble(tolerance).Failed()) {
        AppendError("Line Number " + std::to_string(2) + " : " + " Error: Cannot read tolerance. ");
    } else {
        stream.SkipBlanks();
        fProject.SetTolerance(tolerance);
    }
    if (!fProject.GetErrorText().empty()) {
        return;
    }

    fProject.SetScaleFixed(IsLineEnd(stream.Peek()) ? 0 : 1);
    stream.SkipBlanks();
    DropRestOfLine(stream);
    stream.SkipCommentLines();

    const int line = ReadKeywords(stream, true, 3);
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, line);
    }
}

void TInputReader::ReadPassiveFile() {
    TPointFile& file = fProject.GetPassivePointFile();
    if (file.GetFullName().empty()) {
        return;
    }
    fPassiveStream = std::make_unique<TPointFormatter>(1, file);
    TPointFormatter& stream = *fPassiveStream;
    if (!stream.GetMessage().empty()) {
        AppendError(stream.GetMessage());
        return;
    }
    const int line = ReadKeywords(stream, false, 1);
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, line);
    }
}

int TInputReader::ReadKeywords(TPointFormatter& stream, bool activeFile, int line) {
    stream.SkipBlanks();
    while (stream.Peek() == '*') {
        std::string keyword;
        stream.ReadWord(keyword);
        line = HandleKeyword(stream, keyword, activeFile, line);
        stream.SkipBlanks();
    }
    return line;
}

int TInputReader::HandleKeyword(TPointFormatter& stream, const std::string& keyword,
                                bool activeFile, int line) {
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
        DropRestOfLine(stream);
        if (activeFile) {
            SetFrame(fProject.GetActivePointFile(), frameCode, coordinateKind);
        }
        SetFrame(fProject.GetPassivePointFile(), frameCode, coordinateKind);
        SetFrame(fProject.GetTransformList(), frameCode, coordinateKind);
        stream.SetCoordinateKind(coordinateKind);
    } else if (activeFile && keyword == "*PREC") {
        while (IsSpaceInLine(stream.Peek())) {
            stream.Get();
        }
        int value = 5;
        if (!IsLineEnd(stream.Peek())) {
            int read = 0;
            if (stream.ReadInt(read).Failed()) {
                stream.ClearFailure();
            } else {
                value = read;
            }
        }
        fProject.GetActivePointFile().SetPrecision(MapPrecision(value));
        fProject.GetPassivePointFile().SetPrecision(MapPrecision(value));
        CheckRestOfLine(stream, line);
        DropRestOfLine(stream);
    } else {
        fProject.SetErrorText("line number " + std::to_string(line) + " : " + "Unknown Keyword" +
                              "\n");
        DropRestOfLine(stream);
    }
    return line + 1;
}

void TInputReader::CheckRestOfLine(TPointFormatter& stream, int line) {
    stream.SkipBlanks();
    if (!IsLineEnd(stream.Peek())) {
        AppendError("Line Number " + std::to_string(line) + " : " +
                    "Warning : Too many characters on a line");
    }
}

void TInputReader::SetFrame(TPointFile& file, int frameCode, int coordinateKind) {
    TFormatSettings settings = file.GetSettings();
    settings.SetFrameCode(frameCode);
    settings.SetCoordinateKind(coordinateKind);
    file.SetSettings(settings);
}

int TInputReader::ReadPointSection(TPointFormatter& stream, TPointFile& file, int line) {
    if (!fFrameSet) {
        TFormatSettings settings = file.GetSettings();
        stream.SetFrame(settings.ResolveFrame());
        fFrameSet = true;
    }

    TSpatialPoint point;
    std::string description;
    while (stream.Peek() != kEnd) {
        stream.SkipBlanks();
        const int first = stream.Peek();
        if (IsLineEnd(first)) {
            DropRestOfLine(stream);
        } else if (first == '%' || first == '#') {
            stream.Get();
            ReadWordsOfLine(stream, description);
            DropRestOfLine(stream);
        } else {
            int state = 0;
            if (first == '!' || first == '?') {
                stream.Get();
                state = first == '?' ? 2 : 1;
            }
            point.SetDescription(description);
            point.SetState(state);
            description.clear();

            stream.SkipBlanks();
            stream.ReadPoint(point);
            if (stream.Failed()) {
                stream.ClearFailure();
            }
            stream.SkipBlanks();
            const int next = stream.Peek();

            if (TSpatialPosition* position = point.GetPosition()) {
                position->SetStatusKind(9);
            }
            // An accepted point moves into the list (with the name the list may have made up
            // for it); the point is refilled for the next record and need not tell the list
            // about that.
            TSpatialPointList& list = file.GetPointList();
            const bool accepted = list.AddPoint(std::move(point));
            if (accepted) {
                file.IncrementPointCount();
            }
            point.SetListener(nullptr);
            const TSpatialPoint& taken = accepted ? list[list.Size() - 1] : point;
            const int nameLength = static_cast<int>(taken.GetNameText().size());
            if (nameLength > file.GetNameWidth()) {
                TFormatSettings settings = file.GetSettings();
                settings.SetNameWidth(nameLength);
                file.SetSettings(settings);
            }

            // The line's prefix is built only for a record that has something to report.
            const bool hasMessage = !stream.GetMessage().empty();
            if (hasMessage || !IsLineEnd(next)) {
                const std::string prefix = "line number " + std::to_string(line) + " : ";
                if (hasMessage) {
                    AppendError(prefix + stream.GetMessage());
                    stream.SetMessage("");
                }
                if (!IsLineEnd(next)) {
                    AppendError(prefix + "Too much information to read");
                }
            }
            DropRestOfLine(stream);
        }
        stream.SkipBlanks();
        ++line;
    }
    return line;
}

} // namespace kelvo
