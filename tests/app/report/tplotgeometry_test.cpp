#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/report/nameink.h"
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

// Carried points given by a source are read, not held: the geometry holds the points it
// draws only (at most one a cell of the thinning grid), and places them as it would have
// placed the same points given whole, with the map and the ellipses' scale of all of them
// (the largest ellipse belongs to a point that is not drawn).
TEST(TPlotGeometryTest, ThinsCarriedPointsAsItReadsThem) {
    using TKind = TPlotGeometry::TKind;
    const std::size_t count = 50000;
    const auto carried = [](std::size_t i) {
        TPlotGeometry::TPoint point{TKind::kCarried,
                                    0.37 * static_cast<double>(i % 1000),
                                    0.53 * static_cast<double>(i / 1000),
                                    {0.001, -0.002, 0.0},
                                    0,
                                    i};
        point.fEllipse[0] = i == count - 1 ? 0.02 : 0.005;
        point.fEllipse[1] = 0.003;
        point.fEllipse[2] = 30.0;
        return point;
    };
    const std::vector<TPlotGeometry::TPoint> common = {
        {TKind::kAccepted, 10.0, 10.0, {0.002, 0.001, 0.003}, 2, 0},
        {TKind::kAccepted, 300.0, 20.0, {-0.001, 0.002, -0.001}, 2, 1},
        {TKind::kRejected, 150.0, 25.0, {0.04, 0.02, 0.01}, 2, 2}};
    std::vector<TPlotGeometry::TPoint> whole;
    for (std::size_t i = 0; i < count; ++i) {
        whole.push_back(carried(i));
    }
    whole.insert(whole.end(), common.begin(), common.end());
    TPlotGeometry::TPointSource source;
    source.fCount = count;
    source.fPosition = [&carried](std::size_t i, double& x, double& y) {
        const TPlotGeometry::TPoint point = carried(i);
        x = point.fX;
        y = point.fY;
        return true;
    };
    source.fPoint = carried;
    source.fLargestEllipse = 0.02;

    const TPlotGeometry given(whole, 3);
    const TPlotGeometry read(common, 3, &source);
    const std::size_t drawn = read.DrawnCount(TKind::kCarried);
    EXPECT_GT(drawn, 100U);
    EXPECT_LE(drawn, std::size_t(TPlotGeometry::kThinningColumns) * TPlotGeometry::kThinningRows);
    EXPECT_EQ(read.Points().size(), common.size() + drawn);
    EXPECT_EQ(read.Scale(), given.Scale());
    EXPECT_EQ(read.EllipseScale(), given.EllipseScale());
    ASSERT_EQ(read.Placed().size(), given.Placed().size());
    for (std::size_t i = 0; i < read.Placed().size(); ++i) {
        const TPlotGeometry::TPlaced& a = read.Placed()[i];
        const TPlotGeometry::TPlaced& b = given.Placed()[i];
        ASSERT_EQ(read.Points()[a.fPoint].fTag, given.Points()[b.fPoint].fTag) << i;
        EXPECT_EQ(a.fX, b.fX);
        EXPECT_EQ(a.fY, b.fY);
        EXPECT_EQ(a.fArrow.fDx, b.fArrow.fDx);
        EXPECT_EQ(a.fEllipse.fRx, b.fEllipse.fRx);
    }
}

// A network 1000 by 700 m with a cluster of common points 5 to 25 m apart (1 to 4 mm of
// paper) whose DZ of some millimetres stand as bars of several millimetres, a rejected point
// and a carried one among them; PF102's bar, 4 mm right of PF101 and 6 mm down, stands where
// PF101's name would go first. Every name, drawn in DejaVu Sans where the geometry placed
// it, covers no marker, no height bar and no other name.
TEST(TPlotGeometryTest, PlacesNamesClearOfTheMarkersAndBarsOfNearbyPoints) {
    using TKind = TPlotGeometry::TKind;
    struct TNamed {
        TKind kind;
        double x, y;
        double d[3];
        std::string name;
    };
    const std::vector<TNamed> named = {
        {TKind::kAccepted, 0, 0, {0, 0, 0}, "A1"},
        {TKind::kAccepted, 1000, 700, {0, 0, 0}, "A2"},
        {TKind::kAccepted, 500, 350, {0.001, 0.001, 0.004}, "PF101"},
        {TKind::kAccepted, 524.4, 350, {-0.001, 0.0, -0.003}, "PF102"},
        {TKind::kAccepted, 505, 358, {0.0, 0.002, 0.002}, "PF103"},
        {TKind::kRejected, 498, 356, {0.04, 0.02, 0.01}, "PF106 (DD 45.83 mm)"},
        {TKind::kCarried, 507, 345, {0, 0, 0}, "PN201"}};
    std::vector<TPlotGeometry::TPoint> points;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const TNamed& n = named[i];
        points.push_back({n.kind, n.x, n.y, {n.d[0], n.d[1], n.d[2]}, n.name.size(), i});
    }
    const TPlotGeometry geometry(points, 3);
    ASSERT_EQ(geometry.Placed().size(), named.size());

    std::vector<testing::TInk> obstacles;
    std::vector<testing::TInk> names;
    for (const TPlotGeometry::TPlaced& placed : geometry.Placed()) {
        const TNamed& n = named[placed.fPoint];
        const double r = n.kind == TKind::kRejected  ? TPlotGeometry::kDiamondRadius
                         : n.kind == TKind::kCarried ? TPlotGeometry::kCarriedRadius
                                                     : TPlotGeometry::kDotRadius;
        obstacles.push_back({placed.fX - r, placed.fY - r, placed.fX + r, placed.fY + r});
        if (placed.fBar.fShown) {
            const double x = placed.fX - TPlotGeometry::kHeightBarOffset;
            const double half = 0.5 * TPlotGeometry::kHeightBarWidth;
            obstacles.push_back({x - half, std::fmin(placed.fY, placed.fY + placed.fBar.fDy),
                                 x + half, std::fmax(placed.fY, placed.fY + placed.fBar.fDy)});
        }
        const TPlotGeometry::TName& label = placed.fName;
        const char* const anchor = label.fAnchor == TPlotGeometry::TAnchor::kMiddle ? "middle"
                                   : label.fAnchor == TPlotGeometry::TAnchor::kEnd  ? "end"
                                                                                    : "start";
        names.push_back(testing::NameInk(label.fX, label.fY, anchor, n.name,
                                         n.kind == TKind::kCarried
                                             ? TPlotGeometry::kCarriedNameFontSize
                                             : TPlotGeometry::kNameFontSize));
    }
    // The cluster is a few millimetres across, its longest bar (4 mm of DZ) some millimetres.
    EXPECT_NEAR(geometry.PaperX(524.4) - geometry.PaperX(500), 4.0, 0.01);
    double longest = 0.0;
    for (const TPlotGeometry::TPlaced& placed : geometry.Placed()) {
        longest = std::fmax(longest, std::fabs(placed.fBar.fDy));
    }
    EXPECT_GE(longest, 4.0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(named[geometry.Placed()[i].fPoint].name);
        EXPECT_TRUE(geometry.Placed()[i].fName.fClear);
        for (const testing::TInk& obstacle : obstacles) {
            EXPECT_FALSE(names[i].Overlaps(obstacle));
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(names[i].Overlaps(names[j]));
        }
    }
}

} // namespace
} // namespace kelvo
