// The distributions of the hypothesis tests against published table values.
#include <gtest/gtest.h>

#include "estimation/thypothesistests.h"

namespace kelvo {
namespace {

TEST(HypothesisTests, QuantilesAndNonCentralitiesMatchTheTables) {
    // Tables of the chi-squared and F distributions and of the non-centrality of Baarda's
    // test (alpha = 0.001, power 0.80: 17.075 for d = 1), each to the digits printed there:
    // half a unit of the last digit is the tolerance.
    struct TCase {
        const char* what;
        double value;
        double expected;
        double tolerance;
    };
    const TCase cases[] = {
        {"chi2_3(0.95)", THypothesisTests::ChiSquaredQuantile(0.95, 3), 7.8147, 5e-5},
        {"chi2_2(0.95)", THypothesisTests::ChiSquaredQuantile(0.95, 2), 5.9915, 5e-5},
        {"F(3, inf; 0.999)", THypothesisTests::FisherQuantile(0.999, 3, 0), 5.4221, 5e-5},
        {"F(3, 10; 0.999)", THypothesisTests::FisherQuantile(0.999, 3, 10), 12.553, 5e-4},
        {"lambda0(0.001, 0.80, 1)", THypothesisTests::NonCentrality(0.001, 0.80, 1), 17.075, 5e-4},
        {"lambda0(0.001, 0.80, 3)", THypothesisTests::NonCentrality(0.001, 0.80, 3), 21.545, 5e-4},
    };
    for (const TCase& c : cases) {
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
    }
}

} // namespace
} // namespace kelvo
