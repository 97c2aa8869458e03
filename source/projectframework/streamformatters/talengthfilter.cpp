/*
 * Implements the three length units. Kilometre and millimetre reading share ReadConverted, which
 * relies on the stream's own number extraction. Metre reading first checks for an empty rest of
 * line and sets its own messages. Every writer goes through WriteFixed, which leaves the width,
 * fixed decimals and right alignment set on the formatter. ForFormat hands out the single instance
 * of each unit.
 */
#include "projectframework/streamformatters/talengthfilter.h"

#include "numeric/tlength.h"
#include "projectframework/streamformatters/tastreamformatter.h"

namespace kelvo {

namespace {

// The text is no number: undefined, the failure cleared and the word passed over.
void SkipInvalid(TAStreamFormatter& formatter, TLength& length) {
    // The length is made undefined first, so the caller still sees a failed read after the next
    // two steps make the stream readable again.
    length.SetDefined(0);
    formatter.ClearFailure();
    formatter.SkipWord();
}

// One number with the stream's extraction (all white space skipped), converted to metres.
template <class TToMetres>
void ReadConverted(TAStreamFormatter& formatter, TLength& length, TToMetres toMetres) {
    double value = 0.0;
    if (formatter.ReadDouble(value).Failed()) {
        SkipInvalid(formatter, length);
        return;
    }
    length.SetValue(toMetres(value));
}

// The settings are not restored afterwards, so the next write on the stream starts from them.
void WriteFixed(TAStreamFormatter& formatter, int width, int decimals, double value) {
    formatter.SetWidth(width);
    formatter.SetDecimals(decimals);
    formatter.RightAlign();
    formatter.WriteDouble(value);
}

} // namespace

const TALengthFilter* TALengthFilter::ForFormat(int code) {
    switch (code) {
    case 0:
        return &TKilometreFilter::Instance();
    case 1:
        return &TMetreFilter::Instance();
    case 2:
        return &TMillimetreFilter::Instance();
    default:
        return nullptr;
    }
}

const TKilometreFilter& TKilometreFilter::Instance() {
    static const TKilometreFilter instance;
    return instance;
}

void TKilometreFilter::Read(TAStreamFormatter& formatter, TLength& length) const {
    // A text of 1.5 read as kilometres is stored as 1500 m.
    ReadConverted(formatter, length, [](double km) { return km * 1000.0; });
}

void TKilometreFilter::Write(TAStreamFormatter& formatter, const TLength& length) const {
    // With value width 10 and decimals 3, a length of 1234.5 m is written in 13 columns as
    // 1.234500.
    WriteFixed(formatter, formatter.GetValueWidth() + 3, formatter.GetValueDecimals() + 3,
               length.GetValue() / 1000.0);
}

const TMetreFilter& TMetreFilter::Instance() {
    static const TMetreFilter instance;
    return instance;
}

void TMetreFilter::Read(TAStreamFormatter& formatter, TLength& length) const {
    formatter.SkipBlanks();
    if (formatter.Peek() == '\n') {
        length.SetDefined(0);
        // Nothing is consumed here, so the line end stays in the stream for the caller.
        formatter.SetMessage("No length value to read");
        return;
    }
    double metres = 0.0;
    if (formatter.ReadDouble(metres).Failed()) {
        SkipInvalid(formatter, length);
        // The message is set after SkipInvalid, so it replaces whatever the failed extraction left
        // on the formatter.
        formatter.SetMessage("Invalid length value");
        return;
    }
    length.SetValue(metres);
}

void TMetreFilter::Write(TAStreamFormatter& formatter, const TLength& length) const {
    WriteFixed(formatter, formatter.GetValueWidth(), formatter.GetValueDecimals(),
               length.GetValue());
}

const TMillimetreFilter& TMillimetreFilter::Instance() {
    static const TMillimetreFilter instance;
    return instance;
}

void TMillimetreFilter::Read(TAStreamFormatter& formatter, TLength& length) const {
    ReadConverted(formatter, length, [](double mm) { return mm / 1000.0; });
}

void TMillimetreFilter::Write(TAStreamFormatter& formatter, const TLength& length) const {
    const int decimals = formatter.GetValueDecimals();
    // Value decimals 4 give 1 decimal, so 0.0123 m is written as 12.3. Value decimals 2 would give
    // -1, which is why 0 is the floor.
    WriteFixed(formatter, formatter.GetValueWidth(), decimals <= 3 ? 0 : decimals - 3,
               length.GetValue() * 1000.0);
}

} // namespace kelvo
