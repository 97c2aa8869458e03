#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/report/nameink.h"
#include "report/tlabelplacer.h"

namespace kelvo {
namespace {

using testing::NameInk;
using testing::TInk;

// The drawing's area and the names' size and first place as the residual plot has them for
// common points: 2.3 mm capitals, the left end 1.5 mm right of the point, the baseline 3 mm
// below it; the dot's radius 0.8 mm, a rejected point's diamond 1.4 mm.
const TLabelPlacer::TBox kArea = {0.0, 0.0, 200.0, 150.0};
constexpr double kFontSize = 2.3;
constexpr double kDot = 0.8;
constexpr double kDiamond = 1.4;

struct TMarked {
    double x;
    double y;
    std::string name;
    double radius;
};

const char* AnchorText(TLabelPlacer::TAnchor anchor) {
    return anchor == TLabelPlacer::TAnchor::kMiddle ? "middle"
           : anchor == TLabelPlacer::TAnchor::kEnd  ? "end"
                                                    : "start";
}

// Every marker, then every name in list order.
std::vector<TLabelPlacer::TLabel> PlaceAll(const std::vector<TMarked>& points,
                                           const TLabelPlacer::TBox& area = kArea) {
    TLabelPlacer placer(area);
    for (const TMarked& point : points) {
        placer.AddMarker(point.x, point.y, point.radius);
    }
    std::vector<TLabelPlacer::TLabel> labels;
    for (const TMarked& point : points) {
        labels.push_back(placer.Place({point.x, point.y, point.radius, 1.5, 3.0, 1.5},
                                      point.name.size(), kFontSize));
    }
    return labels;
}

TInk Ink(const TLabelPlacer::TLabel& label, const std::string& name) {
    return NameInk(label.fX, label.fY, AnchorText(label.fAnchor), name, kFontSize);
}

TInk MarkerBox(const TMarked& point) {
    return {point.x - point.radius, point.y - point.radius, point.x + point.radius,
            point.y + point.radius};
}

// The names of the points, drawn in DejaVu Sans where they were placed, cover no marker (the
// square around it), stay inside the area and half a millimetre apart side by side, so that
// two names do not read as one.
void ExpectClear(const std::vector<TMarked>& points,
                 const std::vector<TLabelPlacer::TLabel>& labels) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i].name);
        EXPECT_TRUE(labels[i].fClear);
        const TInk ink = Ink(labels[i], points[i].name);
        EXPECT_GE(ink.left, kArea.fLeft);
        EXPECT_LE(ink.right, kArea.fRight);
        EXPECT_GE(ink.top, kArea.fTop);
        EXPECT_LE(ink.bottom, kArea.fBottom);
        for (std::size_t j = 0; j < points.size(); ++j) {
            EXPECT_FALSE(ink.Overlaps(MarkerBox(points[j]))) << "marker of " << points[j].name;
            if (j != i) {
                const TInk other = Ink(labels[j], points[j].name);
                EXPECT_FALSE(
                    ink.Overlaps({other.left - 0.5, other.top, other.right + 0.5, other.bottom}))
                    << "name of " << points[j].name;
            }
        }
    }
}

// Two or three points a few millimetres apart, whose names at their first place would
// overprint one another or a marker.
TEST(TLabelPlacerTest, PlacesNamesOfNearbyPointsClearOfOneAnotherAndOfMarkers) {
    struct TCase {
        const char* what;
        std::vector<TMarked> points;
    };
    const std::vector<TCase> cases = {
        {"side by side, 2 mm apart", {{100, 100, "PF102", kDot}, {102, 100, "PF103", kDot}}},
        {"one 1.5 mm above the other", {{100, 100, "PF102", kDot}, {100, 98.5, "PF103", kDot}}},
        {"PF103 and PF102 of the oloc example",
         {{74.52, 46.33, "PF103", kDot}, {77.70, 44.53, "PF102", kDot}}},
        {"three in a row, 2.5 mm apart",
         {{100, 100, "A101", kDot}, {102.5, 100, "A102", kDot}, {105, 100, "A103", kDot}}},
        {"three in a column, 2 mm apart",
         {{100, 100, "A101", kDot}, {100, 102, "A102", kDot}, {100, 104, "A103", kDot}}},
        {"three in a tight triangle",
         {{100, 100, "T1", kDot}, {101.6, 100, "T2", kDot}, {100.8, 101.4, "T3", kDot}}},
        {"three on one spot",
         {{100, 100, "R101", kDot}, {100, 100, "R102", kDot}, {100, 100, "R103", kDot}}},
        {"a rejected point's long name between two",
         {{100, 100, "PF106 (DD 72.12 mm)", kDiamond},
          {104, 101, "PF101", kDot},
          {96, 99, "PF107", kDot}}},
        {"a name that would end 0.1 mm before another's (A102's first two places taken)",
         {{100, 100, "A101", kDot},
          {114.88, 100, "A102", kDot},
          {117.5, 101.8, "A103", kDot},
          {118, 97.5, "A104", kDot}}},
        {"at the area's right edge", {{198, 60, "PN201", kDot}, {198, 62, "PN202", kDot}}},
        {"in the area's lower left corner", {{1, 149, "A1", kDot}, {3, 148, "A2", kDot}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectClear(c.points, PlaceAll(c.points));
    }
}

// A name with room at its first place stays there, left end 1.5 mm right of the point and
// baseline 3 mm below it; so does a name that finds room nowhere, overprinting.
TEST(TLabelPlacerTest, KeepsTheFirstPlaceWhenFreeOrWhenNothingIs) {
    const std::vector<TLabelPlacer::TLabel> alone = PlaceAll({{50, 60, "PF101", kDot}});
    EXPECT_TRUE(alone[0].fClear);
    EXPECT_FALSE(alone[0].fLeader);
    EXPECT_DOUBLE_EQ(alone[0].fX, 51.5);
    EXPECT_DOUBLE_EQ(alone[0].fY, 63.0);
    EXPECT_EQ(alone[0].fAnchor, TLabelPlacer::TAnchor::kStart);

    // 20 mm of area cannot hold a name of 19 characters (about 28 mm) anywhere.
    const std::vector<TLabelPlacer::TLabel> squeezed =
        PlaceAll({{10, 10, "PF106 (DD 72.12 mm)", kDiamond}}, {0.0, 0.0, 20.0, 20.0});
    EXPECT_FALSE(squeezed[0].fClear);
    EXPECT_FALSE(squeezed[0].fLeader);
    EXPECT_DOUBLE_EQ(squeezed[0].fX, 11.5);
    EXPECT_DOUBLE_EQ(squeezed[0].fY, 13.0);
}

// A name that cannot have its first place goes to one that is nearer to its point than to
// any other marker, so that it is read as its point's: PF101's first place is covered by
// PF102's dot, the place above right of PF101 lies nearer to PF103; R107 and R108 of the sphe
// example, R108's first place under R107's name.
TEST(TLabelPlacerTest, MovesANameWhereNoOtherPointIsNearer) {
    const std::vector<std::vector<TMarked>> cases = {
        {{100, 100, "PF101", kDot}, {102.5, 101.5, "PF102", kDot}, {103, 95, "PF103", kDot}},
        {{92.03, 154.02, "R107", kDot}, {89.62, 153.35, "R108", kDot}}};
    for (const std::vector<TMarked>& points : cases) {
        const std::vector<TLabelPlacer::TLabel> labels = PlaceAll(points);
        ExpectClear(points, labels);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TMarked& point = points[i];
            if (labels[i].fX == point.x + 1.5 && labels[i].fY == point.y + 3.0) {
                continue; // at its first place
            }
            SCOPED_TRACE(point.name);
            const TInk ink = Ink(labels[i], point.name);
            const auto distance = [&ink](const TMarked& other) {
                return std::hypot(other.x - std::fmax(ink.left, std::fmin(other.x, ink.right)),
                                  other.y - std::fmax(ink.top, std::fmin(other.y, ink.bottom)));
            };
            for (const TMarked& other : points) {
                if (&other != &point) {
                    EXPECT_LT(distance(point), distance(other)) << other.name;
                }
            }
        }
    }
}

// Nine points on a 3 x 3 grid 1.6 mm apart: the names that find no room next to their point
// are moved out, each with a leader line that starts beside its point's marker and ends at
// its name.
TEST(TLabelPlacerTest, MovesNamesOutOfAClusterWithLeaderLines) {
    std::vector<TMarked> points;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            points.push_back(
                {100 + 1.6 * i, 100 + 1.6 * j, "K" + std::to_string(i) + std::to_string(j), kDot});
        }
    }
    const std::vector<TLabelPlacer::TLabel> labels = PlaceAll(points);
    ExpectClear(points, labels);
    int leaders = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TLabelPlacer::TLabel& label = labels[i];
        if (!label.fLeader) {
            continue;
        }
        SCOPED_TRACE(points[i].name);
        ++leaders;
        // The start 0.3 mm off the dot, towards the end (to 1e-9 mm).
        const double dx1 = label.fLeaderX1 - points[i].x;
        const double dy1 = label.fLeaderY1 - points[i].y;
        const double dx2 = label.fLeaderX2 - points[i].x;
        const double dy2 = label.fLeaderY2 - points[i].y;
        EXPECT_NEAR(std::hypot(dx1, dy1), kDot + 0.3, 1e-9);
        EXPECT_NEAR(dx1 * dy2 - dy1 * dx2, 0.0, 1e-9);
        EXPECT_GT(dx1 * dx2 + dy1 * dy2, 0.0);
        // The end at the name: within 0.3 mm of its ink (the estimated box is a little wider),
        // not inside it.
        const TInk ink = Ink(label, points[i].name);
        EXPECT_TRUE(ink.Overlaps({label.fLeaderX2 - 0.3, label.fLeaderY2 - 0.3,
                                  label.fLeaderX2 + 0.3, label.fLeaderY2 + 0.3}));
        EXPECT_FALSE(label.fLeaderX2 > ink.left + 0.3 && label.fLeaderX2 < ink.right - 0.3 &&
                     label.fLeaderY2 > ink.top + 0.3 && label.fLeaderY2 < ink.bottom - 0.3);
    }
    EXPECT_GE(leaders, 1);
}

// The estimated box with its blanks holds the ink of the names of the examples, in the
// sizes of common and carried points' names.
TEST(TLabelPlacerTest, EstimatesBoxesThatHoldTheNamesInk) {
    for (const char* name : {"PF102", "PN201", "AP201", "A118 (DD 87.81 mm)", "T112 (DD 73.9 mm)",
                             "R103", "K12", "T1"}) {
        for (const double fontSize : {2.3, 1.9}) {
            for (const TLabelPlacer::TAnchor anchor :
                 {TLabelPlacer::TAnchor::kStart, TLabelPlacer::TAnchor::kMiddle,
                  TLabelPlacer::TAnchor::kEnd}) {
                SCOPED_TRACE(std::string(name) + " " + AnchorText(anchor));
                const TLabelPlacer::TBox box =
                    TLabelPlacer::TextBox(50.0, 20.0, anchor, std::string(name).size(), fontSize);
                const double blank = TLabelPlacer::kBlank * fontSize;
                const TInk ink = NameInk(50.0, 20.0, AnchorText(anchor), name, fontSize);
                EXPECT_LE(box.fLeft - blank, ink.left);
                EXPECT_GE(box.fRight + blank, ink.right);
                EXPECT_LE(box.fTop, ink.top);
                EXPECT_GE(box.fBottom, ink.bottom);
            }
        }
    }
}

} // namespace
} // namespace kelvo
