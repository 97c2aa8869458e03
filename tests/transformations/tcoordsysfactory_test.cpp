/*
 * Checks the singleton factory of coordinate systems: its four entries in storage order 0, 1, 3,
 * 2, the concrete type found for each id, that one id always yields the same object, and that
 * looking up an unknown id, directly or through a vector or matrix constructor or SetCoordSys,
 * ends the process with exit code 1 and a fixed message.
 */
#include <gtest/gtest.h>

#include "numeric/t3dmatrix.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "transformations/tcoordsysfactory.h"

namespace kelvo {
namespace {

TEST(CoordSysFactory, HoldsTheFourSystemsInTheOrder0132) {
    const TCoordSysFactory& factory = TCoordSysFactory::Instance();
    // GetAt indexes the storage order, which differs from id order; FindCoordSys looks up by id.
    ASSERT_EQ(factory.GetCount(), 4u);
    EXPECT_EQ(factory.GetAt(0).GetId(), 0);
    EXPECT_EQ(factory.GetAt(1).GetId(), 1);
    EXPECT_EQ(factory.GetAt(2).GetId(), 3);
    EXPECT_EQ(factory.GetAt(3).GetId(), 2);

    EXPECT_NE(dynamic_cast<const T3DCartesianCoordSys*>(&factory.FindCoordSys(0)), nullptr);
    EXPECT_NE(dynamic_cast<const TGeodeticCoordSys*>(&factory.FindCoordSys(1)), nullptr);
    EXPECT_NE(dynamic_cast<const T2DCartesianPlusHSys*>(&factory.FindCoordSys(2)), nullptr);
    EXPECT_NE(dynamic_cast<const T2DCartesianCoordSys*>(&factory.FindCoordSys(3)), nullptr);
    // One object per id: vectors bound to one id share it.
    EXPECT_EQ(&factory.FindCoordSys(2), &factory.FindCoordSys(2));
    EXPECT_EQ(TFreeVector(2).GetCoordSys(), &factory.FindCoordSys(2));
}

// The message has no line end, hence the anchors.
constexpr const char* kNotInList = "^Error : Id\\. not in CoordSysList$";

TEST(CoordSysFactoryDeathTest, UnknownIdEndsTheProgramWithCode1) {
    EXPECT_EXIT(TCoordSysFactory::Instance().FindCoordSys(4), ::testing::ExitedWithCode(1),
                kNotInList);
    EXPECT_EXIT(TFreeVector(4), ::testing::ExitedWithCode(1), kNotInList);
    // A negative id is rejected the same way as one that is too large.
    EXPECT_EXIT(TPositionVector(1.0, 2.0, 3.0, -1), ::testing::ExitedWithCode(1), kNotInList);
    EXPECT_EXIT(T3DMatrix(4), ::testing::ExitedWithCode(1), kNotInList);
    EXPECT_EXIT(TFreeVector(0).SetCoordSys(4), ::testing::ExitedWithCode(1), kNotInList);
}

} // namespace
} // namespace kelvo
