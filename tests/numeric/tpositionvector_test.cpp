/*
 * Tests affine arithmetic on position and free vectors bound to a coordinate system id. Ids 0 and
 * 2 behave as 3D Cartesian and id 3 as 2D Cartesian. Id 1, used for the variables named geodetic,
 * refuses arithmetic. A position plus a free vector gives a position, and a position minus a
 * position gives a free vector. Any refusal leaves an undefined result with zero components. The
 * last test derives a vector that is not bound to any system and checks that every access and
 * operation on it stays inert.
 */
#include <gtest/gtest.h>

#include "numeric/t3dmatrix.h"
#include "numeric/tpositionvector.h"

namespace kelvo {
namespace {

// Compares exactly: the inputs and results are small binary-exact numbers.
void ExpectComponents(const TACoordSysVector& v, double c0, double c1, double c2) {
    EXPECT_EQ(v.GetComponent(0), c0);
    EXPECT_EQ(v.GetComponent(1), c1);
    EXPECT_EQ(v.GetComponent(2), c2);
}

TEST(PositionVector, AffineArithmeticIn3DCartesian) {
    const TPositionVector p(10.0, 20.0, 30.0, 0);
    const TFreeVector t(1.0, 2.0, 3.0, 0);
    const TPositionVector moved = p + t;
    ExpectComponents(moved, 11.0, 22.0, 33.0);
    EXPECT_EQ(moved.IsDefined(), 1);

    // The difference of two positions is a free vector in the same system.
    const TFreeVector difference = moved - p;
    ExpectComponents(difference, 1.0, 2.0, 3.0);
    EXPECT_EQ(difference.IsDefined(), 1);
    EXPECT_EQ(difference.GetCoordSysId(), 0);

    TPositionVector q = p;
    q += t;
    q += t;
    ExpectComponents(q, 12.0, 24.0, 36.0);
}

TEST(PositionVector, In2DCartesianTheThirdComponentStaysZero) {
    const TPositionVector p(10.0, 20.0, 30.0, 3);
    const TFreeVector t(1.0, 2.0, 3.0, 3);
    const TPositionVector moved = p + t;
    // Id 3 zeroes the third component even though both inputs carry a non-zero one, 30 and 3.
    ExpectComponents(moved, 11.0, 22.0, 0.0);
    EXPECT_EQ(moved.IsDefined(), 1);
    ExpectComponents(p - TPositionVector(1.0, 1.0, 1.0, 3), 9.0, 19.0, 0.0);
}

TEST(PositionVector, RefusedOutsideOneCartesianSystem) {
    const TPositionVector geodetic(0.5, 0.25, 100.0, 1);
    const TFreeVector geodeticShift(0.1, 0.1, 1.0, 1);
    const TPositionVector cartesian(1.0, 2.0, 3.0, 0);
    TPositionVector undefined(1.0, 2.0, 3.0, 0);
    undefined.SetDefined(0);

    // Three refusals: both operands in id 1, mixed ids 0 and 1, and an undefined position operand.
    for (const TPositionVector& r : {geodetic + geodeticShift, cartesian + geodeticShift,
                                     undefined + TFreeVector(1.0, 1.0, 1.0, 0)}) {
        EXPECT_EQ(r.IsDefined(), 0);
        ExpectComponents(r, 0.0, 0.0, 0.0);
    }
    const TFreeVector mixed = cartesian - TPositionVector(1.0, 2.0, 3.0, 3);
    EXPECT_EQ(mixed.IsDefined(), 0);
    EXPECT_EQ((geodetic - geodetic).IsDefined(), 0);
}

TEST(PositionVector, ScalesAboutTheOrigin) {
    const TPositionVector p(1.0, -2.0, 4.0, 2);
    const TPositionVector scaled = p * TDouble(1.5);
    ExpectComponents(scaled, 1.5, -3.0, 6.0);
    EXPECT_EQ(scaled.IsDefined(), 1);
    EXPECT_EQ(scaled.GetCoordSysId(), 2);
    // An undefined scale factor gives an undefined vector zeroed like the other refusals.
    EXPECT_EQ((p * TDouble()).IsDefined(), 0);
    ExpectComponents(p * TDouble(), 0.0, 0.0, 0.0);
}

TEST(PositionVector, AsRowMatrixWritesRowZeroThroughTheSystem) {
    // The row matrix holds the components in row 0, keeps the system id, and has flag 0 even
    // though the vector was defined.
    const T3DMatrix row = TPositionVector(1.0, 2.0, 3.0, 1).AsRowMatrix();
    EXPECT_EQ(row.GetCoordSysId(), 1);
    EXPECT_EQ(row.IsDefined(), 0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(row.GetRawElement(r, c), r == 0 ? c + 1.0 : 0.0);
        }
    }
    // The 2D Cartesian system refuses element writes.
    const T3DMatrix plane = TPositionVector(1.0, 2.0, 3.0, 3).AsRowMatrix();
    EXPECT_EQ(plane.GetRawElement(0, 0), 0.0);
    EXPECT_EQ(plane.GetCoordSysId(), 3);
}

// The base constructor leaves a vector unbound; nothing else in the library does.
class TUnboundVector : public TACoordSysVector {};

// The base constructor leaves a null system and id -1. A component written directly is still
// stored, but the X accessors refuse, and copies and ZeroLike keep the -1 id.
TEST(PositionVector, UnboundVectorIsSafe) {
    TUnboundVector v;
    v.SetComponent(0, 5.0);
    v.SetDefined(1);
    EXPECT_EQ(v.GetCoordSys(), nullptr);
    EXPECT_EQ(v.GetCoordSysId(), -1);
    EXPECT_FALSE(v.IsCartesianIn(-1));
    EXPECT_EQ(v.GetX().IsDefined(), 0);
    EXPECT_FALSE(v.SetX(TLength(1.0)));
    EXPECT_EQ(v.GetComponent(0), 5.0);

    const TUnboundVector copy(v);
    EXPECT_EQ(copy.GetCoordSysId(), -1);
    EXPECT_EQ(copy.GetComponent(0), 5.0);

    const T3DMatrix row = v.AsRowMatrix();
    EXPECT_EQ(row.GetCoordSysId(), -1);
    EXPECT_EQ(row.GetRawElement(0, 0), 0.0);

    // Arithmetic with an unbound operand is refused.
    const TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector fromUnbound = TFreeVector::ZeroLike(v);
    EXPECT_EQ(fromUnbound.GetCoordSysId(), -1);
    // The flag is set, so any refusal below comes from the missing system, not from an undefined
    // operand.
    fromUnbound.SetDefined(1);
    EXPECT_EQ((p + fromUnbound).IsDefined(), 0);
    EXPECT_EQ((fromUnbound + TFreeVector(1.0, 1.0, 1.0, 0)).IsDefined(), 0);
}

} // namespace
} // namespace kelvo
