/*
 * Wraps an owned text file stream and routes typed reads and writes either straight to it or
 * through the angle, length and position filters picked from the stream description's format
 * codes. Each constructor opens or fills the stream first and then selects the filters. An unknown
 * angle or length code stops the program through KELVO_FORMATTER_CHECK. The filters call back into
 * the formatter for its value width and decimals, point layout, separator, messages and stream
 * primitives such as Peek, Get, SkipBlanks and SkipWord. Those settings are therefore state shared
 * between a caller and the filters it triggers, and width, decimals and alignment set for one
 * write stay on the stream for the next.
 */
#include "projectframework/streamformatters/tastreamformatter.h"

#include <cstdio>
#include <cstdlib>

#include "numeric/tangle.h"
#include "points/tspatialpointname.h"
#include "projectframework/streamformatters/taanglefilter.h"
#include "projectframework/streamformatters/talengthfilter.h"
#include "projectframework/streamformatters/tapositionfilter.h"

namespace kelvo {

namespace {

// Stops the program on a failed internal check, naming the condition, this source file and
// the line, in the manner of an assertion.
[[noreturn]] void StopOnFailedCheck(const char* condition, int line) {
    std::fprintf(stderr,
                 "Assertion failed: %s, file "
                 "source/projectframework/streamformatters/tastreamformatter.cpp, line %d\n",
                 condition, line);
    std::fflush(stderr);
    std::abort();
}

// The macro expands to an expression, so it can stand wherever one is allowed. It passes the
// condition's text and the line of its use to StopOnFailedCheck.
#define KELVO_FORMATTER_CHECK(condition)                                                           \
    ((condition) ? static_cast<void>(0) : StopOnFailedCheck(#condition, __LINE__))

// The longest line ReadLine hands out.
constexpr std::size_t kMaxLineLength = 256;

} // namespace

// Mode 1 opens the described file for reading and mode 0 opens it for writing. A file that does
// not open leaves a message on the formatter rather than throwing.
TAStreamFormatter::TAStreamFormatter(int mode, const TStreamDescription& description)
    : fFileStream(std::make_unique<TTextFileStream>()), fStream(fFileStream.get()), fMode(mode) {
    Open(description);
    SelectFilters(description);
}

TAStreamFormatter::TAStreamFormatter(int mode, const TStreamDescription& description,
                                     const TPointLayout& pointLayout,
                                     const TTableLayout& tableLayout)
    : fFileStream(std::make_unique<TTextFileStream>()), fStream(fFileStream.get()), fMode(mode) {
    Open(description);
    fPointLayout = pointLayout;
    fTableLayout = tableLayout;
    // The value width and decimals start from the point layout's coordinate width and decimals.
    // The filters' writes follow that layout until SetValueWidth or SetValueDecimals changes them.
    fValueWidth = fPointLayout.GetCoordinateWidth();
    fValueDecimals = fPointLayout.GetCoordinateDecimals();
    SelectFilters(description);
}

// Reads from text held in memory. The mode is 1 and no file is opened, so no open-failure message
// can arise.
TAStreamFormatter::TAStreamFormatter(const TStreamDescription& description, std::vector<char> text)
    : fFileStream(std::make_unique<TTextFileStream>()), fStream(fFileStream.get()), fMode(1) {
    fStream->OpenText(std::move(text));
    SelectFilters(description);
}

TAStreamFormatter::~TAStreamFormatter() = default;

void TAStreamFormatter::Open(const TStreamDescription& description) {
    // Any mode other than 0 and 1 opens nothing here.
    if (fMode == 1) {
        fStream->OpenForReading(description.GetFullName());
    } else if (fMode == 0) {
        fStream->OpenForWriting(description.GetFullName());
    }
    if (!fStream->IsOpen()) {
        fMessage = fMode == 1 ? "No input file to open, check the path"
                              : "No output file to open, check the path";
        fStream->Clear();
    }
}

// Called from the constructors: the virtual calls reach this class's own operations.
void TAStreamFormatter::SelectFilters(const TStreamDescription& description) {
    // Angle and length codes are checked and may stop the program. fFrame starts null until
    // SetFrame gives one.
    SetAngleFormat(description.GetAngleFormat());
    SetLengthFormat(description.GetLengthFormat());
    SetCoordinateKind(description.GetCoordinateKind());
    fFrame = nullptr;
}

void TAStreamFormatter::SetAngleFormat(int code) {
    const TAAngleFilter* filter = TAAngleFilter::ForFormat(code);
    // An unknown code stops the program before either field changes, so this setter never leaves
    // the code and the filter apart.
    KELVO_FORMATTER_CHECK(filter != 0);
    fAngleFormat = code;
    fAngleFilter = filter;
}

void TAStreamFormatter::SetLengthFormat(int code) {
    const TALengthFilter* filter = TALengthFilter::ForFormat(code);
    KELVO_FORMATTER_CHECK(filter != 0);
    fLengthFormat = code;
    fLengthFilter = filter;
}

void TAStreamFormatter::SetCoordinateKind(int kind) {
    fCoordinateKind = kind;
    // The kind is stored even when ForKind knows no filter for it; the position filter then stays
    // as it was.
    SelectPositionFilter(kind);
}

// Returns the frame it replaced, so a caller can set a frame for one task and put the old one
// back.
TVReferenceFrame* TAStreamFormatter::SetFrame(TVReferenceFrame* frame) {
    TVReferenceFrame* previous = fFrame;
    fFrame = frame;
    return previous;
}

void TAStreamFormatter::SelectPositionFilter(int kind) {
    const TAPositionFilter* filter = TAPositionFilter::ForKind(kind);
    if (filter != nullptr) {
        fPosFilter = filter;
    }
    // This check stops the program when, after an unknown kind, fPosFilter is still null.
    KELVO_FORMATTER_CHECK(fPosFilter != 0);
}

void TAStreamFormatter::SetPointLayoutSetting7(int value) {
    fPointLayout.SetSetting7(value);
}

// Returns the width it replaced. The position filter instead keeps its own copy of the value
// decimals so it can restore them.
int TAStreamFormatter::SetValueWidth(int width) {
    const int previous = fValueWidth;
    fValueWidth = width;
    return previous;
}

int TAStreamFormatter::SetValueDecimals(int decimals) {
    const int previous = fValueDecimals;
    fValueDecimals = decimals;
    return previous;
}

void TAStreamFormatter::SetPointLayout(TPointLayout layout) {
    fPointLayout = layout;
}

void TAStreamFormatter::SetTableLayout(TTableLayout layout) {
    fTableLayout = layout;
}

int TAStreamFormatter::GetAngleFormat() const {
    return fAngleFormat;
}
int TAStreamFormatter::GetLengthFormat() const {
    return fLengthFormat;
}
int TAStreamFormatter::GetCoordinateKind() const {
    return fCoordinateKind;
}
TVReferenceFrame* TAStreamFormatter::GetFrame() const {
    return fFrame;
}
int TAStreamFormatter::GetPointLayoutSetting7() const {
    return fPointLayout.GetSetting7();
}
int TAStreamFormatter::GetValueWidth() const {
    return fValueWidth;
}
int TAStreamFormatter::GetValueDecimals() const {
    return fValueDecimals;
}
// Returns a reference to the layout itself, so changes made through it last, and WritePointLayout
// or SetPointLayout replaces the layout whole.
TPointLayout& TAStreamFormatter::GetPointLayout() {
    return fPointLayout;
}
TTableLayout& TAStreamFormatter::GetTableLayout() {
    return fTableLayout;
}

TAStreamFormatter& TAStreamFormatter::Apply(TManipulator manipulator) {
    return manipulator(*this);
}

TAStreamFormatter& TAStreamFormatter::ReadWord(std::string& word) {
    fStream->ReadWord(word);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadCString(char* buffer, std::size_t size) {
    fStream->ReadCString(buffer, size);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadDouble(double& value) {
    fStream->ReadDouble(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadFloat(float& value) {
    fStream->ReadFloat(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadUnsignedLong(unsigned long& value) {
    fStream->ReadUnsignedLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadLong(long& value) {
    fStream->ReadLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadUnsignedInt(unsigned int& value) {
    fStream->ReadUnsignedInt(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadInt(int& value) {
    fStream->ReadInt(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadUnsignedShort(unsigned short& value) {
    fStream->ReadUnsignedShort(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::ReadShort(short& value) {
    fStream->ReadShort(value);
    return *this;
}

void TAStreamFormatter::ReadPoint(TSpatialPoint& /*point*/) {}

void TAStreamFormatter::ReadPosition(TSpatialPosition& position) {
    fPosFilter->ReadPosition(*this, position);
}

void TAStreamFormatter::ReadName(TSpatialPointName& name) {
    SkipBlanks();
    if (AtLineEnd()) {
        return;
    }
    std::string text;
    // The name is set only when the word is read; otherwise it keeps its earlier value, just as it
    // does at a line end.
    if (fStream->ReadWord(text)) {
        name.SetFromText(text);
    }
}

// The filter is the one chosen by the length format code, and it calls back into this formatter
// for the stream and the numbers.
void TAStreamFormatter::ReadLength(TLength& length) {
    fLengthFilter->Read(*this, length);
}

void TAStreamFormatter::ReadAngle(TAngle& angle) {
    fAngleFilter->Read(*this, angle);
}

TAStreamFormatter& TAStreamFormatter::ApplyToOutput(TManipulator manipulator) {
    return manipulator(*this);
}

TAStreamFormatter& TAStreamFormatter::WritePointer(const void* pointer) {
    fStream->WritePointer(pointer);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteString(const std::string& text) {
    fStream->WriteText(text);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteCString(const char* text) {
    fStream->WriteText(text, std::char_traits<char>::length(text));
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteDouble(double value) {
    fStream->WriteDouble(value);
    return *this;
}
// The float is widened to double and written with the stream's double settings. The short, int and
// unsigned writers likewise go through the long writers.
TAStreamFormatter& TAStreamFormatter::WriteFloat(float value) {
    fStream->WriteDouble(static_cast<double>(value));
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteUnsignedLong(unsigned long value) {
    fStream->WriteUnsignedLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteLong(long value) {
    fStream->WriteLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteUnsignedInt(unsigned int value) {
    fStream->WriteUnsignedLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteInt(int value) {
    fStream->WriteLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteUnsignedShort(unsigned short value) {
    fStream->WriteUnsignedLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteShort(short value) {
    fStream->WriteLong(value);
    return *this;
}
TAStreamFormatter& TAStreamFormatter::WriteChar(char c) {
    fStream->WriteChar(c);
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteTableLayout(const TTableLayout& layout) {
    fTableLayout = layout;
    return *this;
}

// An undefined value writes nothing, not even blanks, so the text after it moves left. The width,
// fixed decimals and right alignment set here stay on the stream.
TAStreamFormatter& TAStreamFormatter::WriteValue(const TDouble& value) {
    if (value.IsDefined() != 0) {
        SetWidth(fValueWidth);
        SetDecimals(fValueDecimals);
        RightAlign();
        fStream->WriteDouble(value.GetValue());
    }
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteValue(const TScalar& value) {
    TDouble real(value.GetValue());
    real.SetDefined(value.IsDefined());
    return WriteValue(real);
}

// Writes the stored metres with the value width and decimals and does not use the length filter,
// so the length format code has no effect here.
TAStreamFormatter& TAStreamFormatter::WriteValue(const TLength& value) {
    TDouble real(value.GetValue());
    real.SetDefined(value.IsDefined());
    return WriteValue(real);
}

TAStreamFormatter& TAStreamFormatter::WriteVector(const TACoordSysVector& /*vector*/) {
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteFilteredVector(const TACoordSysVector& /*vector*/) {
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WritePointLayout(const TPointLayout& layout) {
    fPointLayout = layout;
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WritePoint(const TSpatialPoint& /*point*/) {
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WritePosition(const TSpatialPosition& /*position*/) {
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteName(const TSpatialPointName& name) {
    // The name width and right alignment stay set on the stream after this write.
    SetWidth(fPointLayout.GetNameWidth());
    RightAlign();
    fStream->WriteText(name.ToText());
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteLength(const TLength& length) {
    fLengthFilter->Write(*this, length);
    return *this;
}

TAStreamFormatter& TAStreamFormatter::WriteAngle(const TAngle& angle) {
    fAngleFilter->Write(*this, angle);
    return *this;
}

bool TAStreamFormatter::AtEndAfterComments() {
    // This class's SkipCommentLines skips nothing, so here the result is the same as AtEnd.
    SkipCommentLines();
    return AtEnd();
}

bool TAStreamFormatter::AtEnd() const {
    return fStream->Eof();
}

void TAStreamFormatter::SetFlag(bool /*flag*/) {}

bool TAStreamFormatter::GetFlag() const {
    return true;
}

std::string TAStreamFormatter::FormatName() const {
    return "default";
}

void TAStreamFormatter::SkipCommentLines() {}

// The separator is empty here, so triples written through the position filters are kept apart only
// by the widths of their columns.
std::string TAStreamFormatter::GetSeparator() const {
    return std::string();
}

void TAStreamFormatter::SetSeparator(const std::string& /*separator*/) {}

// Stops in front of a blank, a line end or the end of the file, and leaves that character in the
// stream. If the stream already stands at one of these, nothing is consumed.
void TAStreamFormatter::SkipWord() {
    for (int c = Peek();
         !TTextFileStream::IsBlank(c) && c != '\n' && c != TTextFileStream::kEndOfFile;
         c = Peek()) {
        Get();
    }
}

// Consumes everything up to and including the line end, or up to the end of the file.
void TAStreamFormatter::SkipLine() {
    for (int c = Get(); c != '\n' && c != TTextFileStream::kEndOfFile; c = Get()) {
    }
}

// Reads one line and consumes its line end without storing it. The text ab followed by a line end
// gives ab, and the stream then stands at the next line. An empty line gives an empty text, and a
// stream already at its end gives the text end of file.
void TAStreamFormatter::ReadLine(std::string& text) {
    text.clear();
    int c = Get();
    if (c == TTextFileStream::kEndOfFile) {
        text = "end of file";
        return;
    }
    while (c != '\n') {
        text.push_back(static_cast<char>(c));
        if (text.size() == kMaxLineLength) {
            // The character after the 256th is dropped (a line end among them).
            if (Peek() != TTextFileStream::kEndOfFile) {
                Get();
            }
            return;
        }
        // Peek comes before Get, so the loop stops at the end of the file without reading the end
        // marker. A last line with no line end is returned as it stands.
        c = Peek();
        if (c == TTextFileStream::kEndOfFile) {
            return;
        }
        Get();
    }
}

// Fixed notation makes the precision a count of digits after the point, so a precision of 4 writes
// 1.5 as 1.5000.
void TAStreamFormatter::SetDecimals(int decimals) {
    fStream->SetPrecision(decimals);
    fStream->SetFlags(std::ios_base::fixed, std::ios_base::floatfield);
}

void TAStreamFormatter::EndLine() {
    fStream->WriteChar('\n');
}

// Returns true unless the stream reports failure after the flush.
bool TAStreamFormatter::Flush() {
    fStream->Flush();
    return !fStream->Fail();
}

int TAStreamFormatter::GetWriteError() const {
    return fStream->GetWriteError();
}

} // namespace kelvo
