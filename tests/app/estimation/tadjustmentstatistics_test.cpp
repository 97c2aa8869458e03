// The quality figures of a solution against independent references: the absolute-form design
// differentiated numerically and inverted here, the closed-form fit of the other points for
// the leave-one-out residuals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/estimation/closedform.h"
#include "app/estimation/estimationfixture.h"
#include "estimation/tadjustmentstatistics.h"
#include "estimation/tcomputation.h"

namespace kelvo {
namespace {

using testing::TPointRecord;
using testing::TSimilarityParameters;
using testing::TVec3;

// One computation on old (passive) and new (active) points in x, y, z, at precision 7 so that
// the solution is the least-squares optimum to about 1e-8 (radians, scale).
struct TSolved {
    TSolved(const std::vector<TPointRecord>& oldPoints, const std::vector<TPointRecord>& newPoints,
            double tolerance, bool scaleFree) {
        testing::AddPoints(active, newPoints, &frame);
        testing::AddPoints(passive, oldPoints, &frame);
        int transformCount = 0;
        computation.Compute(active, passive, transformList, transformCount, tolerance,
                            scaleFree ? 0 : 1, 7, nullptr, errorText);
        const TAngleTriple& angles = computation.GetModel().GetOrientation().GetCurrent();
        const TFreeVector& t = computation.GetModel().GetTranslation().GetCurrent();
        parameters = {
            angles.fFirst.GetRadians(), angles.fSecond.GetRadians(),
            angles.fThird.GetRadians(), computation.GetModel().GetScale().GetCurrent().GetValue(),
            t.GetComponent(0),          t.GetComponent(1),
            t.GetComponent(2)};
    }

    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    std::string errorText;
    TComputation computation;
    TSimilarityParameters parameters;
};

// The parameters in the order of TAdjustmentStatistics (omega, phi, kappa, tx, ty, tz, m).
double& Parameter(TSimilarityParameters& h, int j) {
    double* const places[7] = {&h.omega, &h.phi, &h.kappa, &h.tx, &h.ty, &h.tz, &h.scale};
    return *places[j];
}

// The inverse of a symmetric positive definite u x u matrix by Gauss-Jordan elimination with
// partial pivoting in long double.
std::vector<std::vector<double>> Invert(const std::vector<std::vector<double>>& a) {
    const std::size_t u = a.size();
    std::vector<std::vector<long double>> m(u, std::vector<long double>(2 * u, 0.0L));
    for (std::size_t i = 0; i < u; ++i) {
        for (std::size_t j = 0; j < u; ++j) {
            m[i][j] = a[i][j];
        }
        m[i][u + i] = 1.0L;
    }
    for (std::size_t col = 0; col < u; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < u; ++row) {
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) {
                pivot = row;
            }
        }
        std::swap(m[col], m[pivot]);
        const long double p = m[col][col];
        for (long double& value : m[col]) {
            value /= p;
        }
        for (std::size_t row = 0; row < u; ++row) {
            if (row != col) {
                const long double f = m[row][col];
                for (std::size_t k = 0; k < 2 * u; ++k) {
                    m[row][k] -= f * m[col][k];
                }
            }
        }
    }
    std::vector<std::vector<double>> inverse(u, std::vector<double>(u));
    for (std::size_t i = 0; i < u; ++i) {
        for (std::size_t j = 0; j < u; ++j) {
            inverse[i][j] = static_cast<double>(m[i][u + j]);
        }
    }
    return inverse;
}

// Every figure but the leave-one-out residuals, on eight points with 5 mm of noise around a
// centre away from the origin (so that the translation's sigma differs from that of the
// reduced form). Reference: the design of X = m R x + T in the absolute form at the solution,
// each column by central differences of testing::Apply (steps 1e-6 rad, 1e-6, 1 mm; the model
// is linear in T and m and smooth in the angles, so the differences are exact to about 1e-9
// relative), N = A^T A inverted in long double. Tolerances: 1e-7 relative on the sigmas
// (the conditioning of the absolute N, about 1e7, times the differencing error); 1e-7
// absolute on the correlations, redundancy numbers and standardized residuals.
TEST(AdjustmentStatistics, AgreeWithTheNumericallyDifferentiatedAbsoluteDesign) {
    const TSimilarityParameters truth = {0.02, -0.03, 0.8, 1.00002, 500.0, -300.0, 40.0};
    for (const bool scaleFree : {true, false}) {
        SCOPED_TRACE(scaleFree ? "scale free" : "scale held");
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        testing::MakeCommonPoints(truth, 8, {1000.0, 2000.0, 300.0}, 800.0, 0.005, 11, oldPoints,
                                  newPoints);
        const TSolved solved(oldPoints, newPoints, 1e6, scaleFree);
        ASSERT_EQ(solved.errorText, "");
        TAdjustmentStatistics statistics;
        ASSERT_TRUE(statistics.Compute(solved.computation.GetModel(), scaleFree));

        const int u = scaleFree ? 7 : 6;
        const int k = static_cast<int>(oldPoints.size());
        EXPECT_EQ(statistics.GetUnknownCount(), u);
        EXPECT_EQ(statistics.GetObservationCount(), 3 * k);
        EXPECT_EQ(statistics.GetRedundancy(), 3 * k - u);

        // Design rows and residuals at the solution.
        const double steps[7] = {1e-6, 1e-6, 1e-6, 1e-3, 1e-3, 1e-3, 1e-6};
        std::vector<std::vector<double>> design; // 3k rows of u
        std::vector<double> residuals;
        double squares = 0.0;
        for (const TPointRecord& point : oldPoints) {
            const TVec3 image = testing::Apply(solved.parameters, point.position);
            const TVec3& observed = newPoints[design.size() / 3].position;
            const double e[3] = {image.x - observed.x, image.y - observed.y, image.z - observed.z};
            std::vector<std::vector<double>> rows(3, std::vector<double>(u));
            for (int j = 0; j < u; ++j) {
                TSimilarityParameters plus = solved.parameters;
                TSimilarityParameters minus = solved.parameters;
                Parameter(plus, j) += steps[j];
                Parameter(minus, j) -= steps[j];
                const TVec3 a = testing::Apply(plus, point.position);
                const TVec3 b = testing::Apply(minus, point.position);
                rows[0][j] = (a.x - b.x) / (2.0 * steps[j]);
                rows[1][j] = (a.y - b.y) / (2.0 * steps[j]);
                rows[2][j] = (a.z - b.z) / (2.0 * steps[j]);
            }
            for (int c = 0; c < 3; ++c) {
                design.push_back(rows[c]);
                residuals.push_back(e[c]);
                squares += e[c] * e[c];
            }
        }
        std::vector<std::vector<double>> normal(u, std::vector<double>(u, 0.0));
        for (const std::vector<double>& row : design) {
            for (int i = 0; i < u; ++i) {
                for (int j = 0; j < u; ++j) {
                    normal[i][j] += row[i] * row[j];
                }
            }
        }
        const std::vector<std::vector<double>> q = Invert(normal);
        const double sigma0 = std::sqrt(squares / (3 * k - u));

        EXPECT_NEAR(statistics.GetSigma0(), sigma0, 1e-9 * sigma0);
        for (int i = 0; i < u; ++i) {
            const double sigma = sigma0 * std::sqrt(q[i][i]);
            EXPECT_NEAR(statistics.GetSigma(i), sigma, 1e-7 * sigma) << "parameter " << i;
            for (int j = 0; j < u; ++j) {
                EXPECT_NEAR(statistics.GetCorrelation(i, j), q[i][j] / std::sqrt(q[i][i] * q[j][j]),
                            1e-7)
                    << i << ", " << j;
            }
        }

        double redundancySum = 0.0;
        for (std::size_t row = 0; row < design.size(); ++row) {
            double hat = 0.0;
            for (int i = 0; i < u; ++i) {
                for (int j = 0; j < u; ++j) {
                    hat += design[row][i] * q[i][j] * design[row][j];
                }
            }
            const TAdjustmentStatistics::TObservationFigures& figures =
                statistics.GetObservations()[row / 3];
            const int c = static_cast<int>(row % 3);
            EXPECT_NEAR(figures.fResidual[c], residuals[row], 1e-9) << "row " << row;
            EXPECT_NEAR(figures.fRedundancy[c], 1.0 - hat, 1e-7) << "row " << row;
            EXPECT_NEAR(figures.fStandardized[c], residuals[row] / (sigma0 * std::sqrt(1.0 - hat)),
                        1e-7)
                << "row " << row;
            redundancySum += figures.fRedundancy[c];
        }
        EXPECT_NEAR(redundancySum, 3 * k - u, 1e-9);
    }
}

// H_-i(x_i) - X_i against an explicit closed-form refit of the other accepted points
// (testing::FitSimilarity, a separate implementation from their own sums). One point carries
// a 0.3 m error that a tolerance of 1 m keeps, so that leaving it out moves the fit by
// millimetres and the leave-one-out residuals differ from the plain ones. Tolerance 1e-9 m:
// both are exact least-squares fits, apart from rounding.
TEST(AdjustmentStatistics, LeaveOneOutResidualsAreThoseOfAnExplicitRefit) {
    const TSimilarityParameters truth = {1e-4, -2e-4, 0.5, 1.00001, 1200.0, -800.0, 45.0};
    for (const bool scaleFree : {true, false}) {
        SCOPED_TRACE(scaleFree ? "scale free" : "scale held");
        std::vector<TPointRecord> oldPoints;
        std::vector<TPointRecord> newPoints;
        testing::MakeCommonPoints(truth, 7, {600000.0, 200000.0, 400.0}, 500.0, 0.003, 5, oldPoints,
                                  newPoints);
        newPoints[2].position.x += 0.3;
        const TSolved solved(oldPoints, newPoints, 1.0, scaleFree);
        ASSERT_EQ(solved.errorText, "");
        TAdjustmentStatistics statistics;
        ASSERT_TRUE(statistics.Compute(solved.computation.GetModel(), scaleFree));

        for (std::size_t i = 0; i < oldPoints.size(); ++i) {
            std::vector<TVec3> others[2];
            for (std::size_t j = 0; j < oldPoints.size(); ++j) {
                if (j != i) {
                    others[0].push_back(oldPoints[j].position);
                    others[1].push_back(newPoints[j].position);
                }
            }
            const testing::TClosedFormSimilarity fit =
                testing::FitSimilarity(others[0], others[1], scaleFree);
            const TVec3& x = oldPoints[i].position;
            const TVec3& observed = newPoints[i].position;
            const double X[3] = {observed.x, observed.y, observed.z};
            const double* const loo = statistics.GetObservations()[i].fLeaveOneOut;
            for (int c = 0; c < 3; ++c) {
                const double image =
                    fit.scale * (fit.r[c][0] * x.x + fit.r[c][1] * x.y + fit.r[c][2] * x.z) +
                    fit.t[c];
                EXPECT_NEAR(loo[c], image - X[c], 1e-9) << oldPoints[i].name << " " << c;
            }
        }
        // The erroneous point: its own residual is damped by the fit it pulled, left out it
        // shows nearly the whole 0.3 m.
        const TAdjustmentStatistics::TObservationFigures& wrong = statistics.GetObservations()[2];
        EXPECT_LT(wrong.fResidual[0], -0.15);
        EXPECT_NEAR(wrong.fLeaveOneOut[0], -0.3, 0.01);
    }
}

// A leave-one-out fit needs three other points off one line; the figures that cannot be had
// are NaN, and a rejected observation has only its residual.
TEST(AdjustmentStatistics, FiguresWithoutTheirFitAreNotANumber) {
    // Four points, three of them on one line: leaving out the fourth leaves no rotation.
    const std::vector<TPointRecord> oldPoints = {{"A", {0.0, 0.0, 0.0}},
                                                 {"B", {100.0, 0.0, 0.0}},
                                                 {"C", {200.0, 0.0, 0.0}},
                                                 {"D", {100.0, 80.0, 5.0}},
                                                 {"E", {50.0, 40.0, 2.0}}};
    std::vector<TPointRecord> newPoints = oldPoints;
    newPoints[1].position.z += 0.002;
    newPoints[3].position.y -= 0.001;
    newPoints[4].position.x += 2.0; // rejected
    const TSolved solved(oldPoints, newPoints, 0.5, false);
    ASSERT_EQ(solved.errorText, "");
    TAdjustmentStatistics statistics;
    ASSERT_TRUE(statistics.Compute(solved.computation.GetModel(), false));
    const std::vector<TAdjustmentStatistics::TObservationFigures>& figures =
        statistics.GetObservations();
    ASSERT_EQ(figures.size(), 5u);
    EXPECT_TRUE(std::isnan(figures[3].fLeaveOneOut[0]));
    EXPECT_FALSE(std::isnan(figures[0].fLeaveOneOut[0]));
    EXPECT_FALSE(figures[4].fAccepted);
    EXPECT_NEAR(figures[4].fResidual[0], -2.0, 0.01);
    EXPECT_TRUE(std::isnan(figures[4].fRedundancy[0]));
    EXPECT_TRUE(std::isnan(figures[4].fLeaveOneOut[0]));

    // Three accepted points: no other three to fit, for any of them.
    std::vector<TPointRecord> triangle = {oldPoints[0], oldPoints[1], oldPoints[3]};
    std::vector<TPointRecord> moved = triangle;
    moved[0].position.x += 0.001;
    const TSolved small(triangle, moved, 0.5, true);
    ASSERT_EQ(small.errorText, "");
    ASSERT_TRUE(statistics.Compute(small.computation.GetModel(), true));
    EXPECT_EQ(statistics.GetRedundancy(), 2);
    for (const TAdjustmentStatistics::TObservationFigures& f : statistics.GetObservations()) {
        EXPECT_TRUE(std::isnan(f.fLeaveOneOut[0]));
        EXPECT_FALSE(std::isnan(f.fRedundancy[0]));
    }
}

} // namespace
} // namespace kelvo
