/*
 * Evaluates the parabolic geoid of the class comment. The constructor turns theta into the cosines
 * and sines of the two turned angles once, so each query needs only products. RotatedOffsets gives
 * the kilometre offsets u, v to every query. The undulation hands it the position as given. The
 * deflections first convert the position into the local frame, and the three deflection A queries
 * share DeflectionA.
 */
#include "frames/tzelmparabolicgeoid.h"

#include <cmath>

#include "numeric/units.h"
#include "points/tspatialposition.h"

namespace kelvo {

TZelmParabolicGeoid::TZelmParabolicGeoid(const std::string& name, double a, double b, double theta,
                                         TGeodeticRefFrame* geodeticFrame,
                                         const TReferenceEllipsoid* ellipsoid,
                                         TVReferenceFrame* localFrame)
    : fName(name), fA(a), fB(b), fTheta(theta), fGeodeticFrame(geodeticFrame),
      fEllipsoid(ellipsoid), fLocalFrame(localFrame) {
    // Example: theta = 38.90742 gon, in radians, gives alpha1 = 0, so fC1 = 1, fS1 = 0 and u, v
    // equal du, dv unchanged.
    const double alpha1 = theta - 38.90742 * units::kRadiansPerGon;
    const double alpha2 = theta - 1.12878 * units::kRadiansPerGon;
    fC1 = std::cos(alpha1);
    fS1 = std::sin(alpha1);
    fC2 = std::cos(alpha2);
    fS2 = std::sin(alpha2);
}

void TZelmParabolicGeoid::RotatedOffsets(const TSpatialPosition& position, double& u,
                                         double& v) const {
    double x = 0.0;
    double y = 0.0;
    PlaneXY(position, x, y);
    // Example: x = 3000, y = 2097.79265 give du = 1 and dv = 0, so u = fC1 and v = fS1.
    const double du = (x - 2000.0) * 0.001;
    const double dv = (y - 2097.79265) * 0.001;
    u = du * fC1 - dv * fS1;
    v = du * fS1 + dv * fC1;
}

void TZelmParabolicGeoid::GetUndulation(TLength& out, const TSpatialPosition& position) const {
    double u = 0.0;
    double v = 0.0;
    RotatedOffsets(position, u, v);
    // Multiplying by 0.01 gives the division by 100 of the formula; with a = 2, u = 1 and v = 0
    // the undulation is 0.01 m.
    out = TLength((fA / 2.0 * u * u + fB / 2.0 * v * v) * 0.01);
}

double TZelmParabolicGeoid::DeflectionA(const TSpatialPosition& local) const {
    double u = 0.0;
    double v = 0.0;
    RotatedOffsets(local, u, v);
    return (-fA * fC2 * u - fB * fS2 * v) / 100000.0;
}

void TZelmParabolicGeoid::GetDeflectionA(TAngle& out, const TSpatialPosition& position) const {
    out = TAngle(DeflectionA(ConvertedTo(position, fLocalFrame)));
}

void TZelmParabolicGeoid::GetDeflectionB(TAngle& out, const TSpatialPosition& position) const {
    double u = 0.0;
    double v = 0.0;
    RotatedOffsets(ConvertedTo(position, fLocalFrame), u, v);
    out = TAngle((fA * fS2 * u - fB * fC2 * v) / 100000.0);
}

void TZelmParabolicGeoid::GetDeflectionATan(TAngle& out, const TSpatialPosition& position,
                                            const TAngle& alpha) const {
    out = TAngle(DeflectionA(ConvertedTo(position, fLocalFrame)) * alpha.Tan());
}

void TZelmParabolicGeoid::GetDeflectionATanLatitude(TAngle& out,
                                                    const TSpatialPosition& position) const {
    // The latitude comes from the position in the geodetic frame and the deflection from its
    // conversion into the local frame: two separate conversions of the same input.
    const double phi = LatitudeIn(position, fGeodeticFrame);
    out = TAngle(DeflectionA(ConvertedTo(position, fLocalFrame)) * std::tan(phi));
}

} // namespace kelvo
