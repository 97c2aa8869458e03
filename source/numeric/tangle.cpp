#include "numeric/tangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/decimalrounding.h"
#include "numeric/units.h"

namespace kelvo {

namespace {

constexpr double kTwoPi = 2.0 * units::kPi;
constexpr double kNormalisationSlack = 1e-11;

// Beyond this many turns the turn-by-turn reduction would take too long (and never ends
// for values so large that subtracting 2 pi changes nothing); such values are first
// reduced with fmod, which is exact.
constexpr double kMaxTurnsByLoop = 64.0 * kTwoPi;

// The seconds are carried into the minutes when they read 60 at this many decimals (or at
// fewer, when asked for fewer). 5e-9" is about ten times the rounding error that the
// conversion from radians leaves near 180 deg, yet far below any surveyed angle.
constexpr int kMaxCarryDecimals = 8;

// Truncation toward zero of a sexagesimal part; a non-finite part counts as 0.
int TruncateToInt(double x) {
    return std::isfinite(x) ? static_cast<int>(x) : 0;
}

} // namespace

TAngle::TAngle(double radians) {
    SetRadians(radians);
    SetDefined(1);
}

void TAngle::Normalise() {
    double r = fValue;
    if (!std::isfinite(r)) {
        return;
    }
    if (std::fabs(r) > kMaxTurnsByLoop) {
        r = std::fmod(r, kTwoPi);
    }
    if (r > units::kPi + kNormalisationSlack) {
        while (r > units::kPi) {
            r -= kTwoPi;
        }
    } else if (r < -units::kPi - kNormalisationSlack) {
        while (r < -units::kPi) {
            r += kTwoPi;
        }
    }
    fValue = r;
}

bool TAngle::SetRadians(double radians) {
    fValue = radians;
    Normalise();
    MarkDefined();
    return true;
}

bool TAngle::SetGon(double gon) {
    fValue = gon * units::kRadiansPerGon;
    Normalise();
    MarkDefined();
    return true;
}

bool TAngle::SetDegMinSec(int degrees, int minutes, double seconds) {
    double sign = 0.0;
    if (degrees >= 0 && minutes >= 0 && seconds >= 0.0) {
        sign = 1.0;
    } else if (degrees < 0 && minutes >= 0 && seconds >= 0.0) {
        sign = -1.0;
    } else if (degrees == 0 && minutes < 0 && seconds >= 0.0) {
        sign = -1.0;
    } else if (degrees == 0 && minutes == 0 && seconds < 0.0) {
        sign = -1.0;
    } else {
        return false;
    }
    // std::abs of the integers through double, so that INT_MIN does not overflow.
    const double d = std::fabs(static_cast<double>(degrees));
    const double m = std::fabs(static_cast<double>(minutes));
    fValue = sign * (d + m / 60.0 + std::fabs(seconds) / 3600.0) * units::kRadiansPerDegree;
    Normalise();
    MarkDefined();
    return true;
}

double TAngle::GetGon() const {
    double r = fValue;
    if (std::isfinite(r)) {
        while (r < 0.0) {
            r += kTwoPi;
        }
    }
    return r * units::kGonPerRadian;
}

TDegMinSec TAngle::GetDegMinSec(int secondDecimals) const {
    double wholeDegrees = 0.0;
    const double fraction = std::modf(fValue * units::kDegreesPerRadian, &wholeDegrees);
    double wholeMinutes = 0.0;
    const double secondsFraction = std::modf(fraction * 60.0, &wholeMinutes);
    const double seconds = secondsFraction * 60.0;

    TDegMinSec parts;
    parts.fDegrees = TruncateToInt(wholeDegrees);
    const int minutes = TruncateToInt(wholeMinutes);
    const int decimals = std::clamp(secondDecimals, 0, kMaxCarryDecimals);
    // (Written so that a non-finite angle, whose seconds are no number, carries nothing.)
    if (!(RoundToDecimals(std::fabs(seconds), decimals) >= 60.0)) {
        const bool signCarriedBySeconds = parts.fDegrees == 0 && minutes == 0;
        parts.fMinutes = parts.fDegrees != 0 ? std::abs(minutes) : minutes;
        parts.fSeconds = signCarriedBySeconds ? seconds : std::fabs(seconds);
        return parts;
    }
    // The seconds read 60: carried into the minutes, and 60 minutes into the degrees. The sign
    // then goes to the first part that is not zero.
    int absoluteDegrees = std::abs(parts.fDegrees);
    int absoluteMinutes = std::abs(minutes) + 1;
    if (absoluteMinutes == 60) {
        absoluteMinutes = 0;
        ++absoluteDegrees;
    }
    const int sign = fValue < 0.0 ? -1 : 1;
    parts.fDegrees = sign * absoluteDegrees;
    parts.fMinutes = absoluteDegrees != 0 ? absoluteMinutes : sign * absoluteMinutes;
    parts.fSeconds = 0.0;
    return parts;
}

int TAngle::GetDegrees() const {
    return GetDegMinSec(kMaxCarryDecimals).fDegrees;
}

int TAngle::GetMinutes() const {
    return GetDegMinSec(kMaxCarryDecimals).fMinutes;
}

double TAngle::GetSeconds() const {
    return GetDegMinSec(kMaxCarryDecimals).fSeconds;
}

double TAngle::Cos() const {
    return std::cos(fValue);
}
double TAngle::Sin() const {
    return std::sin(fValue);
}
double TAngle::Tan() const {
    return std::tan(fValue);
}

TAngle TAngle::Pi() {
    return TAngle(units::kPi);
}
TAngle TAngle::HalfPi() {
    return TAngle(units::kPi / 2.0);
}

TAngle TAngle::Asin(double x) {
    if (x < -1.0 || x > 1.0) {
        throw "incorrect value";
    }
    return TAngle(std::asin(x));
}

TAngle TAngle::Atan(double x) {
    return TAngle(std::atan(x));
}
TAngle TAngle::Atan2(double y, double x) {
    return TAngle(std::atan2(y, x));
}
double TAngle::RadiansPerGon() {
    return units::kRadiansPerGon;
}

TAngle TAngle::operator+(const TAngle& other) const {
    return CombineDefined(*this, other, [&](TAngle& r) { r.SetGon(GetGon() + other.GetGon()); });
}

TAngle TAngle::operator-(const TAngle& other) const {
    return CombineDefined(*this, other, [&](TAngle& r) { r.SetGon(GetGon() - other.GetGon()); });
}

TAngle& TAngle::operator+=(const TAngle& other) {
    *this = *this + other;
    return *this;
}

TAngle TAngle::operator*(double factor) const {
    TAngle result;
    if (IsDefined() != 0) {
        result.SetRadians(fValue * factor);
    }
    result.SetDefined(IsDefined());
    return result;
}

TAngle operator*(double factor, const TAngle& angle) {
    return angle * factor;
}

} // namespace kelvo
