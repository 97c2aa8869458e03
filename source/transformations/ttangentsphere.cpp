/*
 * Holds the quantities of a local frame M and of an ellipsoid that the plane site frames need, and
 * the formulas that move a point between the tangent plane and the sphere above it. Set must run
 * first; until then every stored value is zero. The static functions take the radius and heights
 * as arguments, so the same formulas serve a constant radius or the azimuth-dependent one from
 * NormalSectionRadius.
 */
#include "transformations/ttangentsphere.h"

#include <cmath>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/treferenceellipsoid.h"

namespace kelvo {

void TTangentSphere::Set(const TAModifiedLocalAstronomicalRF& localFrame,
                         const TReferenceEllipsoid& ellipsoid) {
    TFreeVector vector(0);
    localFrame.GetFrameVector(vector);
    fX0 = vector.GetComponent(0);
    fY0 = vector.GetComponent(1);
    fZ0 = vector.GetComponent(2);
    TSpatialPosition origin(nullptr);
    localFrame.GetOrigin(origin);
    // The origin is read in system 1, whose components 0 and 2 are taken as latitude and height.
    // X0, Y0 and Z0 come from the frame vector, not from the origin.
    TPositionVector geodetic(1);
    origin.ToVector(geodetic, 1);
    const double phi0 = geodetic.GetComponent(0);
    fH0 = geodetic.GetComponent(2);
    TSpatialOrientation orientation(nullptr);
    localFrame.GetFrameOrientation(orientation);
    fKappa = orientation.GetVector().ExtractAngles(0).fThird.GetRadians();
    fPrimeVerticalRadius = ellipsoid.PrimeVerticalRadius(phi0);
    fSecondEccentricitySquared = ellipsoid.GetSecondEccentricitySquared();
    fCosPhi0 = std::cos(phi0);
}

TTangentSphere::TOffsets TTangentSphere::Offsets(double x, double y) const {
    TOffsets offsets;
    offsets.dx = x - fX0;
    offsets.dy = y - fY0;
    offsets.d = std::sqrt(offsets.dx * offsets.dx + offsets.dy * offsets.dy);
    return offsets;
}

double TTangentSphere::NormalSectionRadius(const TOffsets& offsets) const {
    // atan2(dx, dy) measures the direction from the y axis towards x, and kappa turns it into an
    // azimuth. For example, dx = 0, dy > 0 and kappa = 0 give alpha = 0, so c = cos(phi0).
    const double alpha = fKappa + std::atan2(offsets.dx, offsets.dy);
    const double c = fCosPhi0 * std::cos(alpha);
    return fPrimeVerticalRadius / (1.0 + fSecondEccentricitySquared * c * c);
}

void TTangentSphere::ScaledPoint(const TOffsets& offsets, double k, double& x, double& y) const {
    x = fX0 + k * offsets.dx;
    y = fY0 + k * offsets.dy;
}

double TTangentSphere::FootDistance(double d, double radius, double height) {
    // For example, d = 1000, R = 6,400,000 and H = 100 give s = 1000 * 6400000 / 6400100, about
    // 999.984.
    return d * radius / (radius + height);
}

double TTangentSphere::ZOverSphere(double height, double psi, double s, double planeZ) {
    return height * std::cos(psi) + planeZ - s * std::tan(psi / 2.0);
}

// (t + s tan(psi/2)) / cos(psi) rather than (R + t) / cos(psi) - R: no difference of two
// numbers of the size of R, whose rounding (1e-9 m) would swamp the height.
double TTangentSphere::HeightOverSphere(double d, double radius, double heightAbovePlane) {
    // At d = 0, psi and s are both 0, so the result is just heightAbovePlane.
    const double psi = std::atan(d / (radius + heightAbovePlane));
    const double s = std::cos(psi) * d * radius / (radius + heightAbovePlane);
    return (heightAbovePlane + s * std::tan(psi / 2.0)) / std::cos(psi);
}

} // namespace kelvo
