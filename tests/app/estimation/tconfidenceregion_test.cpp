// The confidence regions of a covariance against hand derivations: the quantiles from the
// published chi^2 tables, the axes of a diagonal covariance, the direction of a turned plan
// block, and a flat covariance.
#include <gtest/gtest.h>

#include <cmath>

#include "estimation/tconfidenceregion.h"

namespace kelvo {
namespace {

const double kPi = 3.14159265358979323846;

TEST(TConfidenceRegion, QuantilesAreThoseOfTheTables) {
    // chi^2_3(0.95) = 7.8147, chi^2_2(0.95) = 5.9915, chi^2_2(0.99) = 9.2103 (4 decimals).
    EXPECT_NEAR(TConfidenceRegion(0.95).GetChiSquared3(), 7.8147, 0.5e-4);
    EXPECT_NEAR(TConfidenceRegion(0.95).GetChiSquared2(), 5.9915, 0.5e-4);
    EXPECT_NEAR(TConfidenceRegion(0.99).GetChiSquared2(), 9.2103, 0.5e-4);
}

// diag(4, 1, 9) mm^2: sigma 2, 1, 3 mm; the ellipsoid's axes z, x, y with semi-axes
// sqrt(k3 9), sqrt(k3 4), sqrt(k3 1); the ellipse along x, a = sqrt(k2 4), b = sqrt(k2).
TEST(TConfidenceRegion, DiagonalCovarianceHasTheCoordinateAxes) {
    const TConfidenceRegion region(0.95);
    const double k3 = region.GetChiSquared3();
    const double k2 = region.GetChiSquared2();
    const double covariance[3][3] = {{4e-6, 0.0, 0.0}, {0.0, 1e-6, 0.0}, {0.0, 0.0, 9e-6}};
    TPointPrecision precision;
    ASSERT_TRUE(region.Compute(covariance, precision));
    const double sigma[3] = {2e-3, 1e-3, 3e-3};
    const double semiAxes[3] = {3e-3 * std::sqrt(k3), 2e-3 * std::sqrt(k3), 1e-3 * std::sqrt(k3)};
    const double axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(precision.fSigma[k], sigma[k], 1e-15);
        EXPECT_NEAR(precision.fSemiAxes[k], semiAxes[k], 1e-15);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(precision.fAxes[k][c], axes[k][c], 1e-12) << k << " " << c;
        }
    }
    EXPECT_NEAR(precision.fEllipseA, 2e-3 * std::sqrt(k2), 1e-15);
    EXPECT_NEAR(precision.fEllipseB, 1e-3 * std::sqrt(k2), 1e-15);
    EXPECT_NEAR(precision.fOrientation, 0.0, 1e-12);
}

// The plan block T diag(a^2, b^2) T^T of an ellipse turned by theta from +x towards +y: its
// direction comes back as theta within [0, 200) gon, whichever half-turn theta was given in.
TEST(TConfidenceRegion, EllipseDirectionIsThatOfItsMajorAxis) {
    const TConfidenceRegion region(0.95);
    const struct {
        double theta; // gon
        double expected;
    } cases[] = {{33.3, 33.3}, {133.3, 133.3}, {-40.0, 160.0}, {250.0, 50.0}, {100.0, 100.0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.theta);
        const double t = test.theta * kPi / 200.0;
        const double c = std::cos(t);
        const double s = std::sin(t);
        const double a2 = 16e-6;
        const double b2 = 1e-6;
        const double covariance[3][3] = {{a2 * c * c + b2 * s * s, 0.0, 0.0},
                                         {(a2 - b2) * c * s, a2 * s * s + b2 * c * c, 0.0},
                                         {0.0, 0.0, 4e-6}};
        TPointPrecision precision;
        ASSERT_TRUE(region.Compute(covariance, precision));
        EXPECT_NEAR(precision.fOrientation, test.expected, 1e-9);
        EXPECT_NEAR(precision.fEllipseA, std::sqrt(region.GetChiSquared2() * a2), 1e-15);
        EXPECT_NEAR(precision.fEllipseB, std::sqrt(region.GetChiSquared2() * b2), 1e-15);
        // The ellipsoid's first axis lies along the ellipse's major axis, turned so that its
        // largest component is positive.
        const double sign =
            std::fabs(c) >= std::fabs(s) ? (c > 0 ? 1.0 : -1.0) : (s > 0 ? 1.0 : -1.0);
        EXPECT_NEAR(precision.fAxes[0][0], sign * c, 1e-9);
        EXPECT_NEAR(precision.fAxes[0][1], sign * s, 1e-9);
    }
}

// A covariance of rank 1 (a point known along one line only) and one with a rounding
// eigenvalue below zero give zero minor axes; a non-finite element is refused.
TEST(TConfidenceRegion, FlatAndBrokenCovariances) {
    const TConfidenceRegion region(0.95);
    const double flat[3][3] = {{1e-6, 0.0, 0.0}, {1e-6, 1e-6, 0.0}, {0.0, 0.0, 0.0}};
    TPointPrecision precision;
    ASSERT_TRUE(region.Compute(flat, precision));
    EXPECT_NEAR(precision.fEllipseA, std::sqrt(region.GetChiSquared2() * 2e-6), 1e-15);
    EXPECT_EQ(precision.fEllipseB, 0.0);
    EXPECT_NEAR(precision.fOrientation, 50.0, 1e-9);
    EXPECT_EQ(precision.fSemiAxes[2], 0.0);
    const double negative[3][3] = {{1e-6, 0.0, 0.0}, {0.0, -1e-22, 0.0}, {0.0, 0.0, 1e-6}};
    ASSERT_TRUE(region.Compute(negative, precision));
    EXPECT_EQ(precision.fSigma[1], 0.0);
    EXPECT_EQ(precision.fEllipseB, 0.0);
    const double broken[3][3] = {{NAN, 0.0, 0.0}, {0.0, 1e-6, 0.0}, {0.0, 0.0, 1e-6}};
    EXPECT_FALSE(region.Compute(broken, precision));
}

} // namespace
} // namespace kelvo
