/*
 * Checks the column vector type through its public methods: construction, resizing, assignment,
 * element-wise sums and differences, the dot product, scaling and transposition into a one-row
 * matrix. Two helpers build a vector from a list and read its elements back into a std::vector, so
 * each result is compared as a whole sequence. Most tests pair a defined case with undefined or
 * mismatched operands and check both the size and the defined flag. Failure never shows as an
 * exception here, only as an empty or zero result whose flag is 0.
 */
#include <gtest/gtest.h>

#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

#include <initializer_list>
#include <vector>

namespace kelvo {
namespace {

// Sizes the vector from the list and then writes each value through ElementRef, so the result
// carries the flag the sized constructor sets, which the first test expects to be 1.
TColumnVector MakeVector(std::initializer_list<double> values) {
    TColumnVector v(static_cast<int>(values.size()));
    int i = 0;
    for (double value : values) {
        v.ElementRef(i++) = value;
    }
    return v;
}

// Reads elements 0 to GetSize() - 1 in order, so an empty vector gives an empty std::vector and a
// size change shows up directly in EXPECT_EQ.
std::vector<double> Elements(const TColumnVector& v) {
    std::vector<double> out;
    for (int i = 0; i < v.GetSize(); ++i) {
        out.push_back(v.GetElement(i));
    }
    return out;
}

using Values = std::vector<double>;

TEST(ColumnVector, ConstructionAndResize) {
    EXPECT_EQ(TColumnVector().GetSize(), 0);
    EXPECT_EQ(TColumnVector().IsDefined(), 0);
    EXPECT_EQ(Elements(TColumnVector(3)), Values({0.0, 0.0, 0.0}));
    EXPECT_EQ(TColumnVector(3).IsDefined(), 1);
    // A negative size does not fail loudly; it gives an empty vector with flag 0.
    EXPECT_EQ(TColumnVector(-1).GetSize(), 0);
    EXPECT_EQ(TColumnVector(-1).IsDefined(), 0);

    TColumnVector v = MakeVector({1.0, 2.0});
    v.Fill(4.5);
    EXPECT_EQ(Elements(v), Values({4.5, 4.5}));
    // Resize discards the elements and leaves the flag alone, in both directions.
    v.Resize(3);
    EXPECT_EQ(Elements(v), Values({0.0, 0.0, 0.0}));
    EXPECT_EQ(v.IsDefined(), 1);
    TColumnVector undefined;
    undefined.Resize(2);
    EXPECT_EQ(undefined.GetSize(), 2);
    EXPECT_EQ(undefined.IsDefined(), 0);
}

TEST(ColumnVector, AssignmentNeverTakesOverTheSourceSize) {
    const TColumnVector five = MakeVector({1.0, 2.0, 3.0, 4.0, 5.0});
    TColumnVector three = MakeVector({9.0, 9.0, 9.0});
    // Assignment writes only into the three existing slots, so the first three of the five values
    // arrive and the target keeps its size of 3.
    three = five;
    EXPECT_EQ(Elements(three), Values({1.0, 2.0, 3.0}));
    EXPECT_EQ(three.IsDefined(), 1);

    // The flag is copied too, even an undefined one.
    TColumnVector undefinedFive = five;
    undefinedFive.SetDefined(0);
    three = undefinedFive;
    EXPECT_EQ(three.GetSize(), 3);
    EXPECT_EQ(three.IsDefined(), 0);

    TColumnVector longer = five;
    // Here the source is shorter than the target (three values into five slots), and the test
    // expects the target to become empty and undefined rather than to take on the three values.
    longer = MakeVector({1.0, 2.0, 3.0});
    EXPECT_EQ(longer.GetSize(), 0);
    EXPECT_EQ(longer.IsDefined(), 0);

    TColumnVector empty;
    // An empty target stays empty and undefined whatever the source holds.
    empty = five;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.IsDefined(), 0);

    TColumnVector self = five;
    const TColumnVector& alias = self;
    // Self-assignment through a const reference must leave the elements and the flag as they were.
    self = alias;
    EXPECT_EQ(Elements(self), Elements(five));
    EXPECT_EQ(self.IsDefined(), 1);
}

TEST(ColumnVector, SumDifferenceAndDot) {
    const TColumnVector a = MakeVector({1.0, 2.0, 3.0});
    const TColumnVector b = MakeVector({4.0, -5.0, 0.5});
    EXPECT_EQ(Elements(a + b), Values({5.0, -3.0, 3.5}));
    EXPECT_EQ(Elements(a - b), Values({-3.0, 7.0, 2.5}));
    EXPECT_EQ((a + b).IsDefined(), 1);
    // Dot returns a scalar object with its own flag: 1 * 4 + 2 * (-5) + 3 * 0.5 = -4.5.
    EXPECT_EQ(a.Dot(b).GetValue(), 4.0 - 10.0 + 1.5);
    EXPECT_EQ(a.Dot(b).IsDefined(), 1);

    TColumnVector c = a;
    c += b;
    EXPECT_EQ(Elements(c), Values({5.0, -3.0, 3.5}));
    c -= b;
    EXPECT_EQ(Elements(c), Elements(a));

    TColumnVector undefined = b;
    undefined.SetDefined(0);
    const TColumnVector shorter = MakeVector({1.0, 2.0});
    // An undefined operand and a length mismatch fail alike: sums and differences come back empty
    // with flag 0, and the dot product comes back as 0.0 with flag 0.
    for (const TColumnVector* other :
         std::initializer_list<const TColumnVector*>{&undefined, &shorter}) {
        EXPECT_EQ((a + *other).GetSize(), 0);
        EXPECT_EQ((a + *other).IsDefined(), 0);
        EXPECT_EQ((a - *other).GetSize(), 0);
        EXPECT_EQ((a - *other).IsDefined(), 0);
        EXPECT_EQ(a.Dot(*other).GetValue(), 0.0);
        EXPECT_EQ(a.Dot(*other).IsDefined(), 0);
    }
    // The in-place form assigns an empty result, which empties this vector.
    TColumnVector d = a;
    d += shorter;
    EXPECT_EQ(d.GetSize(), 0);
    EXPECT_EQ(d.IsDefined(), 0);
}

TEST(ColumnVector, ProductsWithADoubleAndAReal) {
    const TColumnVector a = MakeVector({1.0, -2.0});
    EXPECT_EQ(Elements(a * TDouble(3.0)), Values({3.0, -6.0}));
    EXPECT_EQ((a * TDouble(3.0)).IsDefined(), 1);
    // A default-constructed TDouble factor makes the product empty and undefined, unlike the real
    // factor tested next.
    EXPECT_EQ((a * TDouble()).GetSize(), 0);
    EXPECT_EQ((a * TDouble()).IsDefined(), 0);

    // The real factor is always applied and the result is always defined.
    TColumnVector undefined = a;
    undefined.SetDefined(0);
    EXPECT_EQ(Elements(undefined * -1.0), Values({-1.0, 2.0}));
    EXPECT_EQ((undefined * -1.0).IsDefined(), 1);
}

TEST(ColumnVector, TransposeIsARowMatrix) {
    const TColumnVector a = MakeVector({1.0, 2.0, 3.0});
    const TMatrix row = a.Transpose();
    ASSERT_EQ(row.GetRows(), 1);
    ASSERT_EQ(row.GetCols(), 3);
    EXPECT_EQ(row.GetElement(0, 2), 3.0);
    EXPECT_EQ(row.IsDefined(), 1);

    TColumnVector undefined = a;
    undefined.SetDefined(0);
    // An undefined vector still transposes to a 1 x 3 matrix, but the test expects zeros in place
    // of its elements and flag 0.
    const TMatrix zeros = undefined.Transpose();
    EXPECT_EQ(zeros.GetCols(), 3);
    EXPECT_EQ(zeros.GetElement(0, 2), 0.0);
    EXPECT_EQ(zeros.IsDefined(), 0);

    // A size-zero vector gives a 1 x 0 matrix with no failure text, whereas the matrix tests show
    // that constructing a matrix with a zero dimension sets "Invalid dimension".
    const TMatrix none = TColumnVector(0).Transpose();
    EXPECT_EQ(none.GetRows(), 1);
    EXPECT_EQ(none.GetCols(), 0);
    EXPECT_EQ(none.GetFailureText(), "");
}

} // namespace
} // namespace kelvo
