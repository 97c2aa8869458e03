#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "estimation/testimationmodel.h"
#include "estimation/tweightedsimilarity.h"
#include "frames/tareferenceframe.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"
#include "registry/tregistryenvironment.h"

namespace kelvo {
namespace {

class ConversionDerivatives : public ::testing::Test {
protected:
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }

    // The Cartesian position in "ZCS" of x, y, h in the frame.
    static void Cartesian(TAReferenceFrame* frame, double x, double y, double h, double out[3]) {
        TSpatialPoint point;
        point.SetPosition(std::make_unique<TSpatialPosition>(frame, x, y, h, 2));
        TPositionVector cartesian(0);
        ASSERT_TRUE(TEstimationModel::CartesianPosition(point, testing::Frame("ZCS"), cartesian));
        for (int i = 0; i < 3; ++i) {
            out[i] = cartesian.GetComponent(i);
        }
    }

    // The derivatives by the file's coordinates, one-sided over 1 cm (forward, or backward
    // where the forward step would leave the area): a reference of other steps than the
    // program's, whose error (about 1e-2 m / earth radius, relative) is below 1e-8.
    static void Reference(TAReferenceFrame* frame, const double at[3], bool backward,
                          double (&jacobian)[3][3]) {
        const double step = backward ? -0.01 : 0.01;
        double centre[3];
        Cartesian(frame, at[0], at[1], at[2], centre);
        for (int k = 0; k < 3; ++k) {
            double c[3] = {at[0], at[1], at[2]};
            c[k] += step;
            double moved[3];
            Cartesian(frame, c[0], c[1], c[2], moved);
            for (int i = 0; i < 3; ++i) {
                jacobian[i][k] = (moved[i] - centre[i]) / step;
            }
        }
    }
};

// The derivatives of the conversion of a projection frame's x, y, h into the Cartesian frame of
// the estimation are those at the point itself: far from the site's origin they differ from
// those at the origin by some 1e-3 (the plane's convergence and the geoid's slope), which
// wrongly weighted every point of the projection keywords. A point within a metre of the grid
// geoid's edge (its valid area starts at y = 0) has them too, one-sided, instead of the central
// difference's step out of the grid ending the program.
TEST_F(ConversionDerivatives, AreTakenAtThePointAndOneSidedAtTheGridEdge) {
    struct TCase {
        const char* frame;
        double at[3];
        bool backward; // the reference's step, away from the edge
    };
    const TCase cases[] = {
        {"ZELM XYHg1985", {5200.0, 11800.0, 450.0}, false}, // *DUV, far from the origin
        {"ZELM XYHs", {-4300.0, 9500.0, 520.0}, false},     // *SPHE
        {"ZELM XYHg2000", {3000.0, 7000.0, 480.0}, false},  // *RS2K, inside the grid
        {"ZELM XYHg2000", {2000.0, 0.3, 480.0}, false},     // 0.3 m from its edge y = 0
        {"ZELM XYHg2000", {5999.6, 6000.0, 480.0}, true},   // 0.4 m from its edge x = 6000
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " at y = " + std::to_string(c.at[1]));
        TAReferenceFrame* frame = testing::Frame(c.frame);
        ASSERT_NE(frame, nullptr);
        TSpatialPosition position(frame, c.at[0], c.at[1], c.at[2], 2);
        double jacobian[3][3];
        ASSERT_TRUE(
            TPointCovariance::ConversionDerivatives(position, testing::Frame("ZCS"), jacobian));
        double reference[3][3];
        Reference(frame, c.at, c.backward, reference);
        // Near the site's origin (in the grid, whose valid area begins at y = 0).
        const double origin[3] = {0.0, 1000.0, c.at[2]};
        double atOrigin[3][3];
        Reference(frame, origin, false, atOrigin);
        double apart = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(jacobian[i][k], reference[i][k], 1e-7) << i << k;
                apart = std::fmax(apart, std::fabs(reference[i][k] - atOrigin[i][k]));
            }
        }
        // The points are chosen where the place matters beyond the tolerance above.
        EXPECT_GT(apart, 1e-5);

        // Propagate: J diag(sigma^2) J^T with these derivatives.
        TSpatialPoint point;
        point.SetPosition(std::make_unique<TSpatialPosition>(position));
        const double sigma[3] = {0.005, 0.007, 0.010};
        double covariance[3][3];
        ASSERT_TRUE(TPointCovariance::Propagate(point, sigma, testing::Frame("ZCS"), covariance));
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double want = 0.0;
                for (int k = 0; k < 3; ++k) {
                    want += reference[i][k] * sigma[k] * sigma[k] * reference[j][k];
                }
                EXPECT_NEAR(covariance[i][j], want, 1e-11) << i << j;
            }
        }
    }
}

} // namespace
} // namespace kelvo
