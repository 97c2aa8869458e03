#ifndef KELVO_TRANSFORMATIONS_TTANGENTSPHERE_H
#define KELVO_TRANSFORMATIONS_TTANGENTSPHERE_H

namespace kelvo {

class TAModifiedLocalAstronomicalRF;
class TReferenceEllipsoid;

// The geometry of the plane site frames (x, y and a height, metres) over the local frame M
// beneath them ("ZCS"): x, y are M's, and the heights are taken over a sphere that touches
// the plane z = Z0 - h0 of M at the tangent point (X0, Y0), the foot of M's origin. The sphere's
// radius R is a constant for the sphere frame; for an ellipsoid frame it is the radius
// R_alpha of the ellipsoid's normal section at M's origin in the point's azimuth.
//
// For a point at distance d from the tangent point and at height H over the sphere, psi is
// the angle at the sphere's centre between the point and the tangent point
// (sin(psi) = d / (R + H)), and s = d R / (R + H) = R sin(psi) is the distance from the
// vertical through the tangent point of the point's foot on the sphere. The point stands
// (R + H) cos(psi) - R = H cos(psi) - s tan(psi/2) above the tangent plane.
//
// M's quantities are derived once (Set): the free vector (X0, Y0, Z0), the latitude phi0 and
// height h0 of M's origin, the third angle kappa of M's orientation (convention 0), and from
// the ellipsoid the prime-vertical radius N(phi0) and the second eccentricity squared e'2.
// The functions keep the order of the floating-point operations that the transformations'
// results were first written with, and check nothing (no range, no undefined value).
class TTangentSphere {
public:
    // The offsets of a plane point from (X0, Y0) and its distance d from there, metres.
    struct TOffsets {
        double dx = 0.0;
        double dy = 0.0;
        double d = 0.0;
    };

    // Derives M's quantities from M and the ellipsoid, both read only here.
    void Set(const TAModifiedLocalAstronomicalRF& localFrame, const TReferenceEllipsoid& ellipsoid);

    // dx = x - X0, dy = y - Y0, d = sqrt(dx^2 + dy^2); x, y in metres.
    TOffsets Offsets(double x, double y) const;
    // R_alpha = N(phi0) / (1 + e'2 (cos(phi0) cos(alpha))^2), metres, with the azimuth
    // alpha = kappa + atan2(dx, dy).
    double NormalSectionRadius(const TOffsets& offsets) const;
    // The point (X0 + k dx, Y0 + k dy): the offsets scaled by k about the tangent point.
    void ScaledPoint(const TOffsets& offsets, double k, double& x, double& y) const;

    // Z0 - h0: the z in M of the tangent plane, metres.
    double TangentPlaneZ() const { return fZ0 - fH0; }
    // h0 + (z - Z0): the height above the tangent plane of M's z, metres.
    double HeightAbovePlane(double z) const { return fH0 + (z - fZ0); }

    // s = d R / (R + H), metres, for d, R and H in metres (R + H not 0).
    static double FootDistance(double d, double radius, double height);
    // The z in M of the point at height H over the sphere, H cos(psi) + planeZ - s tan(psi/2),
    // metres, planeZ the z of the tangent plane (TangentPlaneZ or a frame's constant). The
    // caller forms psi (radians) and s, and chooses whether the sine of psi is checked.
    static double ZOverSphere(double height, double psi, double s, double planeZ);
    // The inverse: the height over the sphere of radius R of the point at distance d and at
    // height t above the tangent plane (HeightAbovePlane), metres: with psi = atan(d / (R + t))
    // and s = cos(psi) d R / (R + t), (t + s tan(psi/2)) / cos(psi) = (R + t) / cos(psi) - R.
    static double HeightOverSphere(double d, double radius, double heightAbovePlane);

private:
    double fX0 = 0.0;
    double fY0 = 0.0;
    double fZ0 = 0.0;
    double fH0 = 0.0;
    double fKappa = 0.0;
    double fCosPhi0 = 0.0;
    double fPrimeVerticalRadius = 0.0;
    double fSecondEccentricitySquared = 0.0;
};

} // namespace kelvo

#endif
