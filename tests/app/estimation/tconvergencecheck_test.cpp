// The convergence threshold of each precision setting, and the test and application of the
// increments of one iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "estimation/tcomputation.h"
#include "estimation/tconvergencecheck.h"
#include "estimation/testimationmodel.h"
#include "estimation/tleastsquaresresult.h"

namespace kelvo {
namespace {

// Precisions 0 to 7 give thresholds of 10^-(p+1), so 0 gives 0.1 and 7 gives 1e-8; values outside
// that range, here 8, -1 and 100, give 1e-6, the same as precision 5.
TEST(ConvergenceThreshold, FollowsThePrecisionSetting) {
    struct TCase {
        int precision;
        double threshold;
    };
    const TCase cases[] = {{0, 0.1},  {1, 0.01}, {2, 0.001}, {3, 0.0001}, {4, 1e-5},  {5, 1e-6},
                           {6, 1e-7}, {7, 1e-8}, {8, 1e-6},  {-1, 1e-6},  {100, 1e-6}};
    for (const TCase& c : cases) {
        EXPECT_EQ(TConvergenceCheck::ThresholdForPrecision(c.precision), c.threshold)
            << "precision " << c.precision;
    }
}

// A model of three pairs with the scale free, prepared: u = 7, n = 9.
class CheckFixture : public ::testing::Test {
protected:
    // Active and passive hold the same three names at the same positions, so PairPoints pairs all
    // three and the model gets three observations of three components each.
    void SetUp() override {
        testing::AddPoints(active, {{"A", {1, 0, 0}}, {"B", {0, 1, 0}}, {"C", {0, 0, 1}}}, &frame);
        testing::AddPoints(passive, {{"A", {1, 0, 0}}, {"B", {0, 1, 0}}, {"C", {0, 0, 1}}}, &frame);
        int count = 0;
        computation.PairPoints(active, passive, transformList, count);
        // ResetModel must come after PairPoints, since Build reads the pair list that PairPoints
        // fills.
        ResetModel();
    }

    // The model as built, at omega = 0.5, phi = -0.25, kappa = 3, t = 0, m = 1, prepared.
    void ResetModel() {
        std::string errorText;
        model().Build(computation.GetPairList(), 0, nullptr, errorText);
        TAngleTriple angles;
        angles.fFirst = TAngle(0.5);
        angles.fSecond = TAngle(-0.25);
        angles.fThird = TAngle(3.0);
        model().GetOrientation().SetCurrent(angles);
        // Prepare comes after the angles are set, and the third test calls it again after changing
        // which observations are active.
        model().Prepare();
    }

    TEstimationModel& model() { return computation.GetModel(); }

    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    TComputation computation;
};

TEST_F(CheckFixture, AppliesAnglesAndScaleKeepsTheTranslationAndComparesWithTheThreshold) {
    struct TCase {
        const char* what;
        int precision;
        std::vector<double> dx; // omega, phi, kappa, tx, ty, tz, m
        bool converged;
    };
    // above is the next double after 1e-6, so the first case shows that an increment equal to the
    // threshold passes, and each later case shows that one step above it fails for an angle, a
    // translation or the scale alone.
    const double t = 1e-6;
    const double above = std::nextafter(t, 1.0);
    const TCase cases[] = {
        {"all at the threshold", 5, {t, -t, t, -t, t, -t, t}, true},
        {"an angle just above", 5, {0, 0, -above, 0, 0, 0, 0}, false},
        {"a translation just above", 5, {0, 0, 0, 0, above, 0, 0}, false},
        {"the scale just above", 5, {0, 0, 0, 0, 0, 0, -above}, false},
        {"precision 0 takes 0.05 rad", 0, {0.05, 0, 0, 0, 0, 0, 0}, true},
        {"precision 7 refuses 2e-8", 7, {0, 2e-8, 0, 0, 0, 0, 0}, false},
        {"a NaN never passes", 5, {0, 0, 0, std::nan(""), 0, 0, 0}, false},
    };
    for (const TCase& c : cases) {
        // Check applies the increments to the model, so the model is rebuilt for each case;
        // without this the angles and scale would carry over from earlier cases and the exact
        // comparisons below would fail.
        ResetModel();
        // The sizes match the fixture: 7 unknowns and 9 observation components from three pairs.
        TLeastSquaresResult result(7, 9, 9);
        for (int k = 0; k < 7; ++k) {
            result.Dx(k) = c.dx[static_cast<std::size_t>(k)];
        }
        TConvergenceCheck check(model());
        check.SetThreshold(TConvergenceCheck::ThresholdForPrecision(c.precision));
        EXPECT_EQ(check.Check(result), c.converged) << c.what;
        EXPECT_EQ(check.IsConverged(), c.converged ? 1 : 0) << c.what;

        // Every increment is applied, passed or not: angles and scale are added, the
        // translation stays 0 and only records its increment.
        const TAngleTriple& angles = model().GetOrientation().GetCurrent();
        EXPECT_EQ(angles.fFirst.GetRadians(), 0.5 + c.dx[0]) << c.what;
        EXPECT_EQ(angles.fSecond.GetRadians(), -0.25 + c.dx[1]) << c.what;
        EXPECT_EQ(angles.fThird.GetRadians(), 3.0 + c.dx[2]) << c.what;
        EXPECT_EQ(model().GetScale().GetCurrent().GetValue(), 1.0 + c.dx[6]) << c.what;
        EXPECT_EQ(model().GetScale().GetIncrement().GetValue(), c.dx[6]) << c.what;
        const TFreeVector& translation = model().GetTranslation().GetCurrent();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(translation.GetComponent(k), 0.0) << c.what;
        }
        // dx[4] is ty, the second translation unknown, so it is compared with component 1 of the
        // translation increment.
        EXPECT_EQ(model().GetTranslation().GetIncrement().GetComponent(1), c.dx[4]) << c.what;
    }
}

// With turns as orientation increments the rotation is turned, R <- R3(d3) R2(d2) R1(d1) R,
// rather than the angles added; the threshold applies to the turns alike. Compared with
// the product multiplied out here within 1e-15 (a few units of epsilon per element).
TEST_F(CheckFixture, TurnsTheCurrentRotationByTheOrientationIncrements) {
    // The increment mode must be set before Check, which decides from it whether the angles are
    // added or the rotation is turned.
    model().SetOrientationIncrements(
        TEstimationModel::TOrientationIncrements::kAboutCurrentRotation);
    const double turn[3] = {0.01, -0.02, 0.03};
    TLeastSquaresResult result(7, 9, 9);
    for (int k = 0; k < 3; ++k) {
        result.Dx(k) = turn[k];
    }
    TConvergenceCheck check(model());
    // With 0.025 the turns 0.01 and 0.02 pass and 0.03 fails, so Check reports no convergence, yet
    // the rotation is still turned below.
    check.SetThreshold(0.025);
    EXPECT_FALSE(check.Check(result)); // 0.03 > 0.025

    double step[3][3];
    double start[3][3];
    testing::HandRotation(turn[0], turn[1], turn[2], step);
    testing::HandRotation(0.5, -0.25, 3.0, start);
    double now[3][3];
    model().GetOrientation().GetCurrentRotation(now);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Expected is the matrix product step times start, element (i, j), formed in double.
            const double expected =
                step[i][0] * start[0][j] + step[i][1] * start[1][j] + step[i][2] * start[2][j];
            EXPECT_NEAR(now[i][j], expected, 1e-15) << "R" << i << j;
        }
    }
    // Even in this mode the increment keeps the raw turn as given.
    EXPECT_EQ(model().GetOrientation().GetIncrement().fThird.GetRadians(), turn[2]);
    EXPECT_EQ(model().GetScale().GetCurrent().GetValue(), 1.0);
}

TEST_F(CheckFixture, StoresResidualsOfActiveObservationsAndDeviationsFromTheCofactors) {
    model().GetObservations()[1].SetActive(0);
    // With B inactive, only A and C take rows, so the result has 6 observation components instead
    // of 9.
    model().Prepare(); // A and C take rows 0-2 and 3-5.
    TLeastSquaresResult result(7, 6, 6);
    for (int k = 0; k < 6; ++k) {
        // V holds 0.5, 1, 1.5 for A's rows 0 to 2 and 2, 2.5, 3 for C's rows 3 to 5, so A's z is
        // 1.5, C's x is 2.0, and inactive B stays at 0.
        result.V(k) = 0.5 * (k + 1);
    }
    for (int k = 0; k < 7; ++k) {
        // The diagonal is 4, 8, 12, 16, 20, 24, 28 for omega, phi, kappa, tx, ty, tz, m.
        result.Q(k, k) = 4.0 * (k + 1);
    }
    // A variance factor of 0.0025 gives a unit weight deviation of sqrt(0.0025) = 0.05.
    result.SetVarianceFactor(0.0025);
    result.SetFlag(1);
    TConvergenceCheck check(model());
    check.Check(result);

    const TObservationList& observations = model().GetObservations();
    EXPECT_EQ(observations[0].GetResidual().GetComponent(2), 1.5);
    EXPECT_EQ(observations[1].GetResidual().GetComponent(0), 0.0);
    EXPECT_EQ(observations[2].GetResidual().GetComponent(0), 2.0);
    // sigma(k) = s0 sqrt(Q(k, k)), s0 = 0.05.
    EXPECT_DOUBLE_EQ(model().GetUnitWeightDeviation().GetValue(), 0.05);
    // phi is unknown 1, so its cofactor is Q(1, 1) = 8.
    EXPECT_DOUBLE_EQ(model().GetOrientation().GetStandardDeviation().fSecond.GetRadians(),
                     0.05 * std::sqrt(8.0));
    // tz is unknown 5, so its cofactor is Q(5, 5) = 24.
    EXPECT_DOUBLE_EQ(model().GetTranslation().GetStandardDeviation().GetComponent(2),
                     0.05 * std::sqrt(24.0));
    // The scale is unknown 6, so its cofactor is Q(6, 6) = 28.
    EXPECT_DOUBLE_EQ(model().GetScale().GetStandardDeviation().GetValue(), 0.05 * std::sqrt(28.0));
}

} // namespace
} // namespace kelvo
