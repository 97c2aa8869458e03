// The registered frame transformations on their telling cases.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tmodifiedlocalgeodeticrf.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "transformations/thelmertrefframetransform.h"
#include "transformations/tlg2gctransformation.h"
#include "tregistryenvironment.h"

namespace kelvo {
namespace {

using testing::Frame;

TARefFrameTransformation* Transformation(int id) {
    return TRefSystemFactory::Instance().TransformationById(id);
}

void ExpectNear(const TPositionVector& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v.GetComponent(0), x, tolerance);
    EXPECT_NEAR(v.GetComponent(1), y, tolerance);
    EXPECT_NEAR(v.GetComponent(2), z, tolerance);
}

// The site origin P0: 51.3692 gon, 6.72124 gon, 433.65921 m on GRS80, from GeographicLib.
void SiteOrigin(double& x, double& y, double& z) {
    const GeographicLib::Geocentric grs80(6378137.0, 1.0 - std::sqrt(1.0 - 0.0066943800229));
    grs80.Forward(51.3692 * 0.9, 6.72124 * 0.9, 433.65921, x, y, z);
}

TEST(TLocalFrameTransformations, CarryTheSiteOriginAndInvert) {
    double x0 = 0.0;
    double y0 = 0.0;
    double z0 = 0.0;
    SiteOrigin(x0, y0, z0);

    // "LG P0" to "ZGRF": the local point (0, 0, 0) is the origin P0 (1 mm: the reference is a
    // different implementation of the same closed formulas).
    TPositionVector local(0.0, 0.0, 0.0, 0);
    ASSERT_TRUE(Transformation(2)->TransformPosition(local));
    ExpectNear(local, x0, y0, z0, 1e-3);
    // And back by the inverse.
    ASSERT_TRUE(Transformation(17)->TransformPosition(local));
    ExpectNear(local, 0.0, 0.0, 0.0, 1e-6);

    // "ZCS" to "ZGRF": the free vector of "ZCS", given as a position, is P0 too.
    TPositionVector free(2000.0, 2097.79265, 2433.66, 0);
    ASSERT_TRUE(Transformation(0)->TransformPosition(free));
    ExpectNear(free, x0, y0, z0, 1e-3);

    // "LA P0" to "LG P0" is the identity: neutral angles, orientation and free vector.
    TPositionVector any(123.4, -567.8, 9.1, 0);
    ASSERT_TRUE(Transformation(1)->TransformPosition(any));
    ExpectNear(any, 123.4, -567.8, 9.1, 1e-9);

    // A Helmert transformation and its inverse, and a clone that acts the same.
    const auto clone = Transformation(4)->Clone();
    TPositionVector p(4200000.0, 470000.0, 4600000.0, 0);
    TPositionVector q = p;
    ASSERT_TRUE(Transformation(4)->TransformPosition(p));
    ASSERT_TRUE(clone->TransformPosition(q));
    EXPECT_EQ(p.GetComponent(0), q.GetComponent(0));
    ASSERT_TRUE(Transformation(19)->TransformPosition(p));
    ExpectNear(p, 4200000.0, 470000.0, 4600000.0, 1e-6);

    // Made from the frame directly, with an inverse of its own.
    TLG2GCTransformation forward(static_cast<TModifiedLocalGeodeticRF*>(Frame("LG P0")));
    const auto inverse = forward.CreateInverse();
    TPositionVector r(10.0, 20.0, 30.0, 0);
    ASSERT_TRUE(forward.TransformPosition(r));
    ASSERT_TRUE(inverse->TransformPosition(r));
    ExpectNear(r, 10.0, 20.0, 30.0, 1e-6);
    EXPECT_EQ(inverse->GetSourceFrame(), Frame("ZGRF"));
}

TEST(THelmertRefFrameTransform, EmptyOneChangesNothing) {
    const THelmertRefFrameTransform empty;
    TPositionVector p(1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(empty.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 1.0);
    EXPECT_EQ(empty.GetSourceFrame(), nullptr);
    const auto inverse = empty.CreateInverse();
    EXPECT_FALSE(inverse->TransformPosition(p));
}

// The registered Helmert transformations 4 ("ROMA40" to "WGS84"), 5 ("WGS84" to "ZGRF") and
// 14 ("ZCS" to "ZGRFSphere") and their inverses 19, 20 and 29, against PROJ's helmert
// operation given the same parameters: rotations in arc seconds (gon x 3240), scale as
// (s - 1) x 1e6 ppm, and the rotation convention "coordinate_frame" with the exact rotation
// matrix: that convention's R is R3(kappa) R2(phi) R1(omega) with R1(omega) = [[1, 0, 0],
// [0, cos, sin], [0, -sin, cos]], the rotation the transformations use (the other one,
// "position_vector", is its transpose). The expected values are cct's output (PROJ 9.1.1,
// "cct -d 6 [-I] +proj=helmert +x= +y= +z= +rx= +ry= +rz= +s= +convention=coordinate_frame
// +exact"), run once on the points below; -I gives the inverse. Tolerance 1e-5 m: cct writes
// micrometres, and its own arithmetic on coordinates of 4.6e6 m with a translation of that
// size differs from the exact result by up to 1e-6 m (the largest difference seen here is
// 5e-7 m; a wrong sign of one rotation moves the points by metres).
TEST(THelmertRefFrameTransform, RegisteredConstantsAgreeWithPROJ) {
    // Geocentric points near the site (the first is the site origin P0 on GRS80).
    const double geocentric[3][3] = {{4395400.363744, 465785.056732, 4583458.226126},
                                     {4300000.0, 600000.0, 4650000.0},
                                     {4500000.0, 350000.0, 4480000.0}};
    // Site points in "ZCS": its free-vector point and two grid corners.
    const double site[3][3] = {
        {2000.0, 2097.79265, 2433.66}, {-5000.0, 0.0, 2000.0}, {6000.0, 12000.0, 2500.0}};
    const struct {
        int id;
        const double (*input)[3];
        double expected[3][3];
    } cases[] = {
        // H3: +x=-54.62 +y=-24.26 +z=17.75 +rx=-1.822 +ry=3.235 +rz=-0.762 +s=-28.01
        {4,
         geocentric,
         {{4395149.023728, 465723.501240, 4583420.641334},
          {4299749.792737, 599933.744944, 4649960.240700},
          {4499747.780443, 349942.987921, 4479965.930819}}},
        {19,
         geocentric,
         {{4395651.711617, 465846.613352, 4583495.807485},
          {4300250.215140, 600066.256338, 4650039.755905},
          {4500252.227367, 350057.013045, 4480034.065676}}},
        // H4: +x=114.1736041 +y=114.1154332 +z=-178.5526666 +rx=-1.073769520392
        // +ry=7.310628167616 +rz=2.79601655976 +s=-1.355777739
        {5,
         geocentric,
         {{4395352.437567, 465815.100727, 4583431.666776},
          {4299951.664116, 600030.808841, 4649970.667821},
          {4499954.029301, 350029.321621, 4479976.685544}}},
        {20,
         geocentric,
         {{4395448.291334, 465755.013484, 4583484.783969},
          {4300048.337406, 599969.191926, 4650029.330666},
          {4500045.971985, 349970.679084, 4480023.313011}}},
        // H1: +x=4381882.331989 +y=461505.530464 +z=4598944.364158 +rx=-138433.02806589982
        // +ry=-81924.80695362829 +rz=-252280.4835188754 +s=0
        {14,
         site,
         {{4382812.299403, 464451.086722, 4601131.209817},
          {4381687.017742, 457316.473078, 4602322.773630},
          {4377635.984342, 472805.595443, 4605310.451115}}},
        {29,
         geocentric,
         {{13948.189187, -15615.608783, -1572.507396},
          {74592.287085, 151130.709739, -9360.107716},
          {-13547.096601, -200465.370700, -12772.623428}}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(::testing::Message() << "transformation " << c.id << " point " << i);
            TPositionVector p(c.input[i][0], c.input[i][1], c.input[i][2], 0);
            ASSERT_TRUE(Transformation(c.id)->TransformPosition(p));
            ExpectNear(p, c.expected[i][0], c.expected[i][1], c.expected[i][2], 1e-5);
        }
    }
}

// The projection chain away from the site origin: a point of "ZELM XYHe" at each corner of
// the 2000 grid geoid's area, carried into "ZGRF", has the ellipsoidal height it was given,
// by GeographicLib's geocentric conversion on GRS80. Tolerance 0.1 mm: the projection
// reduces heights on a sphere of the normal-section radius at the site origin, which is
// good to 0.074 mm at the farthest corner (-5000, 12000) and to 0.03 mm elsewhere.
TEST(TProjectionFrameTransformations, EllipsoidalHeightSurvivesTheWayToZGRF) {
    const GeographicLib::Geocentric grs80(6378137.0, 1.0 - std::sqrt(1.0 - 0.0066943800229));
    const double corners[4][2] = {
        {-5000.0, 0.0}, {-5000.0, 12000.0}, {6000.0, 0.0}, {6000.0, 12000.0}};
    for (const auto& corner : corners) {
        for (double height : {0.0, 450.0, 2500.0}) {
            SCOPED_TRACE(::testing::Message() << corner[0] << " " << corner[1] << " " << height);
            TSpatialPosition position(Frame("ZELM XYHe"), corner[0], corner[1], height, 2);
            ASSERT_TRUE(position.ConvertTo(Frame("ZGRF")));
            const TPositionVector xyz = position.GetVector();
            double latitude = 0.0;
            double longitude = 0.0;
            double h = 0.0;
            grs80.Reverse(xyz.GetComponent(0), xyz.GetComponent(1), xyz.GetComponent(2), latitude,
                          longitude, h);
            EXPECT_NEAR(h, height, 1e-4);
        }
    }
}

TEST(TProjectionFrameTransformations, TellingCases) {
    const double h0 = 433.65921;
    const double z0 = 2433.66;
    // At the free-vector point of "ZCS" d = 0: z = H + (Z0 - h0) and back. h0 comes from the
    // iterated latitude and height of the origin, good to 1e-7 m.
    TPositionVector p(2000.0, 2097.79265, 500.0, 2);
    ASSERT_TRUE(Transformation(6)->TransformPosition(p));
    EXPECT_EQ(p.GetCoordSysId(), 0);
    ExpectNear(p, 2000.0, 2097.79265, 500.0 + (z0 - h0), 1e-6);
    ASSERT_TRUE(Transformation(21)->TransformPosition(p));
    EXPECT_EQ(p.GetCoordSysId(), 2);
    EXPECT_NEAR(p.GetComponent(2), 500.0, 1e-9);

    // The sphere pair at d = 0 and H = h0 gives Z0.
    TPositionVector s(2000.0, 2097.79265, h0, 2);
    ASSERT_TRUE(Transformation(13)->TransformPosition(s));
    EXPECT_NEAR(s.GetComponent(2), z0, 1e-6);

    // With H = 0 the reduction to the ellipsoid changes nothing; with H > 0 it scales the
    // plane offsets by (R + H) / R, about 1 + H / 6.38e6.
    TPositionVector flat(5000.0, 9000.0, 0.0, 2);
    ASSERT_TRUE(Transformation(7)->TransformPosition(flat));
    ExpectNear(flat, 5000.0, 9000.0, 0.0, 1e-9);
    TPositionVector high(5000.0, 9000.0, 638.0, 2);
    ASSERT_TRUE(Transformation(7)->TransformPosition(high));
    EXPECT_NEAR(high.GetComponent(0) - 2000.0, 3000.0 * (1.0 + 1e-4), 0.01);

    // Geoid heights there and back at the same x, y; a Cartesian vector is refused.
    TPositionVector g(3000.0, 4000.0, 450.0, 2);
    ASSERT_TRUE(Transformation(8)->TransformPosition(g));
    ASSERT_TRUE(Transformation(23)->TransformPosition(g));
    EXPECT_NEAR(g.GetComponent(2), 450.0, 1e-12);
    TPositionVector cartesian(3000.0, 4000.0, 450.0, 0);
    EXPECT_FALSE(Transformation(8)->TransformPosition(cartesian));

    // Only positions are carried.
    TFreeVector v(1.0, 0.0, 0.0, 0);
    EXPECT_FALSE(Transformation(6)->TransformVector(v));
}

} // namespace
} // namespace kelvo
