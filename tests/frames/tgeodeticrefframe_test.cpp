// Ellipsoid quantities and the Cartesian <-> geodetic conversion of the geodetic frame,
// checked against GeographicLib's geocentric conversion as an independent reference.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "frames/ta2dplus1mapprojection.h"
#include "frames/tgeodeticrefframe.h"
#include "frames/treferenceellipsoid.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"

namespace kelvo {
namespace {

constexpr double kDeg = units::kRadiansPerDegree;

struct EllipsoidCase {
    const char* name;
    double a;
    double parameter;
    bool inverseFlattening;
};

const EllipsoidCase kEllipsoids[] = {
    {"GRS80", 6378137.0, 0.0066943800229, false},
    {"WGS84 Ellipsoid", 6378137.0, 298.257223563, true},
    {"Hayford1903 Ellipsoid", 6378388.0, 0.006722670022, false},
    {"SphereGNT", 6371000.0, 0.0, false},
};

std::unique_ptr<TReferenceEllipsoid> Make(const EllipsoidCase& c) {
    auto ellipsoid = std::make_unique<TReferenceEllipsoid>(c.name);
    if (c.inverseFlattening) {
        ellipsoid->SetAxisAndInverseFlattening(c.a, c.parameter);
    } else {
        ellipsoid->SetAxisAndEccentricity(c.a, c.parameter);
    }
    return ellipsoid;
}

TEST(TReferenceEllipsoid, DerivedQuantitiesAndRadii) {
    // WGS84 from its inverse flattening: e2 = f (2 - f).
    const auto wgs84 = Make(kEllipsoids[1]);
    const double f = 1.0 / 298.257223563;
    EXPECT_DOUBLE_EQ(wgs84->GetFlattening(), f);
    EXPECT_DOUBLE_EQ(wgs84->GetEccentricitySquared(), f * (2.0 - f));
    EXPECT_DOUBLE_EQ(wgs84->GetSemiMinorAxis(), 6356752.314245179); // published value

    // GRS80 from e2: published b and e'2.
    const auto grs80 = Make(kEllipsoids[0]);
    EXPECT_NEAR(grs80->GetSemiMinorAxis(), 6356752.3141, 1e-4);
    EXPECT_NEAR(grs80->GetSecondEccentricitySquared(), 0.006739496775, 1e-12);
    // On the equator N = a and M = a (1 - e2); at the pole N = M = a / sqrt(1 - e2); the normal
    // section along the meridian is M, along the prime vertical N.
    const double e2 = grs80->GetEccentricitySquared();
    EXPECT_DOUBLE_EQ(grs80->PrimeVerticalRadius(0.0), 6378137.0);
    EXPECT_DOUBLE_EQ(grs80->MeridianRadius(TAngle(0.0)), 6378137.0 * (1.0 - e2));
    EXPECT_NEAR(grs80->PrimeVerticalRadius(units::kPi / 2), 6378137.0 / std::sqrt(1.0 - e2), 1e-6);
    EXPECT_NEAR(grs80->MeridianRadius(units::kPi / 2), 6378137.0 / std::sqrt(1.0 - e2), 1e-6);
    const double phi = 46.0 * kDeg;
    EXPECT_NEAR(grs80->NormalSectionRadius(phi, 0.0), grs80->MeridianRadius(phi), 1e-6);
    EXPECT_NEAR(grs80->NormalSectionRadius(TAngle(phi), TAngle(units::kPi / 2)),
                grs80->PrimeVerticalRadius(phi), 1e-6);

    // The sphere: f = 0, b = a, e'2 = 0 and every radius is a.
    const auto sphere = Make(kEllipsoids[3]);
    EXPECT_EQ(sphere->GetFlattening(), 0.0);
    EXPECT_EQ(sphere->GetSemiMinorAxis(), 6371000.0);
    EXPECT_EQ(sphere->GetSecondEccentricitySquared(), 0.0);
    EXPECT_EQ(sphere->PrimeVerticalRadius(0.7), 6371000.0);
    EXPECT_EQ(sphere->MeridianRadius(0.7), 6371000.0);
    EXPECT_EQ(sphere->NormalSectionRadius(0.7, 0.3), 6371000.0);
}

// From the equator to the poles, heights -100 m to 10 km, on four ellipsoids. Tolerances:
// Cartesian coordinates agree to 1e-6 m (closed formulas on both sides, rounding only); the
// iteration stops when the latitude changes by at most 1e-14 rad and the height by at most
// 1e-7 m, so latitude and longitude must agree to 1e-12 rad (6 micrometres on the ground) and
// the height to 1e-6 m.
TEST(TGeodeticRefFrame, AgreesWithGeographicLibFromEquatorToPoles) {
    const double latitudes[] = {0.0,  1e-9,       15.0,  30.0,   45.0, 46.0,  60.0,         75.0,
                                89.0, 89.9999999, -30.0, -89.99, 90.0, -90.0, 51.3692 * 0.9};
    const double longitudes[] = {6.0, 6.72124 * 0.9, -120.0, 179.9999999, 180.0};
    const double heights[] = {-100.0, 0.0, 433.65921, 10000.0};
    for (const EllipsoidCase& c : kEllipsoids) {
        const auto ellipsoid = Make(c);
        const TGeodeticRefFrame frame("frame", ellipsoid.get());
        const GeographicLib::Geocentric reference(ellipsoid->GetSemiMajorAxis(),
                                                  ellipsoid->GetFlattening());
        for (double lat : latitudes) {
            for (double lon : longitudes) {
                for (double h : heights) {
                    SCOPED_TRACE(std::string(c.name) + " lat " + std::to_string(lat) + " lon " +
                                 std::to_string(lon) + " h " + std::to_string(h));
                    double x = 0.0;
                    double y = 0.0;
                    double z = 0.0;
                    reference.Forward(lat, lon, h, x, y, z);
                    const TPositionVector cartesian =
                        frame.GeodeticToCartesian(TPositionVector(lat * kDeg, lon * kDeg, h, 1));
                    ASSERT_EQ(cartesian.GetCoordSysId(), 0);
                    EXPECT_NEAR(cartesian.GetComponent(0), x, 1e-6);
                    EXPECT_NEAR(cartesian.GetComponent(1), y, 1e-6);
                    EXPECT_NEAR(cartesian.GetComponent(2), z, 1e-6);

                    double refLat = 0.0;
                    double refLon = 0.0;
                    double refH = 0.0;
                    reference.Reverse(x, y, z, refLat, refLon, refH);
                    const TPositionVector geodetic =
                        frame.CartesianToGeodetic(TPositionVector(x, y, z, 0));
                    ASSERT_EQ(geodetic.GetCoordSysId(), 1);
                    ASSERT_TRUE(geodetic.IsDefined());
                    EXPECT_NEAR(geodetic.GetComponent(0), refLat * kDeg, 1e-12);
                    if (std::fabs(lat) < 90.0) {
                        // Longitude on the circle: +180 and -180 degrees are the same.
                        EXPECT_NEAR(std::remainder(geodetic.GetComponent(1) - refLon * kDeg,
                                                   2.0 * units::kPi),
                                    0.0, 1e-12);
                    }
                    EXPECT_NEAR(geodetic.GetComponent(2), refH, 1e-6);
                }
            }
        }
    }
}

TEST(TGeodeticRefFrame, PolarAxisAndRoundTrip) {
    const auto grs80 = Make(kEllipsoids[0]);
    const TGeodeticRefFrame frame("ZGRF", grs80.get());
    const double b = grs80->GetSemiMinorAxis();
    // On the polar axis: no iteration, longitude 0, height |Z| - b.
    const TPositionVector north = frame.CartesianToGeodetic(TPositionVector(0.0, 0.0, b + 5.0, 0));
    EXPECT_EQ(north.GetComponent(0), units::kPi / 2);
    EXPECT_EQ(north.GetComponent(1), 0.0);
    EXPECT_EQ(north.GetComponent(2), 5.0);
    const TPositionVector south = frame.CartesianToGeodetic(TPositionVector(0.0, 0.0, -b, 0));
    EXPECT_EQ(south.GetComponent(0), -units::kPi / 2);
    EXPECT_EQ(south.GetComponent(2), 0.0);

    // phi = 46 deg, lambda = 6 deg, h = 400 m there and back.
    const TPositionVector start(46.0 * kDeg, 6.0 * kDeg, 400.0, 1);
    const TPositionVector back = frame.CartesianToGeodetic(frame.GeodeticToCartesian(start));
    EXPECT_NEAR(back.GetComponent(0), start.GetComponent(0), 1e-14);
    EXPECT_NEAR(back.GetComponent(1), start.GetComponent(1), 1e-14);
    EXPECT_NEAR(back.GetComponent(2), 400.0, 1e-7);

    // Input that no iteration can settle gives an undefined result instead of a hang.
    EXPECT_TRUE(frame.CartesianToGeodetic(TPositionVector(NAN, 1.0, 1.0, 0)).IsUndefined());
}

TEST(TGeodeticRefFrame, StoresCartesianAndAnswersInKindsZeroAndOne) {
    const auto grs80 = Make(kEllipsoids[0]);
    TGeodeticRefFrame frame("ZGRF", grs80.get());
    TSpatialPosition position(&frame);
    frame.SetPositionVector(position, TPositionVector(46.0 * kDeg, 6.0 * kDeg, 400.0, 1));
    EXPECT_EQ(position.GetVector().GetCoordSysId(), 0); // stored as Cartesian
    EXPECT_EQ(position.GetStatusKind(), 2);

    TPositionVector out(0);
    for (int kind : {1, 4}) {
        frame.GetPositionVector(out, position, kind);
        EXPECT_EQ(out.GetCoordSysId(), 1);
        EXPECT_NEAR(out.GetComponent(0), 46.0 * kDeg, 1e-14);
        EXPECT_NEAR(out.GetComponent(2), 400.0, 1e-7);
    }
    for (int kind : {2, 3}) {
        frame.GetPositionVector(out, position, kind);
        EXPECT_EQ(out.GetCoordSysId(), 0);
        EXPECT_TRUE(out.IsUndefined());
    }
    // A plane vector is ignored: the stored one stays.
    const TPositionVector stored = position.GetVector();
    frame.SetPositionVector(position, TPositionVector(1.0, 2.0, 3.0, 2));
    EXPECT_EQ(position.GetVector().GetComponent(0), stored.GetComponent(0));
}

TEST(TA2DPlus1MapProjection, AnswersOnlyInKindTwoAndConvertsNothing) {
    const auto grs80 = Make(kEllipsoids[0]);
    TXYHeProjection xyhe("ZELM XYHe", grs80.get(), nullptr);
    const TX0Y0HeProjection x0y0he("ZELM X0Y0He", &xyhe);
    EXPECT_EQ(x0y0he.GetEllipsoid(), grs80.get());

    TSpatialPosition position(&xyhe);
    xyhe.SetPositionVector(position, TPositionVector(2500.0, 3000.0, 450.0, 2));
    TPositionVector out(0);
    xyhe.GetPositionVector(out, position, 2);
    EXPECT_EQ(out.GetComponent(2), 450.0);
    for (int kind : {0, 1}) {
        xyhe.GetPositionVector(out, position, kind);
        EXPECT_EQ(out.GetCoordSysId(), 2);
        EXPECT_TRUE(out.IsUndefined());
    }
    // A Cartesian vector is stored unchanged and returned unchanged for kind 2.
    xyhe.SetPositionVector(position, TPositionVector(1.0, 2.0, 3.0, 0));
    xyhe.GetPositionVector(out, position, 2);
    EXPECT_EQ(out.GetCoordSysId(), 0);
    EXPECT_EQ(out.GetComponent(1), 2.0);
}

} // namespace
} // namespace kelvo
