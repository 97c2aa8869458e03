/*
 * Checks the three-component free vector that is bound to a coordinate system id: its
 * constructors, sums and differences, assignment, scaling by a real or a TDouble, and its length.
 * A helper compares all three components at once. Several tests loop over system ids 0 to 3 under
 * SCOPED_TRACE, because the expected results differ per system. Ids 0 and 3 allow sums, while 1
 * and 2 give undefined zero results, and the length reads a different set of components for each
 * id. Copying and assignment carry the int flag unchanged, even a value such as 5 or 2.
 */
#include <gtest/gtest.h>

#include <string>

#include "numeric/tfreevector.h"

namespace kelvo {
namespace {

void ExpectComponents(const TFreeVector& v, double c0, double c1, double c2) {
    EXPECT_EQ(v.GetComponent(0), c0);
    EXPECT_EQ(v.GetComponent(1), c1);
    EXPECT_EQ(v.GetComponent(2), c2);
}

TEST(FreeVector, ConstructorsBindAndSetTheFlag) {
    // The id-only constructor gives a zero vector with flag 0 that is already bound to its id.
    const TFreeVector zero(2);
    EXPECT_EQ(zero.GetCoordSysId(), 2);
    EXPECT_EQ(zero.IsDefined(), 0);
    ExpectComponents(zero, 0.0, 0.0, 0.0);

    TFreeVector v(1.0, 2.0, 3.0, 3);
    // The flag is set to 5 to show that the copy keeps any int value, not only 0 or 1.
    v.SetDefined(5);
    const TFreeVector copy(v);
    EXPECT_EQ(copy.GetCoordSysId(), 3);
    EXPECT_EQ(copy.IsDefined(), 5);
    ExpectComponents(copy, 1.0, 2.0, 3.0);
}

TEST(FreeVector, SumAndDifferenceOnlyInOneCartesianSystem) {
    struct {
        int id;
        bool defined;
    } const cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.id));
        const TFreeVector a(1.0, 2.0, 3.0, c.id);
        const TFreeVector b(10.0, 20.0, 30.0, c.id);
        const TFreeVector sum = a + b;
        const TFreeVector difference = a - b;
        EXPECT_EQ(sum.GetCoordSysId(), c.id);
        EXPECT_EQ(sum.IsDefined(), c.defined ? 1 : 0);
        EXPECT_EQ(difference.IsDefined(), c.defined ? 1 : 0);
        if (c.defined) {
            ExpectComponents(sum, 11.0, 22.0, 33.0);
            ExpectComponents(difference, -9.0, -18.0, -27.0);
        } else {
            ExpectComponents(sum, 0.0, 0.0, 0.0);
            ExpectComponents(difference, 0.0, 0.0, 0.0);
        }
    }
}

TEST(FreeVector, SumIsUndefinedForMixedSystemsOrAnUndefinedOperand) {
    const TFreeVector a(1.0, 2.0, 3.0, 0);
    const TFreeVector plane(1.0, 2.0, 3.0, 3);
    const TFreeVector undefined(0);
    // Mixing ids 0 and 3 fails in either order, and so does an undefined operand on either side;
    // each result is a zero vector with flag 0.
    for (const TFreeVector& r : {a + plane, plane + a, a + undefined, undefined - a}) {
        EXPECT_EQ(r.IsDefined(), 0);
        ExpectComponents(r, 0.0, 0.0, 0.0);
    }
    // The failed plane + a still keeps id 3, that of its left operand.
    EXPECT_EQ((plane + a).GetCoordSysId(), 3);

    TFreeVector total(1.0, 1.0, 1.0, 0);
    // Adding (1, 2, 3) twice to (1, 1, 1) gives (3, 5, 7), and += keeps flag 1.
    total += a;
    total += a;
    ExpectComponents(total, 3.0, 5.0, 7.0);
    EXPECT_EQ(total.IsDefined(), 1);
}

TEST(FreeVector, AssignmentCopiesAndRebindsAlsoToItself) {
    TFreeVector target(1);
    TFreeVector source(4.0, 5.0, 6.0, 3);
    source.SetDefined(2);
    // Assignment copies all of the source: its components, its id and its flag, here 2.
    target = source;
    ExpectComponents(target, 4.0, 5.0, 6.0);
    EXPECT_EQ(target.GetCoordSysId(), 3);
    EXPECT_EQ(target.IsDefined(), 2);

    TFreeVector& alias = target;
    target = alias;
    ExpectComponents(target, 4.0, 5.0, 6.0);
    EXPECT_EQ(target.GetCoordSysId(), 3);
    EXPECT_EQ(target.IsDefined(), 2);
}

TEST(FreeVector, ProductsCarryTheDefinition) {
    const TFreeVector v(1.0, -2.0, 4.0, 1);
    const TFreeVector byReal = v * 0.5;
    ExpectComponents(byReal, 0.5, -1.0, 2.0);
    EXPECT_EQ(byReal.IsDefined(), 1);
    EXPECT_EQ(byReal.GetCoordSysId(), 1);

    const TFreeVector byDouble = v * TDouble(-2.0);
    ExpectComponents(byDouble, -2.0, 4.0, -8.0);
    EXPECT_EQ(byDouble.IsDefined(), 1);

    TFreeVector undefined(1.0, 1.0, 1.0, 0);
    undefined.SetDefined(0);
    // An undefined vector fails with either factor type, and a default TDouble factor fails with a
    // defined vector; each gives an undefined zero vector.
    for (const TFreeVector& r : {undefined * 3.0, undefined * TDouble(3.0), v * TDouble()}) {
        EXPECT_EQ(r.IsDefined(), 0);
        ExpectComponents(r, 0.0, 0.0, 0.0);
    }
}

TEST(FreeVector, LengthReadsTheCoordinatesOfItsSystem) {
    // (3, 4, 12) has length 13; the planar part (3, 4) has length 5. All exact.
    struct {
        int id;
        double length;
    } const cases[] = {{0, 13.0}, {1, 0.0}, {2, 5.0}, {3, 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.id));
        const TLength length = TFreeVector(3.0, 4.0, 12.0, c.id).GetLength();
        EXPECT_EQ(length.GetValue(), c.length);
        EXPECT_EQ(length.IsDefined(), 1);
    }
    TFreeVector undefined(3.0, 4.0, 12.0, 0);
    undefined.SetDefined(0);
    // An undefined vector gives a length of 0.0 with flag 0.
    EXPECT_EQ(undefined.GetLength().IsDefined(), 0);
    EXPECT_EQ(undefined.GetLength().GetValue(), 0.0);
}

} // namespace
} // namespace kelvo
