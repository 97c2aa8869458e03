#ifndef KELVO_NUMERIC_TANGLE_H
#define KELVO_NUMERIC_TANGLE_H

#include "numeric/tarealvalue.h"

namespace kelvo {

// The sexagesimal form of an angle: whole degrees, whole minutes and seconds. The sign is
// carried by the first non-zero part; the parts behind it are not negative.
struct TDegMinSec {
    int fDegrees = 0;
    int fMinutes = 0;
    double fSeconds = 0.0;
};

// A plane angle with the defined flag. The stored real is radians, normalised by every
// setter into [-pi, pi] with a slack of 1e-11 rad: a value within the slack beyond +-pi is
// kept as it is, so both -pi and pi stay unchanged.
//
// Reading back: GetGon in [0, 400) gon; GetDegMinSec (and GetDegrees, GetMinutes and
// GetSeconds) give the sexagesimal form, the sign carried by the first non-zero part (-0 deg
// 30 min reads as degrees 0, minutes -30).
class TAngle : public TARealValue<TAngle> {
public:
    TAngle() = default;
    explicit TAngle(double radians);
    TAngle(const TAngle&) = default;
    TAngle& operator=(const TAngle&) = default;

    double GetRadians() const { return GetValue(); }
    // Each stores, normalises and marks the angle defined; they return true.
    bool SetRadians(double radians);
    bool SetGon(double gon);
    // Degrees, minutes, seconds; the sign is given by the first non-zero part, and only that
    // part may be negative. Inconsistent signs (a negative part behind a non-zero leading
    // part, or two negative parts) return false and leave the angle untouched.
    bool SetDegMinSec(int degrees, int minutes, double seconds);

    // In [0, 400): -pi/2 reads 300 gon, pi reads 200 gon.
    double GetGon() const;
    // The sexagesimal parts for seconds written with `secondDecimals` decimals: the degrees
    // and the minutes are truncated toward zero and the seconds are the rest, except where
    // the seconds would read 60 (rounded to the given decimals, at most 8): then the seconds
    // are 0 and a minute is carried into the minutes, and 60 minutes into the degrees, so that
    // 15 deg never reads as 14 deg 59' 60". Seconds below that are returned unrounded.
    TDegMinSec GetDegMinSec(int secondDecimals) const;
    // The parts of GetDegMinSec at 8 decimals of a second: half a unit of the 8th decimal is
    // some ten times the rounding error of the conversion from radians near 180 deg, so a
    // whole-minute angle reads back as that minute and 0".
    int GetDegrees() const;
    int GetMinutes() const;
    double GetSeconds() const;

    double Cos() const;
    double Sin() const;
    double Tan() const;

    static TAngle Pi();
    static TAngle HalfPi();
    // Arc sine of x in [-1, 1]; outside that range it throws the plain string
    // "incorrect value" (the one exception of the numeric library).
    static TAngle Asin(double x);
    static TAngle Atan(double x);
    static TAngle Atan2(double y, double x);
    static double RadiansPerGon();

    // Sum and difference are formed in gon and normalised again; undefined (0.0) unless
    // both operands are defined.
    TAngle operator+(const TAngle& other) const;
    TAngle operator-(const TAngle& other) const;
    TAngle& operator+=(const TAngle& other);
    // An undefined angle stays 0.0 and undefined.
    TAngle operator*(double factor) const;

private:
    void Normalise();
};

TAngle operator*(double factor, const TAngle& angle);

} // namespace kelvo

#endif
