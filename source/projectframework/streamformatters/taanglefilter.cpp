#include "projectframework/streamformatters/taanglefilter.h"

#include <string>

#include "numeric/decimalrounding.h"
#include "numeric/tangle.h"
#include "numeric/units.h"
#include "projectframework/streamformatters/tastreamformatter.h"

namespace kelvo {

namespace {

constexpr double kTwoPi = 2.0 * units::kPi;

// The angle is missing: undefined, with the message.
void MarkMissing(TAStreamFormatter& formatter, TAngle& angle, const char* message) {
    angle.SetDefined(0);
    formatter.SetMessage(message);
}

// The text is no number: undefined, the failure cleared and the word passed over.
void SkipInvalid(TAStreamFormatter& formatter, TAngle& angle, const char* message) {
    angle.SetDefined(0);
    formatter.ClearFailure();
    formatter.SkipWord();
    formatter.SetMessage(message);
}

// Blanks, then whether a line end follows.
bool AtLineEndAfterBlanks(TAStreamFormatter& formatter) {
    formatter.SkipBlanks();
    return formatter.Peek() == '\n';
}

} // namespace

const TAAngleFilter* TAAngleFilter::ForFormat(int code) {
    switch (code) {
    case 0:
        return &TRadianFilter::Instance();
    case 1:
        return &TGonFilter::Instance();
    case 2:
        return &TGonSubunitFilter::Instance();
    case 3:
        return &TDmsFilter::Instance();
    default:
        return nullptr;
    }
}

const TRadianFilter& TRadianFilter::Instance() {
    static const TRadianFilter instance;
    return instance;
}

void TRadianFilter::Read(TAStreamFormatter& formatter, TAngle& angle) const {
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No angle value to read");
        return;
    }
    double radians = 0.0;
    if (formatter.ReadDouble(radians).Failed()) {
        SkipInvalid(formatter, angle, "Invalid angle value");
        return;
    }
    angle.SetRadians(radians);
}

void TRadianFilter::Write(TAStreamFormatter& formatter, const TAngle& angle) const {
    formatter.SetWidth(formatter.GetPointLayout().GetCoordinateWidth());
    formatter.SetDecimals(formatter.GetPointLayout().GetCoordinateDecimals());
    formatter.WriteDouble(angle.GetRadians());
}

const TGonFilter& TGonFilter::Instance() {
    static const TGonFilter instance;
    return instance;
}

void TGonFilter::Read(TAStreamFormatter& formatter, TAngle& angle) const {
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No angle value to read");
        return;
    }
    double gon = 0.0;
    if (formatter.ReadDouble(gon).Failed()) {
        SkipInvalid(formatter, angle, "Invalid angle value");
        return;
    }
    angle.SetGon(gon);
}

void TGonFilter::Write(TAStreamFormatter& formatter, const TAngle& angle) const {
    double radians = angle.GetRadians();
    if (radians < 0.0) {
        radians += kTwoPi;
    }
    // Adding +0.0 turns a negative zero into zero, which is then not written as "-0".
    double gon = radians * units::kGonPerRadian + 0.0;
    // A negative angle a little short of a turn (or 2 pi itself) would be written as 400; it
    // is written as 0, so that the text stays in [0, 400). The writer's default of 6 decimals
    // stands for a negative count.
    const int decimals = formatter.GetValueDecimals();
    if (RoundToDecimals(gon, decimals < 0 ? 6 : decimals) >= 400.0) {
        gon = 0.0;
    }
    formatter.SetWidth(formatter.GetValueWidth());
    formatter.SetDecimals(decimals);
    formatter.WriteDouble(gon);
}

const TGonSubunitFilter& TGonSubunitFilter::Instance() {
    static const TGonSubunitFilter instance;
    return instance;
}

void TGonSubunitFilter::Read(TAStreamFormatter& formatter, TAngle& angle) const {
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No angle value to read");
        return;
    }
    double milligon = 0.0;
    if (formatter.ReadDouble(milligon).Failed()) {
        // The rest of the line is dropped, but its line end stays: the record's end is still
        // seen by the reader, and the next line is read as a line of its own.
        angle.SetDefined(0);
        formatter.ClearFailure();
        for (int c = formatter.Peek(); c != '\n' && c != TTextFileStream::kEndOfFile;
             c = formatter.Peek()) {
            formatter.Get();
        }
        formatter.SetMessage("Invalid angle value");
        return;
    }
    angle.SetGon(milligon / 1000.0);
}

void TGonSubunitFilter::Write(TAStreamFormatter& formatter, const TAngle& angle) const {
    const int decimals = formatter.GetValueDecimals();
    formatter.SetWidth(formatter.GetValueWidth());
    formatter.SetDecimals(decimals <= 4 ? 0 : decimals - 4);
    formatter.WriteDouble(angle.GetRadians() * units::kGonPerRadian * 10000.0);
}

const TDmsFilter& TDmsFilter::Instance() {
    static const TDmsFilter instance;
    return instance;
}

void TDmsFilter::Read(TAStreamFormatter& formatter, TAngle& angle) const {
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No angle value to read");
        return;
    }
    int degrees = 0;
    if (formatter.ReadInt(degrees).Failed()) {
        SkipInvalid(formatter, angle, "Invalid degree value");
        return;
    }
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No minute value to read");
        return;
    }
    int minutes = 0;
    if (formatter.ReadInt(minutes).Failed()) {
        SkipInvalid(formatter, angle, "Invalid minute value");
        return;
    }
    if (AtLineEndAfterBlanks(formatter)) {
        MarkMissing(formatter, angle, "No second value to read");
        return;
    }
    double seconds = 0.0;
    if (formatter.ReadDouble(seconds).Failed()) {
        SkipInvalid(formatter, angle, "Invalid second value");
        return;
    }
    if (!angle.SetDegMinSec(degrees, minutes, seconds)) {
        // Inconsistent signs: SetDegMinSec keeps the old value, which must not pass for the
        // angle just read.
        MarkMissing(formatter, angle, "Invalid angle value");
    }
}

void TDmsFilter::Write(TAStreamFormatter& formatter, const TAngle& angle) const {
    const int decimals = formatter.GetValueDecimals();
    const int secondDecimals = decimals <= 1 ? 0 : decimals;
    const std::string separator = formatter.GetSeparator();
    // Seconds that would be written as 60 are carried into the minutes (and the degrees).
    const TDegMinSec parts = angle.GetDegMinSec(secondDecimals);
    formatter.SetWidth(3);
    formatter.SetDecimals(0);
    formatter.RightAlign();
    formatter.WriteInt(parts.fDegrees);
    formatter.WriteString(separator);
    formatter.SetWidth(3);
    formatter.WriteInt(parts.fMinutes);
    formatter.WriteString(separator);
    formatter.SetWidth(decimals + 3);
    formatter.SetDecimals(secondDecimals);
    formatter.WriteDouble(parts.fSeconds);
}

} // namespace kelvo
