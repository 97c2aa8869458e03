// Heights over the sphere under the plane site frames, against the sphere's geometry by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "transformations/ttangentsphere.h"

namespace kelvo {
namespace {

// A point at height H over a sphere of radius R, seen at the angle psi from the tangent point
// at the sphere's centre, lies (R + H) sin(psi) from the vertical through the tangent point
// and (R + H) cos(psi) - R above the tangent plane; its foot on the sphere lies R sin(psi)
// from that vertical.
//
// Tolerance 10 nm: the hand values round once at the size of R + H (1e-9 m), the helper's
// angle taken back from d adds about d * 1e-16 (under 1e-10 m). A term in the wrong place
// costs far more even at the smallest angle: tan(psi) for tan(psi/2) moves z by
// R psi^2 / 2 = 3e-6 m at psi = 1e-6, and dropping the tangent plane's z moves it by 2000 m.
TEST(TTangentSphere, HeightToZAndBackAgreeWithTheSphereByHand) {
    const double tolerance = 1e-8;
    // The tangent plane's z used by the sphere frame: Z0 - h0 of "ZCS".
    const double planeZ = 2000.00079;
    // The sphere frame's radius, and one near the normal-section radii at the site.
    for (double radius : {6371000.0, 6383524.7}) {
        // From the tangent point itself to 640 km away (psi = 0.1), past any site.
        for (double psi : {0.0, 1e-6, 1.6e-3, 0.1}) {
            for (double height : {-100.0, 0.0, 433.65921, 2500.0}) {
                SCOPED_TRACE(::testing::Message()
                             << "R " << radius << " psi " << psi << " H " << height);
                const double d = (radius + height) * std::sin(psi);
                const double aboveTangentPlane = (radius + height) * std::cos(psi) - radius;

                const double s = TTangentSphere::FootDistance(d, radius, height);
                EXPECT_NEAR(s, radius * std::sin(psi), tolerance);
                const double z = TTangentSphere::ZOverSphere(
                    height, std::asin(d / (radius + height)), s, planeZ);
                EXPECT_NEAR(z, planeZ + aboveTangentPlane, tolerance);
                EXPECT_NEAR(TTangentSphere::HeightOverSphere(d, radius, aboveTangentPlane), height,
                            tolerance);
            }
        }
    }
}

} // namespace
} // namespace kelvo
