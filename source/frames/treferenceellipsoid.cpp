/*
 * Derives an ellipsoid's dependent quantities and its curvature radii at a latitude. Each setter
 * stores a and one shape value, works out the other, then calls DeriveAxes for b and e'2.
 */
#include "frames/treferenceellipsoid.h"

#include <cmath>

namespace kelvo {

TReferenceEllipsoid::TReferenceEllipsoid(const std::string& name) : fName(name) {}

// Square roots of the stored squares, which are 0 until a setter runs.
double TReferenceEllipsoid::GetEccentricity() const {
    return std::sqrt(fE2);
}

double TReferenceEllipsoid::GetSecondEccentricity() const {
    return std::sqrt(fSecondE2);
}

double TReferenceEllipsoid::PrimeVerticalRadius(double latitude) const {
    const double s = std::sin(latitude);
    // At latitude 0, W = 1, so N equals a.
    return fA / std::sqrt(1.0 - fE2 * s * s);
}

double TReferenceEllipsoid::PrimeVerticalRadius(const TAngle& latitude) const {
    return PrimeVerticalRadius(latitude.GetRadians());
}

double TReferenceEllipsoid::MeridianRadius(double latitude) const {
    const double s = std::sin(latitude);
    return fA * (1.0 - fE2) / std::pow(1.0 - fE2 * s * s, 1.5);
}

double TReferenceEllipsoid::MeridianRadius(const TAngle& latitude) const {
    return MeridianRadius(latitude.GetRadians());
}

double TReferenceEllipsoid::NormalSectionRadius(double latitude, double azimuth) const {
    const double c = std::cos(latitude) * std::cos(azimuth);
    // At azimuth 0 this equals the meridian radius M. At azimuth pi/2 it equals N.
    return PrimeVerticalRadius(latitude) / (1.0 + fSecondE2 * c * c);
}

double TReferenceEllipsoid::NormalSectionRadius(const TAngle& latitude,
                                                const TAngle& azimuth) const {
    return NormalSectionRadius(latitude.GetRadians(), azimuth.GetRadians());
}

void TReferenceEllipsoid::SetAxisAndEccentricity(double a, double e2) {
    fA = a;
    fE2 = e2;
    // b / a = sqrt(1 - e2), so f = 1 - b / a.
    fF = 1.0 - std::sqrt(1.0 - e2);
    DeriveAxes();
}

void TReferenceEllipsoid::SetAxisAndInverseFlattening(double a, double inverseFlattening) {
    fA = a;
    fF = 1.0 / inverseFlattening;
    // For example, an inverse flattening of 300 gives f = 1/300 and e2 = (1/300)(599/300), about
    // 0.006656.
    fE2 = fF * (2.0 - fF);
    DeriveAxes();
}

// Reads fF and fE2, so each setter must set both before calling it.
void TReferenceEllipsoid::DeriveAxes() {
    fB = (1.0 - fF) * fA;
    fSecondE2 = fE2 / (1.0 - fE2);
}

} // namespace kelvo
