/*
 * Reads and writes one-line point records on top of TAStreamFormatter. ReadPoint walks a line in a
 * fixed order: the name, the coordinates, an optional "$" tag part and an optional "%" or "#"
 * remark. It uses ReadWords for the word lists and then hands everything to the point. Writing
 * puts the name and the separator first, then the position through the position filter, which
 * calls back into WriteVector. fSeparator is per-formatter state that table writers copy when they
 * are bound.
 */
#include "projectframework/streamformatters/tpointformatter.h"

#include <memory>
#include <utility>

#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointname.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tapositionfilter.h"

namespace kelvo {

TPointFormatter::TPointFormatter(int mode, const TStreamDescription& description)
    : TAStreamFormatter(mode, description) {}

TPointFormatter::TPointFormatter(int mode, const TStreamDescription& description,
                                 const TPointLayout& pointLayout, const TTableLayout& tableLayout)
    : TAStreamFormatter(mode, description, pointLayout, tableLayout) {}

TPointFormatter::TPointFormatter(const TStreamDescription& description, std::vector<char> text)
    : TAStreamFormatter(description, std::move(text)) {}

TPointFormatter::~TPointFormatter() = default;

// Each word read is appended with one trailing blank, so "ab  cd" gives "ab cd ". The stop
// character is checked only at the start of a word, so a word "a%b" is kept whole. A failed read
// leaves what was appended so far.
void TPointFormatter::ReadWords(std::string& text, int stop) {
    std::string word;
    for (SkipBlanks(); !AtLineEnd() && Peek() != stop; SkipBlanks()) {
        if (ReadWord(word).Failed()) {
            return;
        }
        text.append(word).append(1, ' ');
    }
}

void TPointFormatter::ReadPoint(TSpatialPoint& point) {
    // The position is created before any parsing, so even a remark-only line gives the point a
    // position, one without coordinates.
    auto position = std::make_unique<TSpatialPosition>(GetFrame());
    TSpatialPointName name;
    SkipBlanks();
    const int first = Peek();
    if (first == '%' || first == '#') {
        // A remark where the record should start: neither a name nor coordinates.
        SetMessage("No coordinates to read");
    } else {
        ReadName(name);
        ReadPosition(*position);
    }
    SkipBlanks();

    // Every extraction below starts at a character that is neither a blank nor a line end,
    // so none of them reads past the record's line.
    double tagValue = -1.0;
    int tagNumber = -1;
    std::string tagText;
    std::string remark;
    if (Peek() == '$') {
        Get();
        // A blank right after "$" means there is no tag value. "$ 3 abc" gives value -1.0, number
        // 3 and text "abc ", while "$2.5 3 abc" gives 2.5, 3 and "abc ".
        if (!TTextFileStream::IsBlank(Peek()) && !AtLineEnd()) {
            double value = 0.0;
            if (ReadDouble(value).Failed()) {
                // The failure is cleared so the rest of the record can still be read; the value
                // keeps its default.
                ClearFailure();
            } else {
                tagValue = value;
            }
        }
        SkipBlanks();
        if (!AtLineEnd()) {
            int number = 0;
            if (ReadInt(number).Failed()) {
                ClearFailure();
            } else {
                tagNumber = number;
            }
        }
        // Only "%" stops the tag words, so a "#" after a "$" part becomes tag text rather than
        // opening the remark.
        ReadWords(tagText, '%');
    }
    const int mark = Peek();
    // Without a "$" part, either mark opens the remark here.
    if (mark == '%' || mark == '#') {
        Get();
        ReadWords(remark);
    }

    // The tag number and tag text travel on the name, while the tag value and remark are set on
    // the point itself.
    name.SetTagNumber(tagNumber);
    name.SetTagText(tagText);
    point.SetName(name);
    // The point takes ownership of the position here; the local pointer is empty afterwards.
    point.SetPosition(std::move(position));
    point.SetTagValue(tagValue);
    point.SetRemark(remark);
}

TAStreamFormatter& TPointFormatter::WriteVector(const TACoordSysVector& vector) {
    WriteLength(vector.GetX());
    WriteString(fSeparator);
    WriteLength(vector.GetY());
    WriteString(fSeparator);
    WriteLength(vector.GetZ());
    return *this;
}

TAStreamFormatter& TPointFormatter::WriteFilteredVector(const TACoordSysVector& vector) {
    GetPositionFilter()->WriteVector(*this, vector);
    return *this;
}

TAStreamFormatter& TPointFormatter::WritePoint(const TSpatialPoint& point) {
    WriteName(point.GetName());
    WriteString(fSeparator);
    const TSpatialPosition* position = point.GetPosition();
    if (position == nullptr) {
        return *this;
    }
    // The conversion only tests whether the position has a value in the formatter's coordinate
    // kind. If it has none, only the name and the separator are written.
    TPositionVector vector(0);
    position->ToVector(vector, GetCoordinateKind());
    if (vector.IsDefined() != 0) {
        // The point layout's coordinate width and decimals must be in place before the filter
        // writes the coordinates.
        SetValueWidth(GetPointLayout().GetCoordinateWidth());
        SetValueDecimals(GetPointLayout().GetCoordinateDecimals());
        WritePosition(*position);
    }
    return *this;
}

TAStreamFormatter& TPointFormatter::WritePosition(const TSpatialPosition& position) {
    GetPositionFilter()->WritePosition(*this, position);
    return *this;
}

void TPointFormatter::SetFlag(bool flag) {
    fFlag = flag;
}

bool TPointFormatter::GetFlag() const {
    return fFlag;
}

void TPointFormatter::SkipCommentLines() {
    for (;;) {
        SkipBlanks();
        // Only "%" marks a comment line here, not "#". At the end of the input Peek returns no
        // "%", so the loop ends.
        if (Peek() != '%') {
            return;
        }
        SkipLine();
    }
}

std::string TPointFormatter::GetSeparator() const {
    return fSeparator;
}

// Table writers copy the separator when they are bound, so a change here reaches only writers
// bound afterwards.
void TPointFormatter::SetSeparator(const std::string& separator) {
    fSeparator = separator;
}

} // namespace kelvo
