#include "estimation/tcarriedpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/estimation/estimationfixture.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "registry/trefsystemfactory.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {
namespace {

// A point in "ZCS" is carried as m R x + T (a quarter turn about z, written out by hand); a
// point without position cannot be carried, nor one whose carried coordinates overflow to
// infinity (2 x 1e308), nor a list position beyond the table.
TEST(CarriedPoints, CarriesEachPointOnceAndMarksThoseWithoutPosition) {
    TVReferenceFrame* const zcs = TRefSystemFactory::Instance().FrameById(0);
    TSpatialPointList list;
    testing::AddPoints(list, {{"A", {1.0, 2.0, 3.0}}}, zcs);
    TSpatialPoint bare;
    bare.SetNameTextSilently("B");
    list.AddPoint(bare);
    bare.SetListener(nullptr);
    testing::AddPoints(list, {{"HUGE", {1e308, 0.0, 0.0}}}, zcs);

    const double quarter = 2.0 * std::atan(1.0);
    const THelmertTransformation h(TEnlargement(2.0), TRotation(0, 0.0, 0.0, quarter),
                                   TTranslation(TLength(10.0), TLength(20.0), TLength(30.0)));
    TCarriedPoints carried;
    carried.Compute(list, h, zcs);
    ASSERT_EQ(carried.Size(), 3u);

    // R3(kappa) x with kappa = 100 gon: (x, y, z) -> (y, -x, z); then * 2, + T.
    TPositionVector out(0);
    ASSERT_TRUE(carried.Get(0, out));
    EXPECT_EQ(out.GetCoordSysId(), 0);
    EXPECT_NEAR(out.GetComponent(0), 10.0 + 2.0 * 2.0, 1e-12);
    EXPECT_NEAR(out.GetComponent(1), 20.0 - 2.0 * 1.0, 1e-12);
    EXPECT_NEAR(out.GetComponent(2), 30.0 + 2.0 * 3.0, 1e-12);

    const TPositionVector untouched(7.0, 7.0, 7.0, 0);
    out = untouched;
    EXPECT_FALSE(carried.Get(1, out));
    EXPECT_FALSE(carried.Get(2, out));
    EXPECT_FALSE(carried.Get(3, out));
    EXPECT_EQ(out.GetComponent(0), 7.0);

    carried.Clear();
    EXPECT_EQ(carried.Size(), 0u);
}

} // namespace
} // namespace kelvo
