#include "frames/tgeodeticrefframe.h"

#include <cmath>

#include "numeric/units.h"
#include "points/tspatialposition.h"

namespace kelvo {

namespace {

// A safety net only: the iteration below settles in fewer than ten rounds for every point
// from the centre of the earth to far beyond its surface. The cap guards against inputs for
// which the two stopping tests could never both hold.
constexpr int kMaxIterations = 1000;

} // namespace

TPositionVector TGeodeticRefFrame::GeodeticToCartesian(const TPositionVector& geodetic,
                                                       const TReferenceEllipsoid& ellipsoid) {
    if (geodetic.IsUndefined()) {
        return TPositionVector(0);
    }
    const double phi = geodetic.GetComponent(0);
    const double lambda = geodetic.GetComponent(1);
    const double h = geodetic.GetComponent(2);
    const double a = ellipsoid.GetSemiMajorAxis();
    const double b = ellipsoid.GetSemiMinorAxis();
    const double n = ellipsoid.PrimeVerticalRadius(phi);
    const double x = (n + h) * std::cos(phi) * std::cos(lambda);
    const double y = (n + h) * std::cos(phi) * std::sin(lambda);
    const double z = (n * b * b / (a * a) + h) * std::sin(phi);
    return TPositionVector(x, y, z, 0);
}

TPositionVector TGeodeticRefFrame::CartesianToGeodetic(const TPositionVector& cartesian,
                                                       const TReferenceEllipsoid& ellipsoid) {
    const double x = cartesian.GetComponent(0);
    const double y = cartesian.GetComponent(1);
    const double z = cartesian.GetComponent(2);
    if (cartesian.IsUndefined() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        return TPositionVector(1);
    }
    const double e2 = ellipsoid.GetEccentricitySquared();
    if (x == 0.0 && y == 0.0) {
        // On the polar axis: no iteration.
        const double phi = z >= 0.0 ? units::kPi / 2.0 : -units::kPi / 2.0;
        return TPositionVector(phi, 0.0, std::fabs(z) - ellipsoid.GetSemiMinorAxis(), 1);
    }
    const double p = std::sqrt(x * x + y * y);
    // atan2 equals 2 atan(y / (x + p)) and stays exact near longitude 180 degrees, where
    // x + p cancels to nothing.
    const double lambda = std::atan2(y, x);
    double h = 0.0;
    double previousH = 1.0;
    double phi = std::atan(z / ((1.0 - e2) * p));
    double previousPhi = phi + 1.0;
    for (int i = 0; i < kMaxIterations; ++i) {
        if (std::fabs(phi - previousPhi) <= 1e-14 && std::fabs(previousH - h) <= 1e-7) {
            break;
        }
        const double n = ellipsoid.PrimeVerticalRadius(phi);
        previousH = h;
        // p / cos(phi) - N loses the height near the poles, where p and cos(phi) both vanish
        // (decimetres at 90 degrees); Z / sin(phi) - N (1 - e2) is the same height there and
        // well conditioned. Each form is used where its divisor is the larger one.
        const double c = std::cos(phi);
        const double s = std::sin(phi);
        h = std::fabs(c) >= std::fabs(s) ? p / c - n : z / s - n * (1.0 - e2);
        previousPhi = phi;
        phi = std::atan(z / ((1.0 - e2 * n / (n + h)) * p));
    }
    return TPositionVector(phi, lambda, h, 1);
}

TPositionVector TGeodeticRefFrame::GeodeticToCartesian(const TPositionVector& geodetic) const {
    if (fEllipsoid == nullptr) {
        return TPositionVector(0);
    }
    return GeodeticToCartesian(geodetic, *fEllipsoid);
}

TPositionVector TGeodeticRefFrame::CartesianToGeodetic(const TPositionVector& cartesian) const {
    if (fEllipsoid == nullptr) {
        return TPositionVector(1);
    }
    return CartesianToGeodetic(cartesian, *fEllipsoid);
}

void TGeodeticRefFrame::GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                                          int kind) const {
    TPositionVector stored(0);
    ReadPositionVector(stored, attribute);
    const int storedKind = stored.GetCoordSysId();
    const bool geodetic = kind == 1 || kind == 4;
    if (kind == 0 && storedKind == 0) {
        out = stored;
    } else if (geodetic && storedKind == 0) {
        out = CartesianToGeodetic(stored);
    } else if (geodetic && storedKind == 1) {
        out = stored;
    } else if (kind == 0 && storedKind == 1) {
        out = GeodeticToCartesian(stored);
    } else {
        out = TPositionVector(0);
    }
}

void TGeodeticRefFrame::SetPositionVector(TSpatialPosition& attribute,
                                          const TPositionVector& vector) const {
    const int kind = vector.GetCoordSysId();
    if (kind == 0) {
        WritePositionVector(attribute, vector);
    } else if (kind == 1 && fEllipsoid != nullptr) {
        WritePositionVector(attribute, GeodeticToCartesian(vector));
    }
}

} // namespace kelvo
