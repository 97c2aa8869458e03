// The geoid models of the registry: grid interpolation, bounds, rounding, and the parabolic,
// sphere and base models.
#include <gtest/gtest.h>

#include <cmath>

#include "frames/tzelmgridgeoid.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "registry/tgridgeoiddata.h"
#include "tregistryenvironment.h"

namespace kelvo {
namespace {

using testing::Frame;

TSpatialPosition AtSite(double x, double y) {
    return TSpatialPosition(Frame("ZCS"), x, y, 2433.66, 0);
}

double Undulation(const TAGeoidModel& geoid, const TSpatialPosition& position) {
    TLength n;
    geoid.GetUndulation(n, position);
    EXPECT_TRUE(n.IsDefined());
    return n.GetValue();
}

TEST(TZelmGridGeoid, InterpolatesNodesLinesAndCells) {
    const TAGeoidModel& geoid = *TRefSystemFactory::Instance().GeoidById(0);
    const auto& grid = gridgeoiddata::kGridSetA.fUndulation;
    // On a node: the tabulated value (x = (j - 6) km, y = (i - 1) km).
    EXPECT_EQ(Undulation(geoid, AtSite(-5000.0, 0.0)), grid[1][1]);
    EXPECT_EQ(Undulation(geoid, AtSite(2000.0, 7000.0)), grid[8][8]);
    // Halfway between two columns on a row: the Catmull-Rom weights at t = 1/2,
    // (-1, 9, 9, -1) / 16, on columns 5 to 8 (x = 500 takes column 7 as the nearest).
    const double midRow = (-grid[3][5] + 9.0 * grid[3][6] + 9.0 * grid[3][7] - grid[3][8]) / 16.0;
    EXPECT_NEAR(Undulation(geoid, AtSite(500.0, 2000.0)), midRow, 1e-15);
    // The same along a column.
    const double midColumn =
        (-grid[2][9] + 9.0 * grid[3][9] + 9.0 * grid[4][9] - grid[5][9]) / 16.0;
    EXPECT_NEAR(Undulation(geoid, AtSite(3000.0, 2500.0)), midColumn, 1e-15);
    // In a cell centre: the product of both weight sets.
    double cell = 0.0;
    const double w[4] = {-1.0 / 16, 9.0 / 16, 9.0 / 16, -1.0 / 16};
    for (int m = 0; m < 4; ++m) {
        for (int n = 0; n < 4; ++n) {
            cell += w[m] * w[n] * grid[2 + m][5 + n];
        }
    }
    EXPECT_NEAR(Undulation(geoid, AtSite(500.0, 2500.0)), cell, 1e-15);
    // A position of a plane frame on the same x, y is used as it is.
    const TSpatialPosition plane(Frame("ZELM XYHe"), 2000.0, 7000.0, 450.0, 2);
    EXPECT_EQ(Undulation(geoid, plane), grid[8][8]);
    // The edges of the valid area are inside.
    Undulation(geoid, AtSite(-5000.0, 12000.0));
    Undulation(geoid, AtSite(6000.0, 0.0));
}

TEST(TZelmGridGeoidDeathTest, OutsideTheGridEndsTheProgram) {
    const TAGeoidModel& geoid = *TRefSystemFactory::Instance().GeoidById(1);
    EXPECT_EXIT(Undulation(geoid, AtSite(6000.001, 5000.0)), ::testing::ExitedWithCode(1),
                "^Error : spatial position not in the DUV grid\n$");
    TAngle angle;
    EXPECT_EXIT(geoid.GetDeflectionA(angle, AtSite(0.0, -0.5)), ::testing::ExitedWithCode(1),
                "^Error : spatial position not in the DUV grid\n$");
}

TEST(TZelmGridGeoid, RoundsDeflectionsToHundredthsOfTheirUnit) {
    EXPECT_NEAR(TZelmGridGeoid::DeflectionAngle(12.375).GetRadians(),
                TAngle(12.38e-4 * units::kRadiansPerGon).GetRadians(), 1e-18);
    // Toward zero for negative values: -12.375 becomes -12.37.
    EXPECT_NEAR(TZelmGridGeoid::DeflectionAngle(-12.375).GetRadians(),
                -12.37e-4 * units::kRadiansPerGon, 1e-18);
    // A node value comes back as that many 0.0001 gon.
    TAngle a;
    TRefSystemFactory::Instance().GeoidById(0)->GetDeflectionA(a, AtSite(-6000.0 + 1000.0, 0.0));
    EXPECT_NEAR(a.GetRadians(),
                gridgeoiddata::kGridSetA.fDeflectionA[1][1] * 1e-4 * units::kRadiansPerGon, 1e-15);
}

TEST(TGeoidModels, ParabolicSphereAndBase) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    // Zero at the site origin for both parabolic models.
    EXPECT_NEAR(Undulation(*registry.GeoidById(3), AtSite(2000.0, 2097.79265)), 0.0, 1e-18);
    EXPECT_NEAR(Undulation(*registry.GeoidById(4), AtSite(2000.0, 2097.79265)), 0.0, 1e-18);
    // The deflections are small: the slope of a few centimetres over kilometres.
    TAngle a;
    registry.GeoidById(3)->GetDeflectionA(a, AtSite(5000.0, 8000.0));
    EXPECT_TRUE(a.IsDefined());
    EXPECT_LT(std::fabs(a.GetRadians()), 1e-4);

    const TAGeoidModel& sphere = *registry.GeoidById(6);
    EXPECT_EQ(Undulation(sphere, AtSite(1.0e7, -1.0e7)), 0.0);
    sphere.GetDeflectionATanLatitude(a, AtSite(0.0, 0.0));
    EXPECT_TRUE(a.IsDefined());
    EXPECT_EQ(a.GetRadians(), 0.0);

    struct BaseModel : TAGeoidModel {
        std::string GetName() const override { return "base"; }
    };
    const BaseModel base;
    TLength n(1.0);
    base.GetUndulation(n, AtSite(0.0, 0.0));
    EXPECT_TRUE(n.IsUndefined());
    base.GetDeflectionB(a, AtSite(0.0, 0.0));
    EXPECT_TRUE(a.IsUndefined());
    EXPECT_EQ(base.GetId(), 5);
    EXPECT_EQ(base.GetEllipsoid(), nullptr);
}

} // namespace
} // namespace kelvo
