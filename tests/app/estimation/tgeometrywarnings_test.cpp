// The warnings about a solution's geometry: common points nearly on one line, and carried
// points beyond the common points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/tgeometrywarnings.h"
#include "twarninglist.h"

namespace kelvo {
namespace {

using testing::TPointRecord;
using testing::TSimilarityParameters;
using testing::TVec3;

// Solves old and new points (passive points without an active partner are carried) and
// checks the geometry as the project does after the solution.
struct TChecked {
    TChecked(const std::vector<TPointRecord>& oldPoints,
             const std::vector<TPointRecord>& newPoints) {
        testing::AddPoints(active, newPoints, &frame);
        testing::AddPoints(passive, oldPoints, &frame);
        int transformCount = 0;
        computation.Compute(active, passive, transformList, transformCount, 1.0, 0, 7, nullptr,
                            errorText);
        if (computation.HasSolution()) {
            carried.Compute(transformList, computation.BuildTransformation(), nullptr);
            TGeometryWarnings::Check(computation.GetModel(), carried, warnings);
        }
    }

    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    std::string errorText;
    TComputation computation;
    TCarriedPoints carried;
    TWarningList warnings;
};

// The images under h of the old points, with the name of each; carried is the number of old
// points at the end that get no new partner.
void Pair(const TSimilarityParameters& h, const std::vector<TPointRecord>& oldPoints,
          std::size_t carried, std::vector<TPointRecord>& newPoints) {
    newPoints.clear();
    for (std::size_t i = 0; i + carried < oldPoints.size(); ++i) {
        newPoints.push_back({oldPoints[i].name, testing::Apply(h, oldPoints[i].position), 0});
    }
}

// Six points along a 2 km line within 2 mm of it, measured with 1 mm of noise, and a point
// 300 m off the line to carry: the solution converges, with residuals of a millimetre, yet the
// rotation about the line is a guess and the carried point lands metres away from its true
// place. Only the warning tells. The points lie 0, 400, ... 2000 m along the line: their
// first principal extent (root mean square distance from the centroid along the line) is
// sqrt((1000^2 + 600^2 + 200^2) / 3) = 683.130 m.
TEST(GeometryWarnings, CommonPointsNearlyOnOneLineAreReported) {
    const TSimilarityParameters h = {1e-4, -2e-4, 0.3, 1.00001, 150.0, -80.0, 12.0};
    std::vector<TPointRecord> oldPoints;
    const double offsets[6][2] = {{0.002, -0.001},  {-0.0015, 0.002}, {0.001, 0.0005},
                                  {-0.002, -0.002}, {0.0005, 0.0015}, {0.0, -0.001}};
    for (int i = 0; i < 6; ++i) {
        const double along = 400.0 * i;
        oldPoints.push_back(
            {"L" + std::to_string(i),
             {1000.0 + 0.8 * along, 2000.0 + 0.6 * along + offsets[i][0], 300.0 + offsets[i][1]},
             0});
    }
    oldPoints.push_back({"OFF", {1600.0 - 180.0, 2450.0 + 240.0, 300.0}, 0});
    std::vector<TPointRecord> newPoints;
    Pair(h, oldPoints, 1, newPoints);
    const double noise[6][3] = {{0.001, 0.0, -0.001}, {0.0, -0.001, 0.001}, {-0.001, 0.0, 0.0},
                                {0.0, 0.001, -0.001}, {0.001, -0.001, 0.0}, {-0.001, 0.0, 0.001}};
    for (int i = 0; i < 6; ++i) {
        newPoints[i].position.x += noise[i][0];
        newPoints[i].position.y += noise[i][1];
        newPoints[i].position.z += noise[i][2];
    }
    const TChecked checked(oldPoints, newPoints);
    ASSERT_EQ(checked.errorText, "");
    ASSERT_EQ(checked.warnings.Get().size(), 1u);
    EXPECT_EQ(checked.warnings.Get()[0].fCode, "near-collinear");
    EXPECT_NE(checked.warnings.Get()[0].fMessage.find("(principal extents 683.130 m and 0.001 m"),
              std::string::npos)
        << checked.warnings.Get()[0].fMessage;

    // What the warning is about: the carried point is off by far more than any residual.
    TPositionVector carried(0);
    ASSERT_TRUE(checked.carried.Get(0, carried));
    const TVec3 truth = testing::Apply(h, oldPoints.back().position);
    const double miss =
        std::hypot(carried.GetComponent(0) - truth.x, carried.GetComponent(1) - truth.y,
                   carried.GetComponent(2) - truth.z);
    EXPECT_GT(miss, 1.0);
}

// Four points at (+-L, +-w, 0) have the principal extents L and w (hand-derived: their
// covariance is diag(L^2, w^2, 0)); the warning starts below w = 1 % of L.
TEST(GeometryWarnings, PrincipalExtentsAndTheOnePercentLimit) {
    const TSimilarityParameters identity = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    for (const double w : {9.0, 11.0}) {
        std::vector<TPointRecord> oldPoints = {{"A", {-1000.0, -w, 50.0}, 0},
                                               {"B", {1000.0, -w, 50.0}, 0},
                                               {"C", {1000.0, w, 50.0}, 0},
                                               {"D", {-1000.0, w, 50.0}, 0}};
        std::vector<TPointRecord> newPoints;
        Pair(identity, oldPoints, 0, newPoints);
        newPoints[0].position.z += 0.001;
        const TChecked checked(oldPoints, newPoints);
        ASSERT_EQ(checked.errorText, "") << w;
        double extents[3];
        ASSERT_TRUE(TGeometryWarnings::PrincipalExtents(
            checked.computation.GetModel().GetObservations(), extents));
        EXPECT_NEAR(extents[0], 1000.0, 1e-9);
        EXPECT_NEAR(extents[1], w, 1e-9);
        EXPECT_NEAR(extents[2], 0.0, 1e-6);
        EXPECT_EQ(checked.warnings.Get().size(), w < 10.0 ? 1u : 0u) << w;
    }
}

// Common points at (+-1000, +-500, 0): every one lies 1118.034 m from their centroid. Of the
// carried points, the one at the centre and the one at 1100 m stay quiet; those at 1200 m and
// twice the radius count. The ratio does not depend on the transformation's scale; the
// distance in the message is in the new system (1118.034 m times the scale 1.0001).
TEST(GeometryWarnings, CarriedPointsBeyondTheCommonPointsAreCountedWithTheirLargestRatio) {
    const TSimilarityParameters h = {0.0, 0.0, 0.5, 1.0001, 100.0, 200.0, 30.0};
    const double radius = std::sqrt(1000.0 * 1000.0 + 500.0 * 500.0);
    const std::vector<TPointRecord> oldPoints = {
        {"A", {-1000.0, -500.0, 0.0}, 0}, {"B", {1000.0, -500.0, 0.0}, 0},
        {"C", {1000.0, 500.0, 0.0}, 0},   {"D", {-1000.0, 500.0, 0.0}, 0},
        {"IN", {0.0, 0.0, 0.0}, 0},       {"NEAR", {0.0, 1100.0, 0.0}, 0},
        {"OUT", {1200.0, 0.0, 0.0}, 0},   {"FAR", {0.0, 0.0, -2.0 * radius}, 0}};
    std::vector<TPointRecord> newPoints;
    Pair(h, oldPoints, 4, newPoints);
    newPoints[0].position.z += 0.001;
    const TChecked checked(oldPoints, newPoints);
    ASSERT_EQ(checked.errorText, "");
    ASSERT_EQ(checked.warnings.Get().size(), 1u);
    EXPECT_EQ(checked.warnings.Get()[0].fCode, "extrapolation");
    EXPECT_EQ(checked.warnings.Get()[0].fMessage,
              "2 carried points lie farther from the centroid of the accepted common points than "
              "any of them (up to 2.00 times the distance of the farthest, 1118.146 m): their "
              "coordinates are extrapolated");
}

} // namespace
} // namespace kelvo
