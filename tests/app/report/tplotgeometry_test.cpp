#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "report/tplotgeometry.h"

namespace kelvo {
namespace {

TEST(TPlotGeometryTest, ThinsToTheFirstPointOfEachCell) {
    // 2 x 2 cells over [0, 10) x [0, 10); the points (x, y) in list order.
    const std::vector<std::pair<double, double>> points = {
        {1, 1}, {2, 2}, {6, 1}, {NAN, 1}, {7, 7}, {-5, 20}, {8, 2}, {3, 9}, {1, 6}};
    const auto position = [&points](std::size_t i, double& x, double& y) {
        x = points[i].first;
        y = points[i].second;
        return i != 1; // the second point has no position
    };
    EXPECT_EQ(TPlotGeometry::Thin(points.size(), position, 0, 0, 10, 10, 3, 3),
              (std::vector<std::size_t>{0, 2, 4, 5, 6, 7, 8}))
        << "no more points than cells: every point with a position";
    EXPECT_EQ(TPlotGeometry::Thin(points.size(), position, 0, 0, 10, 10, 2, 2),
              (std::vector<std::size_t>{0, 2, 4, 5}))
        << "the first of each cell; a point outside counts in the nearest cell";
    EXPECT_EQ(TPlotGeometry::Thin(points.size(), position, 0, 0, 10, 10, 1, 2),
              (std::vector<std::size_t>{0, 4}));
}

TEST(TPlotGeometryTest, RoundsScalesDownToOneTwoOrFiveTimesAPowerOfTen) {
    const std::vector<std::pair<double, double>> cases = {
        {1.0, 1.0},       {1.99, 1.0},  {2.0, 2.0},     {4.99, 2.0},     {5.0, 5.0},
        {9.99, 5.0},      {0.5, 0.5},   {0.03, 0.02},   {187500, 1e5},   {250000, 2e5},
        {0.1 + 0.2, 0.2}, {3e-5, 2e-5}, {0.001, 0.001}, {1000.0, 1000.0}};
    for (const auto& [value, nice] : cases) {
        EXPECT_DOUBLE_EQ(TPlotGeometry::NiceAtMost(value), nice) << value;
    }
}

} // namespace
} // namespace kelvo
