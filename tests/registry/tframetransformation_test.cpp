// The registered frame transformations on their telling cases.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tmodifiedlocalgeodeticrf.h"
#include "numeric/units.h"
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
