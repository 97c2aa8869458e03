#include "numeric/tangle.h"

#include <cmath>

#include "numeric/units.h"

namespace kelvo {

namespace {

constexpr double kTwoPi = 2.0 * units::kPi;
constexpr double kNormalisationSlack = 1e-11;

// Beyond this many turns the turn-by-turn reduction would take too long (and never ends
// for values so large that subtracting 2 pi changes nothing); such values are first
// reduced with fmod, which is exact.
constexpr double kMaxTurnsByLoop = 64.0 * kTwoPi;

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

int TAngle::GetDegrees() const {
    return TruncateToInt(fValue * units::kDegreesPerRadian);
}

int TAngle::GetMinutes() const {
    double whole = 0.0;
    const double fraction = std::modf(fValue * units::kDegreesPerRadian, &whole);
    const int minutes = TruncateToInt(fraction * 60.0);
    return TruncateToInt(whole) != 0 ? std::abs(minutes) : minutes;
}

double TAngle::GetSeconds() const {
    double wholeDegrees = 0.0;
    const double fraction = std::modf(fValue * units::kDegreesPerRadian, &wholeDegrees);
    double wholeMinutes = 0.0;
    const double secondsFraction = std::modf(fraction * 60.0, &wholeMinutes);
    const double seconds = secondsFraction * 60.0;
    const bool signCarriedBySeconds =
        TruncateToInt(wholeDegrees) == 0 && TruncateToInt(wholeMinutes) == 0;
    return signCarriedBySeconds ? seconds : std::fabs(seconds);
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
