// The whole computation: agreement with a closed-form least-squares similarity, the exact
// cases of identical and shifted coordinates, the rejection rules, non-convergence and
// normal equations that cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/estimation/closedform.h"
#include "app/estimation/estimationfixture.h"
#include "estimation/tcomputation.h"
#include "estimation/tconvergencecheck.h"
#include "frames/tareferenceframe.h"
#include "numeric/trotationmatrix.h"
#include "registry/trefsystemfactory.h"
#include "registry/tregistryenvironment.h"

namespace kelvo {
namespace {

using testing::TPointRecord;
using testing::TSimilarityParameters;
using testing::TVec3;

const std::string kNotConverged = "Error in internal iteration: Solution did not converge.\n";
const std::string kNoSolution = "Solution Not found: Not enough point pairs to compute a "
                                "solution or  tolerance is too optimistic. \n";
const std::string kSingular = "Error in internal iteration: Normal equations are singular "
                              "(common points coincident or on one line).\n";

// One run of the computation on old (passive) and new (active) points, all in x, y, z.
// sumsFormFrom, when not 0, is the computation's GetSumsFormFrom.
struct TRun {
    TRun(const std::vector<TPointRecord>& oldPoints, const std::vector<TPointRecord>& newPoints,
         double tolerance, int scaleFixed, int precision, std::size_t sumsFormFrom = 0) {
        testing::AddPoints(active, newPoints, &frame);
        testing::AddPoints(passive, oldPoints, &frame);
        if (sumsFormFrom != 0) {
            computation.SetSumsFormFrom(sumsFormFrom);
        }
        computation.Compute(active, passive, transformList, transformCount, tolerance, scaleFixed,
                            precision, nullptr, errorText);
    }

    const TObservationList& Observations() const {
        return computation.GetModel().GetObservations();
    }
    // Names of the rejected observations, in list order.
    std::vector<std::string> Rejected() const {
        std::vector<std::string> names;
        for (const TPointPairObservation& observation : Observations()) {
            if (observation.IsActive() == 0) {
                names.push_back(observation.GetPair().GetNameText());
            }
        }
        return names;
    }
    double ResidualLength(std::size_t i) const {
        return Observations()[i].GetResidual().GetLength().GetValue();
    }
    double Scale() const { return computation.GetModel().GetScale().GetCurrent().GetValue(); }
    const TAngleTriple& Angles() const {
        return computation.GetModel().GetOrientation().GetCurrent();
    }
    double Translation(int c) const {
        return computation.GetModel().GetTranslation().GetCurrent().GetComponent(c);
    }
    // R of the estimated angles, from the elementary rotations.
    void Rotation(double r[3][3]) const {
        testing::HandRotation(Angles().fFirst.GetRadians(), Angles().fSecond.GetRadians(),
                              Angles().fThird.GetRadians(), r);
    }
    // Horn's closed-form fit of the points this run accepted.
    testing::TClosedFormSimilarity ReferenceOfAccepted(const std::vector<TPointRecord>& oldPoints,
                                                       const std::vector<TPointRecord>& newPoints,
                                                       bool scaleFree) const {
        std::vector<TVec3> acceptedOld;
        std::vector<TVec3> acceptedNew;
        for (std::size_t i = 0; i < oldPoints.size(); ++i) {
            if (Observations()[i].IsActive() != 0) {
                acceptedOld.push_back(oldPoints[i].position);
                acceptedNew.push_back(newPoints[i].position);
            }
        }
        return testing::FitSimilarity(acceptedOld, acceptedNew, scaleFree);
    }

    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    int transformCount = 0;
    std::string errorText;
    TComputation computation;
};

std::vector<TVec3> Positions(const std::vector<TPointRecord>& records) {
    std::vector<TVec3> positions;
    for (const TPointRecord& record : records) {
        positions.push_back(record.position);
    }
    return positions;
}

TEST(ClosedFormAgreement, EstimatedParametersMatchHornsSolution) {
    struct TCase {
        const char* what;
        TSimilarityParameters truth;
        TVec3 centre;
        double halfSize;
        int scaleFixed;
        int precision;
    };
    const TCase cases[] = {
        {"survey datum, scale free, default precision",
         {2.1e-5, -3.4e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         500.0,
         0,
         5},
        {"survey datum, scale free",
         {2.1e-5, -3.4e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         500.0,
         0,
         7},
        {"survey datum, scale held at 1 although the data has another",
         {2.1e-5, -3.4e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         500.0,
         1,
         7},
        {"large angles and scale, scale free",
         {0.3, -0.4, 2.5, 0.9, 10.0, 20.0, 30.0},
         {0.0, 0.0, 0.0},
         100.0,
         0,
         7},
        {"large angles, scale held",
         {1.2, -1.4, 3.0, 1.0, -5.0, 0.0, 7.0},
         {50.0, -20.0, 0.0},
         100.0,
         1,
         7},
    };
    for (const TCase& c : cases) {
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        // 5 mm of noise: a real misfit, so that the comparison is not of exact data.
        testing::MakeCommonPoints(c.truth, 30, c.centre, c.halfSize, 0.005, 3, oldPoints,
                                  newPoints);
        const TRun run(oldPoints, newPoints, 1e6, c.scaleFixed, c.precision);
        ASSERT_EQ(run.errorText, "") << c.what;
        ASSERT_TRUE(run.computation.HasSolution()) << c.what;
        EXPECT_TRUE(run.Rejected().empty()) << c.what;

        const testing::TClosedFormSimilarity reference =
            testing::FitSimilarity(Positions(oldPoints), Positions(newPoints), c.scaleFixed == 0);
        // Tolerances from the threshold: the last increments were below it, and the iteration
        // converges at least linearly, so each estimated quantity lies within one threshold
        // of the exact least-squares value (radians, hence rotation elements; the scale).
        // The translation carries the rotation and scale error over the distance of the
        // centroid from the origin; positions carry it over the extent of the points.
        const double threshold = TConvergenceCheck::ThresholdForPrecision(c.precision);
        double r[3][3];
        run.Rotation(r);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(r[i][j], reference.r[i][j], threshold) << c.what << " R" << i << j;
            }
        }
        EXPECT_NEAR(run.Scale(), reference.scale, threshold) << c.what;
        const double centreDistance =
            std::sqrt(c.centre.x * c.centre.x + c.centre.y * c.centre.y + c.centre.z * c.centre.z);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(run.Translation(k), reference.t[k], threshold * (1.0 + centreDistance))
                << c.what << " T" << k;
        }
        const THelmertTransformation h = run.computation.BuildTransformation();
        for (const TPointRecord& point : oldPoints) {
            TPositionVector p(point.position.x, point.position.y, point.position.z, 0);
            ASSERT_TRUE(h.TransformPosition(p));
            const double q[3] = {point.position.x, point.position.y, point.position.z};
            for (int i = 0; i < 3; ++i) {
                const double expected =
                    reference.scale * (reference.r[i][0] * q[0] + reference.r[i][1] * q[1] +
                                       reference.r[i][2] * q[2]) +
                    reference.t[i];
                EXPECT_NEAR(p.GetComponent(i), expected, threshold * 4.0 * c.halfSize)
                    << c.what << " " << point.name;
            }
        }
    }
}

TEST(ExactCases, IdenticalCoordinatesConvergeAtOnceAndAShiftShowsOnlyInTheTranslation) {
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    testing::MakeCommonPoints({0, 0, 0, 1, 0, 0, 0}, 10, {600000.3, 200000.7, 400.1}, 300.0, 0.0, 5,
                              oldPoints, newPoints);
    const TRun identical(oldPoints, oldPoints, 0.01, 0, 5);
    ASSERT_EQ(identical.errorText, "");
    // One iteration in each pass; the misclosures are exactly zero, so is everything else.
    EXPECT_EQ(identical.computation.GetIterationCount(), 2);
    EXPECT_EQ(identical.Angles().fFirst.GetRadians(), 0.0);
    EXPECT_EQ(identical.Angles().fSecond.GetRadians(), 0.0);
    EXPECT_EQ(identical.Angles().fThird.GetRadians(), 0.0);
    EXPECT_EQ(identical.Scale(), 1.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(identical.Translation(k), 0.0);
    }

    const double shift[3] = {-1234.567, 89.012, 3.456};
    for (TPointRecord& point : newPoints) {
        point.position = {point.position.x + shift[0], point.position.y + shift[1],
                          point.position.z + shift[2]};
    }
    const TRun shifted(oldPoints, newPoints, 0.01, 0, 5);
    ASSERT_EQ(shifted.errorText, "");
    // Only rounding of the coordinates (1.2e-10 m at 6e5 m) stands between the result and
    // zero angles, m = 1 and T = shift.
    EXPECT_NEAR(shifted.Angles().fFirst.GetRadians(), 0.0, 1e-12);
    EXPECT_NEAR(shifted.Angles().fSecond.GetRadians(), 0.0, 1e-12);
    EXPECT_NEAR(shifted.Angles().fThird.GetRadians(), 0.0, 1e-12);
    EXPECT_NEAR(shifted.Scale(), 1.0, 1e-12);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(shifted.Translation(k), shift[k], 1e-7);
    }
}

// Data that the iteration of omega, phi, kappa alone does not bring to the least-squares
// solution, or brings there only roughly: the scale far from 1, rotations at the half turn and
// at phi = +-100 gon (where omega and kappa turn about the same axis), the coarsest precision,
// and a gross error of kilometres. Each run is compared with Horn's closed-form solution of
// the points the run accepted, and its rejections with the planted errors.
TEST(ConvergenceTable, EveryRotationAndScaleGivesTheLeastSquaresSimilarity) {
    const double pi = 3.14159265358979323846;
    const double foot = 0.3048;
    const TVec3 site{600000.0, 200000.0, 400.0};
    const TVec3 wide{500.0, 500.0, 50.0};
    const TVec3 flat{500.0, 500.0, 0.0};
    struct TCase {
        const char* what;
        TSimilarityParameters truth;
        TVec3 centre;
        TVec3 half;
        double sigma;
        int blunder; // the point whose new position is 5 km off, or -1
        double tolerance;
        int scaleFixed;
        int precision;
        int count = 16; // common points
    };
    const TCase cases[] = {
        {"old in feet, new in metres",
         {1e-5, -2e-5, 0.3, foot, 300.0, -200.0, 10.0},
         {site.x / foot, site.y / foot, site.z / foot},
         {1600.0, 1600.0, 160.0},
         0.002,
         -1,
         0.02,
         0,
         5},
        {"old in metres, new in feet",
         {1e-5, -2e-5, 0.3, 1.0 / foot, 300.0, -200.0, 10.0},
         site,
         wide,
         0.002,
         -1,
         0.02,
         0,
         5},
        {"planar, exact half turn, scale free",
         {0.0, 0.0, pi, 1.0, 10.0, 20.0, 30.0},
         site,
         flat,
         0.0,
         -1,
         0.02,
         0,
         5},
        {"planar, exact half turn, scale held",
         {0.0, 0.0, pi, 1.0, 10.0, 20.0, 30.0},
         site,
         flat,
         0.0,
         -1,
         0.02,
         1,
         5},
        {"phi = +100 gon, exact",
         {0.3, pi / 2.0, -0.2, 1.00001, 5.0, 6.0, 7.0},
         site,
         wide,
         0.0,
         -1,
         0.02,
         0,
         5},
        {"phi = -100 gon, exact, scale held",
         {-0.7, -pi / 2.0, 1.1, 1.0, 5.0, 6.0, 7.0},
         site,
         wide,
         0.0,
         -1,
         0.02,
         1,
         7},
        {"kappa = +200 gon",
         {2e-4, -1e-4, pi, 0.99998, 5.0, 6.0, 7.0},
         site,
         wide,
         0.002,
         -1,
         0.02,
         0,
         5},
        {"kappa = -200 gon, scale held",
         {2e-4, -1e-4, -pi, 1.0, 5.0, 6.0, 7.0},
         site,
         wide,
         0.002,
         -1,
         0.02,
         1,
         5},
        {"precision 0, kappa = 0.05 rad, scale held",
         {0.0, 0.0, 0.05, 1.0, 5.0, 6.0, 7.0},
         site,
         wide,
         0.002,
         -1,
         0.05,
         1,
         0},
        {"a 5 km gross error",
         {1e-5, 2e-5, 0.4, 1.00002, 100.0, 200.0, 5.0},
         site,
         wide,
         0.002,
         7,
         0.02,
         0,
         5},
        {"scale 1e-3",
         {0.2, -0.1, 1.3, 1e-3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {5e4, 5e4, 5e3},
         0.002,
         -1,
         0.02,
         0,
         5},
        {"scale 1e3",
         {0.2, -0.1, 1.3, 1e3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {50.0, 50.0, 5.0},
         0.002,
         -1,
         0.02,
         0,
         5},
        // Angles against translations over 50,000 km: the normal equations' condition alone
        // fails the singularity test until they are equilibrated.
        {"scale 1e3 over 100 km of old points",
         {0.2, -0.1, 1.3, 1e3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {5e4, 5e4, 5e3},
         0.002,
         -1,
         0.02,
         0,
         5},
        {"a narrow corridor: 2 km long, 2 m wide",
         {1e-3, 2e-3, 0.5, 1.00001, 5.0, 6.0, 7.0},
         site,
         {1000.0, 1.0, 1.0},
         0.001,
         -1,
         0.02,
         0,
         5},
        // The angle iteration at the gimbal lock, its increments of omega and kappa large but
        // turning R hardly at all: at the coarsest precision it once stopped with residuals
        // linearised over such a step (a millimetre where the fit leaves 1e-9 m) and rejected
        // a good point against a 1 mm tolerance.
        {"phi = +100 gon, four exact points over 4 km, precision 0, 1 mm tolerance",
         {-2.4, pi / 2.0, -2.6, 1.0, 5.0, 6.0, 7.0},
         site,
         {2000.0, 2000.0, 200.0},
         0.0,
         -1,
         0.001,
         1,
         0,
         4},
        {"phi = -100 gon, four exact points over 10 km, precision 0, 1 mm tolerance",
         {-2.4, -pi / 2.0, -1.2, 1.0, 5.0, 6.0, 7.0},
         site,
         {5000.0, 5000.0, 500.0},
         0.0,
         -1,
         0.001,
         1,
         0,
         4},
        // New coordinates of 10^9 m resolve to about a micrometre: translation increments
        // below that never come, and *PREC 5 to 7 once ended without convergence.
        {"scale 1e3 over 1,000 km of old points, precision 7",
         {0.2, -0.1, 1.3, 1e3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {1e6, 1e6, 1e5},
         0.002,
         -1,
         0.02,
         0,
         7},
        {"scale 1e3 over 5,000 km of old points, precision 6",
         {0.2, -0.1, 1.3, 1e3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {5e6, 5e6, 5e5},
         0.002,
         -1,
         0.02,
         0,
         6},
        {"scale 1e3 over 5,000 km of old points, precision 7",
         {0.2, -0.1, 1.3, 1e3, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {5e6, 5e6, 5e5},
         0.002,
         -1,
         0.02,
         0,
         7},
    };
    for (const TCase& c : cases) {
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        testing::MakeCommonPoints(c.truth, c.count, c.centre, c.half, c.sigma, 11, oldPoints,
                                  newPoints);
        std::vector<std::string> planted;
        if (c.blunder >= 0) {
            TPointRecord& point = newPoints[static_cast<std::size_t>(c.blunder)];
            point.position.x += 4000.0;
            point.position.y -= 3000.0;
            planted.push_back(point.name);
        }
        const TRun run(oldPoints, newPoints, c.tolerance, c.scaleFixed, c.precision);
        EXPECT_EQ(run.errorText, "") << c.what;
        EXPECT_EQ(run.Rejected(), planted) << c.what;
        if (!run.computation.HasSolution()) {
            continue;
        }
        for (const TComputation::TCycleRecord& cycle : run.computation.GetCycleRecords()) {
            EXPECT_TRUE(cycle.fConverged) << c.what;
        }

        const testing::TClosedFormSimilarity reference =
            run.ReferenceOfAccepted(oldPoints, newPoints, c.scaleFixed == 0);
        // The listing writes R and m with the decimals of 1e-6 x threshold; the program keeps
        // an iteration only when it lies within half of that of the least-squares solution.
        // 1e-10 more covers the rounding of both solutions on the corridor, whose normal
        // equations have a condition of about (1000 m / 1 m)^2.
        const double threshold = TConvergenceCheck::ThresholdForPrecision(c.precision);
        const double tolerance = 1e-6 * threshold + 1e-10;
        double r[3][3];
        run.Rotation(r);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(r[i][j], reference.r[i][j], tolerance) << c.what << " R" << i << j;
            }
        }
        EXPECT_NEAR(run.Scale() / reference.scale, 1.0, tolerance) << c.what;
        // Residuals of the accepted points are those of the final fit: compared with the
        // reference's, within the parameter tolerance carried over the extent of the points.
        const double extent =
            c.truth.scale * 2.0 *
            std::sqrt(c.half.x * c.half.x + c.half.y * c.half.y + c.half.z * c.half.z);
        for (std::size_t i = 0; i < oldPoints.size(); ++i) {
            if (run.Observations()[i].IsActive() == 0) {
                continue;
            }
            const double q[3] = {oldPoints[i].position.x, oldPoints[i].position.y,
                                 oldPoints[i].position.z};
            const double p[3] = {newPoints[i].position.x, newPoints[i].position.y,
                                 newPoints[i].position.z};
            double squares = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double model =
                    reference.scale * (reference.r[k][0] * q[0] + reference.r[k][1] * q[1] +
                                       reference.r[k][2] * q[2]) +
                    reference.t[k];
                squares += (model - p[k]) * (model - p[k]);
            }
            EXPECT_NEAR(run.ResidualLength(i), std::sqrt(squares), 4.0 * tolerance * extent + 1e-9)
                << c.what << " " << oldPoints[i].name;
        }
    }
}

// Common points with 2 mm of noise and gross errors planted at the given points.
void NoisyPointsWithErrors(int count, const std::vector<int>& planted, unsigned seed,
                           std::vector<TPointRecord>& oldPoints,
                           std::vector<TPointRecord>& newPoints) {
    testing::MakeCommonPoints({1e-5, 2e-5, -0.7, 1.00002, 100.0, 200.0, 5.0}, count,
                              {500000.0, 100000.0, 300.0}, 400.0, 0.002, seed, oldPoints,
                              newPoints);
    for (const int i : planted) {
        newPoints[static_cast<std::size_t>(i)].position.z += 0.3;
        newPoints[static_cast<std::size_t>(i)].position.x -= 0.2;
    }
}

TEST(Rejection, PlantedErrorsAreRejectedAndTheSolutionFitsTheOtherPoints) {
    for (const int scaleFixed : {0, 1}) {
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        NoisyPointsWithErrors(40, {3, 17, 31}, 9, oldPoints, newPoints);
        const TRun run(oldPoints, newPoints, 0.05, scaleFixed, 7);
        ASSERT_EQ(run.errorText, "") << scaleFixed;
        EXPECT_EQ(run.Rejected(), (std::vector<std::string>{"P3", "P17", "P31"})) << scaleFixed;
        // A rejected point keeps the residual of its last cycle, at or above the tolerance.
        EXPECT_GE(run.ResidualLength(17), 0.05);

        // The solution is the least-squares fit of the accepted points alone.
        const testing::TClosedFormSimilarity reference =
            run.ReferenceOfAccepted(oldPoints, newPoints, scaleFixed == 0);
        EXPECT_NEAR(run.Scale(), reference.scale, 1e-8);
        double r[3][3];
        run.Rotation(r);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(r[i][j], reference.r[i][j], 1e-8);
            }
        }
    }
}

TEST(Rejection, AResidualEqualToTheToleranceIsRejectedAndOneJustBelowIsNot) {
    for (const int scaleFixed : {0, 1}) {
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        NoisyPointsWithErrors(12, {5}, 4, oldPoints, newPoints);
        // The first rejecting cycle sees the same residuals whatever the tolerance: measure
        // the greatest one with a tolerance that rejects nothing.
        const TRun measure(oldPoints, newPoints, 1e6, scaleFixed, 5);
        ASSERT_EQ(measure.errorText, "");
        const double greatest = measure.ResidualLength(5);
        for (std::size_t i = 0; i < 12; ++i) {
            ASSERT_LE(measure.ResidualLength(i), greatest);
        }

        struct TCase {
            double tolerance;
            std::vector<std::string> rejected;
        };
        const TCase cases[] = {
            {greatest, {"P5"}},
            {std::nextafter(greatest, 1e6), {}},
        };
        for (const TCase& c : cases) {
            const TRun run(oldPoints, newPoints, c.tolerance, scaleFixed, 5);
            EXPECT_EQ(run.errorText, "");
            EXPECT_EQ(run.Rejected(), c.rejected) << "tolerance " << c.tolerance;
        }
    }
}

TEST(Rejection, OfTwoEqualGreatestResidualsTheLaterIsRejectedFirst) {
    // Sixteen corners of two cubes (dyadic coordinates, so that every sum below is exact).
    // The new points equal the old ones but for P1 = (4, 4, 4) and P8 = (-4, -4, -4), both
    // raised by 1 m in z. The new centroid rises by 2/16 = 0.125 m; the raise is symmetric
    // about the centroid, so the normal equations' right-hand side is exactly zero, the
    // estimation stays at the identity and the residuals are the misclosures: 0.875 m at P1
    // and P8, 0.125 m elsewhere.
    std::vector<TPointRecord> oldPoints;
    for (const double a : {4.0, 8.0}) {
        for (const double x : {a, -a}) {
            for (const double y : {a, -a}) {
                for (const double z : {a, -a}) {
                    oldPoints.push_back({"", {x, y, z}});
                }
            }
        }
    }
    for (std::size_t i = 0; i < oldPoints.size(); ++i) {
        oldPoints[i].name = "P" + std::to_string(i + 1);
    }
    std::vector<TPointRecord> newPoints = oldPoints;
    ASSERT_EQ(oldPoints[0].position.x, 4.0);
    ASSERT_EQ(oldPoints[7].position.x, -4.0);
    newPoints[0].position.z += 1.0;
    newPoints[7].position.z += 1.0;
    ASSERT_EQ(newPoints[7].name, "P8");

    for (const int scaleFixed : {0, 1}) {
        const TRun run(oldPoints, newPoints, 0.5, scaleFixed, 5);
        EXPECT_EQ(run.errorText, "") << scaleFixed;
        // Both end up rejected. P8 went first: its residual is still that of the first
        // rejecting cycle, exactly 0.875 m; P1's is from the cycle after.
        EXPECT_EQ(run.Rejected(), (std::vector<std::string>{"P1", "P8"})) << scaleFixed;
        EXPECT_EQ(run.ResidualLength(7), 0.875) << scaleFixed;
        EXPECT_NE(run.ResidualLength(0), 0.875) << scaleFixed;
    }
}

TEST(Rejection, PairCountsScaleAndZeroResiduals) {
    std::vector<TPointRecord> noisyOld;
    std::vector<TPointRecord> noisyNew;
    NoisyPointsWithErrors(3, {}, 2, noisyOld, noisyNew);
    const std::vector<TPointRecord> twoOld(noisyOld.begin(), noisyOld.begin() + 2);
    const std::vector<TPointRecord> twoNew(noisyNew.begin(), noisyNew.begin() + 2);
    // Scale 1.01 over +-100 m: residuals of up to about 1.7 m unless the scale is estimated.
    std::vector<TPointRecord> scaledOld;
    std::vector<TPointRecord> scaledNew;
    testing::MakeCommonPoints({0.0, 0.0, 0.3, 1.01, 5.0, 5.0, 5.0}, 8, {1000.0, 2000.0, 50.0},
                              100.0, 0.001, 6, scaledOld, scaledNew);
    std::vector<TPointRecord> exactOld;
    std::vector<TPointRecord> exactNew;
    testing::MakeCommonPoints({0, 0, 0, 1, 0, 0, 0}, 5, {0.0, 0.0, 0.0}, 64.0, 0.0, 1, exactOld,
                              exactNew);

    struct TCase {
        const char* what;
        const std::vector<TPointRecord>& oldPoints;
        const std::vector<TPointRecord>& newPoints;
        double tolerance;
        int scaleFixed;
        std::string errorText;
        int cycles;
        std::size_t rejected;
    };
    const TCase cases[] = {
        {"two pairs: no estimation at all", twoOld, twoNew, 1.0, 0, kNoSolution, 0, 0},
        {"three pairs, scale held: one rejection leaves two", noisyOld, noisyNew, 0.0, 1,
         kNoSolution, 1, 1},
        {"three pairs, scale free: pass 1 keeps them, pass 2 rejects one", noisyOld, noisyNew, 0.0,
         0, kNoSolution, 2, 1},
        {"tolerance 0 and residuals exactly 0: nothing rejected", exactOld, exactNew, 0.0, 0, "", 2,
         0},
        {"scale free: pass 1 at m = 1 rejects nothing", scaledOld, scaledNew, 0.1, 0, "", 2, 0},
        {"scale held: the scale error rejects down to two pairs", scaledOld, scaledNew, 0.1, 1,
         kNoSolution, 6, 6},
    };
    for (const TCase& c : cases) {
        const TRun run(c.oldPoints, c.newPoints, c.tolerance, c.scaleFixed, 5);
        EXPECT_EQ(run.errorText, c.errorText) << c.what;
        EXPECT_EQ(run.computation.HasSolution(), c.errorText.empty()) << c.what;
        EXPECT_EQ(run.computation.GetCycleCount(), c.cycles) << c.what;
        EXPECT_EQ(run.Rejected().size(), c.rejected) << c.what;
        EXPECT_EQ(run.computation.GetCurrentResult(), nullptr) << c.what;
    }
}

// The sums form of a rejecting pass (from 4 active pairs on) against every cycle formed from
// the rows: the same rejections in the same cycles, the same iterations and messages, and the
// same solution, which is the least-squares fit of the accepted points (Horn's closed form).
// Tolerances: the final cycle of a pass is formed from the rows in both runs and starts from
// values that differ only by rounding, so the solutions agree to 1e-12 (R, m); the rejected
// pairs' residual lengths differ by the rounding of the reduced coordinates, 1e-9 m. Against
// the reference as in ConvergenceTable, with 3e-10 for the rounding of coordinates 600 km from
// the origin over the 2 m width of the corridor (the reference's as much as the program's).
TEST(SumsForm, RejectsLikeTheRowsAndLeavesTheLastCycleOfAPassToThem) {
    const double pi = 3.14159265358979323846;
    struct TCase {
        const char* what;
        TSimilarityParameters truth;
        TVec3 centre;
        TVec3 half;
        int count;
        int errorEvery; // every so many points carry a gross error of 0.1 to 1 m
        bool line;      // the points without error lie on one line
        double tolerance;
        int scaleFixed;
        int precision;
        std::string errorText;
    };
    const TCase cases[] = {
        {"a fifth of the points with gross errors",
         {2e-5, -3e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         {500.0, 500.0, 50.0},
         300,
         5,
         false,
         0.05,
         0,
         5,
         ""},
        {"the same, scale held, precision 7",
         {2e-5, -3e-5, 0.4, 1.0, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         {500.0, 500.0, 50.0},
         300,
         5,
         false,
         0.05,
         1,
         7,
         ""},
        {"a corridor 2 km long and 2 m wide",
         {1e-3, 2e-3, 0.5, 1.00001, 5.0, 6.0, 7.0},
         {600000.0, 200000.0, 400.0},
         {1000.0, 1.0, 1.0},
         200,
         7,
         false,
         0.02,
         0,
         5,
         ""},
        {"phi = 100 gon",
         {0.3, pi / 2.0, -0.2, 1.00001, 5.0, 6.0, 7.0},
         {0.0, 0.0, 0.0},
         {500.0, 500.0, 50.0},
         150,
         4,
         false,
         0.02,
         0,
         5,
         ""},
        {"every point beyond the tolerance",
         {2e-5, -3e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1},
         {600000.0, 200000.0, 400.0},
         {500.0, 500.0, 50.0},
         120,
         0,
         false,
         0.0,
         0,
         5,
         kNoSolution},
        {"the rejections leave points on one line",
         {2e-5, -3e-5, 0.4, 1.000012, 1.0, 2.0, 3.0},
         {1000.0, 2000.0, 50.0},
         {500.0, 500.0, 50.0},
         90,
         8,
         true,
         0.05,
         0,
         5,
         kSingular},
    };
    for (const TCase& c : cases) {
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        testing::MakeCommonPoints(c.truth, c.count, c.centre, c.half, 0.002, 21, oldPoints,
                                  newPoints);
        std::mt19937 random(5);
        std::uniform_real_distribution<double> size(0.1, 1.0);
        std::normal_distribution<double> direction(0.0, 1.0);
        for (int i = 0; i < c.count; ++i) {
            const bool planted = c.errorEvery > 0 && i % c.errorEvery == 1;
            if (c.line && !planted) {
                // On the line through the centre along (1, 2, 0.1), exactly mapped.
                const double s = (i - c.count / 2) * 7.0;
                oldPoints[i].position = {c.centre.x + s, c.centre.y + 2.0 * s,
                                         c.centre.z + 0.1 * s};
                newPoints[i].position = testing::Apply(c.truth, oldPoints[i].position);
            }
            if (planted) {
                const double d[3] = {direction(random), direction(random), direction(random)};
                const double factor =
                    size(random) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                newPoints[i].position.x += factor * d[0];
                newPoints[i].position.y += factor * d[1];
                newPoints[i].position.z += factor * d[2];
            }
        }
        const TRun rows(oldPoints, newPoints, c.tolerance, c.scaleFixed, c.precision,
                        static_cast<std::size_t>(-1));
        const TRun sums(oldPoints, newPoints, c.tolerance, c.scaleFixed, c.precision, 4);
        EXPECT_EQ(rows.errorText, c.errorText) << c.what;
        EXPECT_EQ(sums.errorText, c.errorText) << c.what;
        ASSERT_FALSE(rows.Rejected().empty()) << c.what;
        EXPECT_EQ(sums.Rejected(), rows.Rejected()) << c.what;

        const std::vector<TComputation::TRejection>& rowRejections =
            rows.computation.GetRejections();
        const std::vector<TComputation::TRejection>& sumRejections =
            sums.computation.GetRejections();
        ASSERT_EQ(sumRejections.size(), rowRejections.size()) << c.what;
        for (std::size_t k = 0; k < rowRejections.size(); ++k) {
            EXPECT_EQ(sumRejections[k].fCycle, rowRejections[k].fCycle) << c.what << " " << k;
            EXPECT_NEAR(sumRejections[k].fLength, rowRejections[k].fLength, 1e-9)
                << c.what << " " << k;
        }
        const std::vector<TComputation::TCycleRecord>& rowCycles =
            rows.computation.GetCycleRecords();
        const std::vector<TComputation::TCycleRecord>& sumCycles =
            sums.computation.GetCycleRecords();
        ASSERT_EQ(sumCycles.size(), rowCycles.size()) << c.what;
        std::size_t sumsForm = 0;
        for (std::size_t k = 0; k < rowCycles.size(); ++k) {
            EXPECT_EQ(sumCycles[k].fPass, rowCycles[k].fPass) << c.what << " cycle " << k;
            EXPECT_EQ(sumCycles[k].fIterations, rowCycles[k].fIterations)
                << c.what << " cycle " << k;
            EXPECT_EQ(sumCycles[k].fConverged, rowCycles[k].fConverged) << c.what << " cycle " << k;
            EXPECT_EQ(sumCycles[k].fClosedFormStart, rowCycles[k].fClosedFormStart)
                << c.what << " cycle " << k;
            EXPECT_FALSE(rowCycles[k].fSumsForm) << c.what;
            sumsForm += sumCycles[k].fSumsForm ? 1 : 0;
        }
        // Every rejecting cycle ran in the sums form; the last of the pass from the rows.
        EXPECT_EQ(sumsForm, sumRejections.size() - (c.errorText == kNoSolution ? 1 : 0)) << c.what;
        EXPECT_FALSE(sumCycles.back().fSumsForm) << c.what;
        EXPECT_EQ(sums.computation.GetIterationCount(), rows.computation.GetIterationCount())
            << c.what;
        if (!c.errorText.empty()) {
            continue;
        }

        const double threshold = TConvergenceCheck::ThresholdForPrecision(c.precision);
        const testing::TClosedFormSimilarity reference =
            sums.ReferenceOfAccepted(oldPoints, newPoints, c.scaleFixed == 0);
        double rowR[3][3];
        double sumR[3][3];
        rows.Rotation(rowR);
        sums.Rotation(sumR);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(sumR[i][j], rowR[i][j], 1e-12) << c.what << " R" << i << j;
                EXPECT_NEAR(sumR[i][j], reference.r[i][j], 1e-6 * threshold + 3e-10)
                    << c.what << " R" << i << j;
            }
            EXPECT_NEAR(sums.Translation(i), rows.Translation(i), 1e-6) << c.what;
        }
        EXPECT_NEAR(sums.Scale() / rows.Scale(), 1.0, 1e-12) << c.what;
        EXPECT_NEAR(sums.Scale() / reference.scale, 1.0, 1e-6 * threshold + 3e-10) << c.what;
    }
}

TEST(Failures, CoordinatesOfGigametresConvergeAtTheirResolutionAndEveryCycleRejects) {
    // Coordinates of 3e9 m: the centroids are rounded to 4.8e-7 m, so the translation
    // increment of every iteration is of that size, while precision 7 asks for 1e-8. The
    // translation of the reduced model is never updated, so the increment never shrinks: it
    // once ended the first cycle after 49 iterations with kNotConverged. It now passes within
    // the coordinates' resolution (16 epsilon x 3e9 m = 1.1e-5 m), every cycle converges and
    // rejects one point (tolerance 0) until too few are left.
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    testing::MakeCommonPoints({0.01, 0.02, 0.03, 1.0001, 5.0, 6.0, 7.0}, 10, {3e9, 1e9, 2e9}, 100.0,
                              0.01, 3, oldPoints, newPoints);
    for (const int scaleFixed : {0, 1}) {
        const TRun run(oldPoints, newPoints, 0.0, scaleFixed, 7);
        EXPECT_EQ(run.errorText, kNoSolution) << scaleFixed;
        EXPECT_EQ(run.errorText.find(kNotConverged), std::string::npos) << scaleFixed;
        EXPECT_FALSE(run.computation.HasSolution());
        // Pass 1 alone rejects when the scale is held; with it free, pass 1 fits once without
        // rejecting and pass 2 rejects.
        EXPECT_EQ(run.computation.GetCycleCount(), scaleFixed == 1 ? 8 : 9) << scaleFixed;
        for (const TComputation::TCycleRecord& cycle : run.computation.GetCycleRecords()) {
            EXPECT_TRUE(cycle.fConverged) << scaleFixed;
            EXPECT_LT(cycle.fIterations, TComputation::kMaxIterations) << scaleFixed;
        }
        EXPECT_EQ(run.Rejected().size(), 8u) << scaleFixed;
    }
}

TEST(Failures, PointsThatDoNotDetermineTheRotationStopTheComputationWithTheirCause) {
    std::vector<TPointRecord> lineOld;
    std::vector<TPointRecord> lineNew;
    std::vector<TPointRecord> sameOld;
    std::vector<TPointRecord> sameNew;
    std::vector<TPointRecord> spreadOld;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "L" + std::to_string(i);
        const double s = 1.7 * i;
        lineOld.push_back({name, {100.3 + 1.1 * s, 200.9 + 2.3 * s, 0.7 * s}});
        lineNew.push_back({name, {103.3 + 1.1 * s, 199.9 + 2.3 * s, 5.0 + 0.7 * s}});
        sameOld.push_back({name, {123.456, 789.012, 3.3}});
        sameNew.push_back({name, {13.456, 79.012, 3.3}});
        spreadOld.push_back({name, {100.0 + 7.0 * i, 200.0 + 3.0 * (i % 3), 10.0 + 2.0 * (i % 2)}});
    }
    // At 600 km from the origin, points on one line are so only within the rounding of their
    // coordinates (about 1e-10 m).
    std::vector<TPointRecord> farLineOld = lineOld;
    for (TPointRecord& point : farLineOld) {
        point.position.x += 600000.0;
    }
    // The corners of an octahedron, and new points of which each pair of opposite corners
    // has the same one: both sets spread, but sum X~ x~^T = 0, so no rotation fits better
    // than another.
    const std::vector<TPointRecord> octahedron = {{"A", {1, 0, 0}}, {"B", {-1, 0, 0}},
                                                  {"C", {0, 1, 0}}, {"D", {0, -1, 0}},
                                                  {"E", {0, 0, 1}}, {"F", {0, 0, -1}}};
    const std::vector<TPointRecord> unrelated = {{"A", {1, 0, 0}},   {"B", {1, 0, 0}},
                                                 {"C", {0, 1, 0}},   {"D", {0, 1, 0}},
                                                 {"E", {-1, -1, 0}}, {"F", {-1, -1, 0}}};
    const std::string illConditioned = std::string(TComputation::kIllConditionedMessage) + "\n";
    struct TCase {
        const char* what;
        const std::vector<TPointRecord>& oldPoints;
        const std::vector<TPointRecord>& newPoints;
        std::string message;
    };
    const TCase cases[] = {
        {"old points on one line", lineOld, lineNew, kSingular},
        {"old points on one line far from the origin", farLineOld, lineNew, kSingular},
        {"coincident", sameOld, sameNew, kSingular},
        {"new points on one line", spreadOld, lineNew, kSingular},
        {"new points coincident", spreadOld, sameNew, kSingular},
        {"spread, but no rotation fits better than another", octahedron, unrelated, illConditioned},
    };
    for (const TCase& c : cases) {
        for (const int scaleFixed : {0, 1}) {
            const TRun run(c.oldPoints, c.newPoints, 0.0, scaleFixed, 5);
            EXPECT_EQ(run.errorText, c.message) << c.what;
            EXPECT_FALSE(run.computation.HasSolution()) << c.what;
            // Nothing judged on residuals that were never computed.
            EXPECT_TRUE(run.Rejected().empty()) << c.what;
            EXPECT_EQ(run.Angles().fFirst.GetRadians(), 0.0) << c.what;
        }
    }
}

// The registry's frames: plane coordinates plus geoid height are carried into "ZCS" before
// the estimation, which then works in Cartesian metres.
class RegisteredFrames : public ::testing::Test {
protected:
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }
};

TEST_F(RegisteredFrames, ProjectionCoordinatesAreEstimatedInTheCartesianFrame) {
    TAReferenceFrame* projection = testing::Frame("ZELM XYHg1985Machine");
    TAReferenceFrame* zcs = testing::Frame("ZCS");
    ASSERT_NE(projection, nullptr);
    ASSERT_NE(zcs, nullptr);
    const std::vector<TPointRecord> points = {{"S1", {3000.0, 4000.0, 450.0}},
                                              {"S2", {3400.0, 4100.0, 470.0}},
                                              {"S3", {3100.0, 4600.0, 430.0}},
                                              {"S4", {2700.0, 4300.0, 520.0}},
                                              {"T1", {3200.0, 4200.0, 460.0}}};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    testing::AddPoints(active, {points.begin(), points.begin() + 4}, projection, 2);
    testing::AddPoints(passive, points, projection, 2);
    int transformCount = 0;
    std::string errorText;
    TComputation computation;
    computation.Compute(active, passive, transformList, transformCount, 0.01, 0, 5, zcs, errorText);
    ASSERT_EQ(errorText, "");
    EXPECT_EQ(transformCount, 1);

    // The observations hold the positions as the frames carry them into "ZCS".
    const TObservationList& observations = computation.GetModel().GetObservations();
    ASSERT_EQ(observations.Size(), 4u);
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        TSpatialPosition expected(zcs);
        ASSERT_TRUE(passive[i].GetPositionIn(expected, zcs));
        EXPECT_EQ(observations[i].GetOldPosition().GetCoordSysId(), 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(observations[i].GetOldPosition().GetComponent(c),
                      expected.GetVector().GetComponent(c));
        }
    }
    // The same coordinates in both files, carried alike: exactly the identity.
    EXPECT_EQ(computation.GetModel().GetScale().GetCurrent().GetValue(), 1.0);
    EXPECT_EQ(computation.GetModel().GetOrientation().GetCurrent().fThird.GetRadians(), 0.0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(computation.GetModel().GetTranslation().GetCurrent().GetComponent(c), 0.0);
    }
}

} // namespace
} // namespace kelvo
