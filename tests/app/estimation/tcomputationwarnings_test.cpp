// The warnings about a computation: active points without partner, a solution left with few
// common points, a tolerance far above every residual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "estimation/tcomputation.h"
#include "estimation/tcomputationwarnings.h"
#include "twarninglist.h"

namespace kelvo {
namespace {

using testing::TPointRecord;

// The codes of the warnings on n common points, new = old + (1000, 2000, 100) m exactly but
// for `error` metres added to the x of the last one, with extra records in each list.
std::vector<std::string> Codes(std::size_t n, double error, double tolerance, int scaleFixed,
                               const std::vector<TPointRecord>& moreActive = {},
                               const std::vector<TPointRecord>& morePassive = {}) {
    std::vector<TPointRecord> oldPoints = morePassive;
    std::vector<TPointRecord> newPoints = moreActive;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 100.0 * static_cast<double>(i % 4);
        const double y = 150.0 * static_cast<double>(i / 4) + 7.0 * static_cast<double>(i % 3);
        const double z = 10.0 * static_cast<double>(i % 2);
        const std::string name = "C" + std::to_string(i);
        oldPoints.push_back({name, {x, y, z}});
        newPoints.push_back(
            {name, {x + 1000.0 + (i + 1 == n ? error : 0.0), y + 2000.0, z + 100.0}});
    }
    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    testing::AddPoints(active, newPoints, &frame);
    testing::AddPoints(passive, oldPoints, &frame);
    int transformCount = 0;
    std::string errorText;
    TComputation computation;
    computation.Compute(active, passive, transformList, transformCount, tolerance, scaleFixed, 5,
                        nullptr, errorText);
    TWarningList warnings;
    TComputationWarnings::Check(computation, active, passive, tolerance, scaleFixed,
                                errorText.empty() && computation.HasSolution(), warnings);
    std::vector<std::string> codes;
    for (const TWarning& warning : warnings.Get()) {
        codes.push_back(warning.fCode);
    }
    return codes;
}

TEST(TComputationWarningsTest, WarnOnlyWhereTheirLimitsAreReached) {
    using TCodes = std::vector<std::string>;
    // Exact data: no residual reaches even the floor of 1 mm.
    EXPECT_EQ(Codes(5, 0.0, 0.05, 0), TCodes{});
    EXPECT_EQ(Codes(5, 0.0, 0.999, 0), TCodes{});
    EXPECT_EQ(Codes(5, 0.0, 1.0, 0), TCodes{"tolerance-units"});
    // One rejection of 5 leaves 4: redundancy 12 - 7 = 5 with the scale free, 12 - 6 = 6 fixed.
    EXPECT_EQ(Codes(5, 0.3, 0.05, 0), TCodes{"heavy-rejection"});
    EXPECT_EQ(Codes(5, 0.3, 0.05, 1), TCodes{});
    EXPECT_EQ(Codes(10, 0.3, 0.05, 0), TCodes{});
    // A marked active point takes no part anyway, and one whose passive namesake is marked
    // has a partner by name: neither is said to be without partner.
    EXPECT_EQ(Codes(5, 0.0, 0.05, 0, {{"MARKED", {1, 2, 3}, 1}, {"TWIN", {1, 2, 3}}},
                    {{"TWIN", {4, 5, 6}, 1}}),
              TCodes{});
    EXPECT_EQ(Codes(5, 0.0, 0.05, 0, {{"LOST", {1, 2, 3}}}), TCodes{"unpaired"});
    // Without a solution only the points without partner are told.
    EXPECT_EQ(Codes(2, 0.0, 1.0, 0, {{"LOST", {1, 2, 3}}}), TCodes{"unpaired"});
}

} // namespace
} // namespace kelvo
