/*
 * Reads the active and passive point files into the project. The active file starts with comment
 * lines, a title line and a tolerance line, where any text after the tolerance fixes the scale
 * factor. Both files then take keyword lines that begin with '*' and set the frame and the
 * precision, followed by a point section made of records, empty lines and description lines.
 * Errors gather in the project's error text and warnings in its warnings, each naming its line
 * number. fFrameSet makes only the first point section this reader reads set the stream's frame.
 */
#include "tinputreader.h"

#include <algorithm>
#include <charconv>
#include <limits>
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
// The longest keyword read: longer than every keyword, so a longer word is none.
constexpr std::size_t kMaxKeywordLength = 16;

// True at a line feed or at the end of the file, so a last line without a line feed ends like any
// other line.
bool IsLineEnd(int c) {
    return c == '\n' || c == kEnd;
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// The rest of the line, at most kMaxTitleLength characters; the line feed and the rest of a
// longer line are consumed. "end of file" at the end of the file.
std::string ReadTitleLine(TPointFormatter& stream) {
    // Checked before the loop because the two cases differ: an empty line yields an empty text,
    // which the caller replaces by "No Title", while the end of the file yields this text.
    if (stream.Peek() == kEnd) {
        return "end of file";
    }
    std::string text;
    for (int c = stream.Peek(); !IsLineEnd(c); c = stream.Peek()) {
        // Characters past kMaxTitleLength are still consumed one by one, so the read position
        // reaches the line end; a 300-character line keeps its first 256.
        if (text.size() < kMaxTitleLength) {
            text += static_cast<char>(stream.Get());
        } else {
            stream.Get();
        }
    }
    // Consumes the line feed the loop stopped at.
    stream.SkipLine();
    return text;
}

// The word at the read position, cut after kMaxKeywordLength characters; the rest of a
// longer word is consumed.
std::string ReadKeywordWord(TPointFormatter& stream) {
    std::string word;
    // Stops at a blank or a line end without consuming it. A ten-character word is kept whole,
    // while a twenty-character word keeps 16 characters and so matches no keyword.
    for (int c = stream.Peek(); !IsLineEnd(c) && !TTextFileStream::IsBlank(c); c = stream.Peek()) {
        stream.Get();
        if (word.size() < kMaxKeywordLength) {
            word += static_cast<char>(c);
        }
    }
    return word;
}

// Appends the white-space separated words up to the line end, each followed by one blank.
void ReadWordsOfLine(TPointFormatter& stream, std::string& text) {
    std::string word;
    // The blanks are skipped before each test, so trailing blanks never produce an empty word; "%
    // north  wall" appends "north wall ".
    for (stream.SkipBlanks(); !stream.AtLineEnd(); stream.SkipBlanks()) {
        stream.ReadWord(word);
        text += word;
        text += ' ';
    }
}

// Keeps 0 to 4, 6 and 7 as given and turns every other value into 5; for instance 8 or -1 both
// become 5.
int MapPrecision(int value) {
    return (value >= 0 && value <= 4) || value == 6 || value == 7 ? value : 5;
}

// The shortest text that reads back as the value.
std::string ShortestText(double value) {
    // to_chars writes no terminator, so the text ends at result.ptr and not at the first zero
    // character.
    char text[32] = {};
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

TInputReader::TInputReader(TProject& project) : fProject(project) {}

TInputReader::~TInputReader() = default;

// Each message becomes a line of its own at the end of the project's error text.
void TInputReader::AppendError(const std::string& message) {
    fProject.SetErrorText(fProject.GetErrorText() + message + "\n");
}

void TInputReader::ReadActiveFile() {
    TPointFile& file = fProject.GetActivePointFile();
    // A file without a name is not read and adds no error.
    if (file.GetFullName().empty()) {
        return;
    }
    fActiveStream = std::make_unique<TPointFormatter>(1, file);
    TPointFormatter& stream = *fActiveStream;
    // A stream that could not be opened reports it as its message, which ends the reading.
    if (!stream.GetMessage().empty()) {
        AppendError(stream.GetMessage());
        return;
    }

    // Blanks and comment lines before the title are skipped, so the title is the first other line.
    stream.SkipBlanks();
    stream.SkipCommentLines();

    const std::string title = ReadTitleLine(stream);
    stream.SkipBlanks();
    fProject.SetTitle(title.empty() ? "No Title" : title);

    double tolerance = 0.0;
    if (stream.ReadDouble(tolerance).Failed()) {
        AppendError("Line Number " + std::to_string(2) + " : " + " Error: Cannot read tolerance. ");
        return;
    }
    fProject.SetTolerance(tolerance);
    // Anything after the number fixes the scale factor. A comma glued to the number and
    // followed by a digit looks like a decimal comma, which the number does not take.
    bool fixed = stream.Peek() == ',';
    if (fixed) {
        stream.Get();
        // For "0,05" the tolerance is read as 0, so the warning quotes "0" and the scale factor is
        // fixed.
        if (IsDigit(stream.Peek())) {
            fProject.GetWarnings().Add("decimal-comma",
                                       "the tolerance on line 2 of the active file is read as " +
                                           ShortestText(tolerance) +
                                           " and the text after it fixes the scale factor; a "
                                           "decimal comma may be meant");
        }
    }
    stream.SkipBlanks();
    // Any other text after the number, such as "0.05 fixed", also fixes the scale factor; only a
    // bare number leaves it free.
    fixed = fixed || !stream.AtLineEnd();
    // Any error text present at this point, even one from before this reader, stops the reading
    // before the scale setting is stored.
    if (!fProject.GetErrorText().empty()) {
        return;
    }
    fProject.SetScaleFixed(fixed ? 1 : 0);
    // Consumes the rest of the tolerance line, including the text that fixed the scale factor.
    stream.SkipLine();
    stream.SkipCommentLines();

    // The returned number is the line of the first point record.
    const TLineNumber line = ReadKeywords(stream, true, 3);
    // A file that ends after its keywords has no point section, so its frame is never resolved.
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, true, line);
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
    const TLineNumber line = ReadKeywords(stream, false, 1);
    if (stream.Peek() != kEnd) {
        ReadPointSection(stream, file, false, line);
    }
}

// Reads one keyword line per loop while the next non-blank character is '*'. The result is the
// number of the line after the last keyword.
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

// Matching is exact and case-sensitive. A frame keyword maps to a frame code and a coordinate
// kind; "*DUV" gives 7 and 2, and "*OLOC" gives 9 and 0. These go to the passive file and the
// transform list, to the active file as well when read from it, and to this stream's coordinate
// kind.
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
            SetFrame(fProject.GetActivePointFile(), frameCode, coordinateKind);
        }
        SetFrame(fProject.GetPassivePointFile(), frameCode, coordinateKind);
        SetFrame(fProject.GetTransformList(), frameCode, coordinateKind);
        stream.SetCoordinateKind(coordinateKind);
    } else if (activeFile && keyword == "*PREC") {
        stream.SkipBlanks();
        // A missing or unreadable value keeps 5. The failure is cleared so that reading can go on.
        int value = 5;
        if (!stream.AtLineEnd()) {
            int read = 0;
            if (stream.ReadInt(read).Failed()) {
                stream.ClearFailure();
            } else {
                value = read;
            }
        }
        // Both files take the same precision.
        fProject.GetActivePointFile().SetPrecision(MapPrecision(value));
        fProject.GetPassivePointFile().SetPrecision(MapPrecision(value));
        CheckRestOfLine(stream, line);
        stream.SkipLine();
    } else {
        fProject.SetErrorText("line number " + std::to_string(line) + " : " + "Unknown Keyword" +
                              "\n");
        // The rest of the unknown keyword's line is skipped, and the line is still counted.
        stream.SkipLine();
    }
    // Every keyword line, unknown ones included, counts as one line.
    return line + 1;
}

// Leftover text after a keyword's values adds a message to the error text. Because ReadInputs
// treats any error text as a failure, this message also fails the read.
void TInputReader::CheckRestOfLine(TPointFormatter& stream, TLineNumber line) {
    stream.SkipBlanks();
    if (!stream.AtLineEnd()) {
        AppendError("Line Number " + std::to_string(line) + " : " +
                    "Warning : Too many characters on a line");
    }
}

// The settings are copied, changed and set back as a whole.
void TInputReader::SetFrame(TPointFile& file, int frameCode, int coordinateKind) {
    TFormatSettings settings = file.GetSettings();
    settings.SetFrameCode(frameCode);
    settings.SetCoordinateKind(coordinateKind);
    file.SetSettings(settings);
}

TInputReader::TLineNumber TInputReader::ReadPointSection(TPointFormatter& stream, TPointFile& file,
                                                         bool activeFile, TLineNumber line) {
    // The frame comes from the settings of this file as its keywords left them.
    if (!fFrameSet) {
        TFormatSettings settings = file.GetSettings();
        stream.SetFrame(settings.ResolveFrame());
        fFrameSet = true;
    }

    TSpatialPoint point;
    std::string description;
    // The line counter advances for every line: empty lines, description lines and records alike.
    for (;; ++line) {
        // A failed extraction of the line before must not pass for the end of the file.
        stream.ClearFailure();
        stream.SkipBlanks();
        const int first = stream.Peek();
        if (first == kEnd) {
            break;
        }
        // An empty line leaves any pending description for the next record.
        if (first == '\n') {
            stream.SkipLine();
        } else if (first == '%' || first == '#') {
            stream.Get();
            ReadWordsOfLine(stream, description);
            stream.SkipLine();
        } else {
            ReadRecord(stream, file, activeFile, line, point, description);
            stream.SkipLine();
        }
    }
    return line;
}

void TInputReader::ReadRecord(TPointFormatter& stream, TPointFile& file, bool activeFile,
                              TLineNumber line, TSpatialPoint& point, std::string& description) {
    int state = 0;
    // A leading '!' gives state 1 and '?' gives state 2; a record without a mark gets state 0.
    const int mark = stream.Peek();
    if (mark == '!' || mark == '?') {
        stream.Get();
        state = mark == '?' ? 2 : 1;
    }
    // The gathered description goes to this record and is then cleared, so the next record does
    // not repeat it.
    point.SetDescription(description);
    point.SetState(state);
    description.clear();

    stream.SkipBlanks();
    // A failed point read is cleared so that the record is still handled. Any message the stream
    // has is reported below, and the point is still offered to the list.
    stream.ReadPoint(point);
    stream.ClearFailure();
    stream.SkipBlanks();
    // Leftover text is detected here, before the point is moved away.
    const bool restOfLine = !stream.AtLineEnd();

    if (TSpatialPosition* position = point.GetPosition()) {
        position->SetStatusKind(9);
    }
    // An accepted point moves into the list (with the name the list may have made up for
    // it); the point is refilled for the next record and need not tell the list about that.
    TSpatialPointList& list = file.GetPointList();
    // AddPoint returns false for a point the list already holds; that case gets the duplicate
    // warning below. Only accepted points are counted.
    const bool accepted = list.AddPoint(std::move(point));
    if (accepted) {
        file.IncrementPointCount();
    }
    point.SetListener(nullptr);
    // The name width follows the list's copy of an accepted point and the local point otherwise.
    // The width only ever grows, and the length is capped at the largest int so the cast cannot
    // overflow.
    const TSpatialPoint& taken = accepted ? list[list.Size() - 1] : point;
    const int nameLength = static_cast<int>(
        std::min<std::size_t>(taken.GetNameText().size(), std::numeric_limits<int>::max()));
    if (nameLength > file.GetNameWidth()) {
        TFormatSettings settings = file.GetSettings();
        settings.SetNameWidth(nameLength);
        file.SetSettings(settings);
    }
    if (!accepted) {
        fProject.GetWarnings().Add("duplicate", "point " + point.GetNameText() +
                                                    " given again on line " + std::to_string(line) +
                                                    " of the " +
                                                    (activeFile ? "active" : "passive") +
                                                    " file; the first record is used");
    }

    // The line's prefix is built only for a record that has something to report.
    const bool hasMessage = !stream.GetMessage().empty();
    if (hasMessage || restOfLine) {
        const std::string prefix = "line number " + std::to_string(line) + " : ";
        if (hasMessage) {
            // The message is cleared after use, so the next record does not report it again.
            AppendError(prefix + stream.GetMessage());
            stream.SetMessage("");
        }
        if (restOfLine) {
            AppendError(prefix + "Too much information to read");
        }
    }
}

} // namespace kelvo
