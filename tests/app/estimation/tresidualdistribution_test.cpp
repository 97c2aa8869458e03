// The residual distribution against hand derivations on two nodes 2 m apart, and its option
// texts and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "estimation/tresidualdistribution.h"

namespace kelvo {
namespace {

using TMethod = TResidualDistribution::TMethod;

TEST(TResidualDistribution, ParsesTheOptionTexts) {
    const struct {
        const char* text;
        bool valid;
        TMethod method;
        double parameter;
    } cases[] = {
        {"idw", true, TMethod::kInverseDistance, 2.0},
        {"idw:3", true, TMethod::kInverseDistance, 3.0},
        {"idw:0.5", true, TMethod::kInverseDistance, 0.5},
        {"multiquadric", true, TMethod::kMultiquadric, 0.0},
        {"multiquadric:25", true, TMethod::kMultiquadric, 25.0},
        {"multiquadric:0", true, TMethod::kMultiquadric, 0.0},
        {"idw:0", false, TMethod::kNone, 0.0},
        {"idw:", false, TMethod::kNone, 0.0},
        {"idw:-1", false, TMethod::kNone, 0.0},
        {"multiquadric:-1", false, TMethod::kNone, 0.0},
        {"multiquadric:1e999", false, TMethod::kNone, 0.0},
        {"idw:2x", false, TMethod::kNone, 0.0},
        {"IDW", false, TMethod::kNone, 0.0},
        {"", false, TMethod::kNone, 0.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        TResidualDistribution::TSettings settings;
        EXPECT_EQ(TResidualDistribution::Parse(test.text, settings), test.valid);
        EXPECT_EQ(settings.fMethod, test.method);
        EXPECT_EQ(settings.fParameter, test.parameter);
    }
}

// Nodes at (0, 0) with r = (1, 10, 0) and at (2, 0) with r = (3, 30, 0).
// IDW, K = 2: at (1, 0) both weigh 1, the mean (2, 20); at (0.5, 0) the weights 4 and 4/9
// give (4 * 1 + 4/9 * 3) / (40/9) = 1.2; at a node its residual.
// Multiquadric, C = 0: phi = [[0, 2], [2, 0]], so a = (1.5, 0.5) for x; at (1, 0)
// 1.5 + 0.5 = 2, at (3, 0) 4.5 + 0.5 = 5, at the nodes their residuals. With C = 2:
// phi = [[2, s], [s, 2]], s = sqrt(8), a = phi^-1 r, checked at the nodes.
TEST(TResidualDistribution, InterpolatesTwoNodesAsByHand) {
    const std::vector<TResidualDistribution::TNode> nodes = {{0.0, 0.0, {1.0, 10.0, 0.0}},
                                                             {2.0, 0.0, {3.0, 30.0, 0.0}}};
    const struct {
        TMethod method;
        double parameter;
        double x;
        double y;
        double expected;
    } cases[] = {
        {TMethod::kInverseDistance, 2.0, 1.0, 0.0, 2.0},
        {TMethod::kInverseDistance, 2.0, 1.0, 5.0, 2.0},
        {TMethod::kInverseDistance, 2.0, 0.5, 0.0, 1.2},
        {TMethod::kInverseDistance, 2.0, 0.0, 0.0, 1.0},
        {TMethod::kInverseDistance, 2.0, 2.0, 0.0, 3.0},
        {TMethod::kInverseDistance, 1.0, 0.5, 0.0, (2.0 * 1.0 + 2.0 / 3.0 * 3.0) / (8.0 / 3.0)},
        {TMethod::kMultiquadric, 0.0, 1.0, 0.0, 2.0},
        {TMethod::kMultiquadric, 0.0, 3.0, 0.0, 5.0},
        {TMethod::kMultiquadric, 0.0, 0.0, 0.0, 1.0},
        {TMethod::kMultiquadric, 0.0, 2.0, 0.0, 3.0},
        {TMethod::kMultiquadric, 2.0, 0.0, 0.0, 1.0},
        {TMethod::kMultiquadric, 2.0, 2.0, 0.0, 3.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(TResidualDistribution::Name(test.method)) + " " +
                     std::to_string(test.parameter) + " at " + std::to_string(test.x));
        TResidualDistribution distribution;
        std::string errorText;
        ASSERT_TRUE(distribution.Prepare({test.method, test.parameter}, nodes, errorText));
        double correction[3];
        distribution.Correction(test.x, test.y, correction);
        EXPECT_NEAR(correction[0], test.expected, 1e-12);
        EXPECT_NEAR(correction[1], 10.0 * test.expected, 1e-11);
        EXPECT_EQ(correction[2], 0.0);
    }
}

// Any finite K and any distance give the weighted mean: with the two nodes above, at a point
// at distances d1 and d2 the correction is (w 1 + 3) / (w + 1) with w = (d2 / d1)^K, worked
// out here in logarithms. 1 / d^K itself is 0 for both nodes at 10^6 m with K = 60 (10^-360)
// and for K = 400 at a few metres, and overflows near a node: a large K tends to the nearest
// node's residual.
TEST(TResidualDistribution, WeighsAnyFiniteKAtAnyDistance) {
    const std::vector<TResidualDistribution::TNode> nodes = {{0.0, 0.0, {1.0, 10.0, 0.0}},
                                                             {2.0, 0.0, {3.0, 30.0, 0.0}}};
    const auto expected = [](double x, double k) {
        const double w = std::exp(k * (std::log(std::fabs(x - 2.0)) - std::log(std::fabs(x))));
        return (w * 1.0 + 3.0) / (w + 1.0);
    };
    const struct {
        double k;
        double x;
    } cases[] = {{60.0, 1.0e6}, {60.0, -1.0e6},  {400.0, 5.0}, {400.0, 0.5},
                 {1e300, 0.5},  {1e300, 1e-300}, {0.01, 3.0e7}};
    for (const auto& test : cases) {
        SCOPED_TRACE("K = " + std::to_string(test.k) + " at " + std::to_string(test.x));
        TResidualDistribution distribution;
        std::string errorText;
        ASSERT_TRUE(distribution.Prepare({TMethod::kInverseDistance, test.k}, nodes, errorText));
        double correction[3];
        distribution.Correction(test.x, 0.0, correction);
        const double reference =
            test.k > 1e6 ? (test.x < 1.0 ? 1.0 : 3.0) : expected(test.x, test.k);
        EXPECT_NEAR(correction[0], reference, 1e-12);
        EXPECT_NEAR(correction[1], 10.0 * reference, 1e-11);
    }
}

// Two nodes at one plan place: IDW takes their mean there; the multiquadric cannot be solved.
// Beyond the node limit the multiquadric is refused before anything is allocated.
TEST(TResidualDistribution, RefusesWhatItCannotSolve) {
    const std::vector<TResidualDistribution::TNode> twins = {
        {5.0, 5.0, {1.0, 0.0, 0.0}}, {5.0, 5.0, {3.0, 0.0, 2.0}}, {9.0, 1.0, {7.0, 0.0, 0.0}}};
    TResidualDistribution idw;
    std::string errorText;
    ASSERT_TRUE(idw.Prepare({TMethod::kInverseDistance, 2.0}, twins, errorText));
    double correction[3];
    idw.Correction(5.0, 5.0, correction);
    EXPECT_EQ(correction[0], 2.0);
    EXPECT_EQ(correction[2], 1.0);

    TResidualDistribution multiquadric;
    EXPECT_FALSE(multiquadric.Prepare({TMethod::kMultiquadric, 0.0}, twins, errorText));
    EXPECT_EQ(errorText, "Error : the multiquadric distribution cannot be solved on these common "
                         "points (two of them at one plan position?); use --distribute idw\n");
    // A C so far beyond the nodes' distances that sqrt(d^2 + C^2) is C for each to the digits
    // of a double: its equations are alike, and C is named, not the points.
    const std::vector<TResidualDistribution::TNode> apart = {{0.0, 0.0, {0.001, 0.0, 0.0}},
                                                             {300.0, 0.0, {-0.002, 0.0, 0.0}},
                                                             {0.0, 400.0, {0.003, 0.0, 0.0}}};
    errorText.clear();
    EXPECT_FALSE(multiquadric.Prepare({TMethod::kMultiquadric, 1e12}, apart, errorText));
    EXPECT_EQ(errorText, "Error : the multiquadric distribution cannot be solved with C = 1e+12 "
                         "m: so far beyond the distances between the common points (at most 500 "
                         "m) C makes their equations alike; take a smaller C or --distribute "
                         "idw\n");
    errorText.clear();
    EXPECT_TRUE(multiquadric.Prepare({TMethod::kMultiquadric, 1e3}, apart, errorText)) << errorText;

    std::vector<TResidualDistribution::TNode> many(TResidualDistribution::kMaxMultiquadricNodes +
                                                   1);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = {static_cast<double>(i), 0.0, {0.0, 0.0, 0.0}};
    }
    errorText.clear();
    EXPECT_FALSE(multiquadric.Prepare({TMethod::kMultiquadric, 0.0}, many, errorText));
    EXPECT_EQ(errorText, "Error : the multiquadric distribution solves one equation per accepted "
                         "common point and takes at most 4000 of them; this run has 4001 (use "
                         "--distribute idw)\n");
    EXPECT_FALSE(multiquadric.Prepare({TMethod::kInverseDistance, 2.0}, {}, errorText));
}

} // namespace
} // namespace kelvo
