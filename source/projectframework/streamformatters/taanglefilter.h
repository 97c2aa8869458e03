#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TAANGLEFILTER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TAANGLEFILTER_H

namespace kelvo {

class TAngle;
class TAStreamFormatter;

// The text form of one angle: reads a TAngle from a stream formatter and writes one back,
// in one unit. Each filter is a stateless object that exists once (Instance), shared by all
// formatters; the formatter picks one by its angle format code (ForFormat).
//
// Reading failures leave the angle undefined, set the formatter's message (replacing any
// earlier one) and leave the stream readable. Writers use fixed notation and write the
// stored number even when the angle is undefined; they leave the formatter's width,
// decimals and alignment as they set them.
class TAAngleFilter {
public:
    virtual void Read(TAStreamFormatter& formatter, TAngle& angle) const = 0;
    virtual void Write(TAStreamFormatter& formatter, const TAngle& angle) const = 0;
    virtual ~TAAngleFilter() = default;

    // Format codes 0 radians, 1 gon, 2 gon subunits, 3 degrees-minutes-seconds; null for any
    // other code.
    static const TAAngleFilter* ForFormat(int code);

    TAAngleFilter(const TAAngleFilter&) = delete;
    TAAngleFilter& operator=(const TAAngleFilter&) = delete;

protected:
    TAAngleFilter() = default;
};

// Radians. Reading: after blanks, a line end gives "No angle value to read"; a number is the
// angle in radians; anything else is skipped up to the next blank or line end with the
// message "Invalid angle value". Writing: the stored radians (in [-pi, pi]) in the point
// layout's coordinate width and decimals, with the alignment the stream has.
class TRadianFilter final : public TAAngleFilter {
public:
    static const TRadianFilter& Instance();
    void Read(TAStreamFormatter& formatter, TAngle& angle) const override;
    void Write(TAStreamFormatter& formatter, const TAngle& angle) const override;

private:
    TRadianFilter() = default;
};

// Gon. Reading as TRadianFilter, the number taken in gon. Writing: gon in [0, 400) (2 pi is
// added to a negative angle) in the value width and decimals, with the alignment the stream
// has; the text too stays in [0, 400): a tiny negative angle that would round to 400 at the
// decimals written is written as 0.
class TGonFilter final : public TAAngleFilter {
public:
    static const TGonFilter& Instance();
    void Read(TAStreamFormatter& formatter, TAngle& angle) const override;
    void Write(TAStreamFormatter& formatter, const TAngle& angle) const override;

private:
    TGonFilter() = default;
};

// Gon subunits, with different units for reading and writing. Reading: the number is in
// milligon (0.001 gon); a text that is no number makes the rest of the line dropped (the
// line end stays in the stream) with "Invalid angle value". Writing: the angle in units of
// 0.0001 gon, not shifted into [0, 400), in the value width with the value decimals less 4
// (0 when there are 4 or fewer), with the alignment the stream has.
class TGonSubunitFilter final : public TAAngleFilter {
public:
    static const TGonSubunitFilter& Instance();
    void Read(TAStreamFormatter& formatter, TAngle& angle) const override;
    void Write(TAStreamFormatter& formatter, const TAngle& angle) const override;

private:
    TGonSubunitFilter() = default;
};

// Degrees, minutes and seconds: three numbers, whole degrees, whole minutes and real
// seconds, the sign carried by the first non-zero part (TAngle::SetDegMinSec).
// Reading: before each part, after blanks, a line end gives "No angle value to read", "No
// minute value to read" or "No second value to read"; a part that is no number is skipped
// up to the next blank or line end with "Invalid degree value", "Invalid minute value" or
// "Invalid second value". Parts with inconsistent signs (a negative part behind a non-zero
// one) give "Invalid angle value".
// Writing, right-aligned, with s the formatter's separator and d its value decimals: the
// degrees in 3 columns, s, the minutes in 3 columns, s, the seconds in d + 3 columns with d
// decimals (none when d is 1 or less). Seconds that would be written as 60 are carried into
// the minutes and degrees (TAngle::GetDegMinSec): 15 deg is written "15 0 0.0000", not
// "14 59 60.0000".
class TDmsFilter final : public TAAngleFilter {
public:
    static const TDmsFilter& Instance();
    void Read(TAStreamFormatter& formatter, TAngle& angle) const override;
    void Write(TAStreamFormatter& formatter, const TAngle& angle) const override;

private:
    TDmsFilter() = default;
};

} // namespace kelvo

#endif
