/*
 * Checks T3DMatrix through its raw elements, its defined flag and its system id. Each test builds
 * matrices from 3x3 arrays with MakeMatrix and compares them element by element. Inverse, the
 * products and scaling all signal refusal the same way: the result is marked undefined, and in
 * most cases its elements are zero. Integer data keeps the exact comparisons valid. Only the
 * general-matrix check allows for rounding.
 */
#include <gtest/gtest.h>

#include <string>

#include "numeric/t3dmatrix.h"

namespace kelvo {
namespace {

// A new matrix starts undefined, so the flag is set only after all nine elements are written.
T3DMatrix MakeMatrix(const double (&e)[3][3], int id = 0) {
    T3DMatrix m(id);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m.SetRawElement(i, j, e[i][j]);
        }
    }
    m.SetDefined(1);
    return m;
}

// Compares with EXPECT_EQ, with no tolerance, so callers pass only results that are exact in
// double arithmetic.
void ExpectElements(const T3DMatrix& m, const double (&e)[3][3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetRawElement(i, j), e[i][j]) << i << "," << j;
        }
    }
}

const double kZero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
const double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Determinant 1, so the inverse has the integer cofactors and every step below is exact.
const double kA[3][3] = {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}};
// Checked by row 0 of A times column 0: 1*-24 + 2*20 + 3*-5 = 1.
const double kAInverse[3][3] = {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}};

TEST(T3DMatrixTest, ConstructionAndFill) {
    T3DMatrix m(2);
    EXPECT_EQ(m.GetCoordSysId(), 2);
    EXPECT_EQ(m.IsDefined(), 0);
    ExpectElements(m, kZero);
    // Fill writes every element but leaves the flag undefined.
    m.Fill(2.5);
    EXPECT_EQ(m.GetRawElement(2, 1), 2.5);
    EXPECT_EQ(m.IsDefined(), 0);

    const T3DMatrix copy(MakeMatrix(kA, 1));
    EXPECT_EQ(copy.GetCoordSysId(), 1);
    EXPECT_EQ(copy.IsDefined(), 1);
    ExpectElements(copy, kA);
    // Assignment carries the system id as well as the elements.
    m = copy;
    EXPECT_EQ(m.GetCoordSysId(), 1);
    ExpectElements(m, kA);
}

TEST(T3DMatrixTest, InverseByCofactors) {
    const T3DMatrix a = MakeMatrix(kA);
    const T3DMatrix inverse = a.Inverse();
    EXPECT_EQ(inverse.IsDefined(), 1);
    ExpectElements(inverse, kAInverse);
    ExpectElements(a * inverse, kIdentity);
    ExpectElements(a, kA); // Inverse works on a copy.

    // A general matrix: A A^-1 = I up to rounding (elements of size 1..10, 1e-14).
    const double general[3][3] = {{2.0, -1.5, 0.25}, {0.5, 3.0, -2.0}, {1.0, 0.75, 4.0}};
    const T3DMatrix g = MakeMatrix(general);
    const T3DMatrix product = g * g.Inverse();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(product.GetRawElement(i, j), i == j ? 1.0 : 0.0, 1e-14);
        }
    }
}

TEST(T3DMatrixTest, SingularOrUndefinedInvertsToUndefinedZero) {
    // Row 1 is twice row 0; the determinant's six terms cancel exactly.
    const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}};
    T3DMatrix s = MakeMatrix(singular);
    EXPECT_FALSE(s.InvertInPlace());
    EXPECT_EQ(s.IsDefined(), 0);
    ExpectElements(s, kZero);

    T3DMatrix undefined = MakeMatrix(kA);
    undefined.SetDefined(0);
    // A nonsingular matrix marked undefined is refused too, and its elements are zeroed.
    EXPECT_FALSE(undefined.InvertInPlace());
    ExpectElements(undefined, kZero);
    EXPECT_EQ(MakeMatrix(singular).Inverse().IsDefined(), 0);
}

TEST(T3DMatrixTest, ProductsNeedOneSystem) {
    const T3DMatrix a = MakeMatrix(kA, 1);
    // Systems 1 and 2 differ, so the product is undefined and zero but keeps the left operand's
    // id.
    const T3DMatrix refused = a * MakeMatrix(kIdentity, 2);
    EXPECT_EQ(refused.IsDefined(), 0);
    EXPECT_EQ(refused.GetCoordSysId(), 1);
    ExpectElements(refused, kZero);
    // The same non-Cartesian system is enough for matrices.
    ExpectElements(a * MakeMatrix(kIdentity, 1), kA);

    T3DMatrix b = MakeMatrix(kA);
    b *= MakeMatrix(kAInverse);
    ExpectElements(b, kIdentity);
    EXPECT_EQ(b.IsDefined(), 1);
    T3DMatrix undefined(0);
    // A default-constructed matrix is undefined, so the product zeroes b and clears its flag.
    b *= undefined;
    EXPECT_EQ(b.IsDefined(), 0);
    ExpectElements(b, kZero);
}

TEST(T3DMatrixTest, TimesVectors) {
    // x and y exchanged.
    const double swap[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    const T3DMatrix m = MakeMatrix(swap);
    const TFreeVector v = m * TFreeVector(1.0, 2.0, 3.0, 0);
    EXPECT_EQ(v.IsDefined(), 1);
    EXPECT_EQ(v.GetComponent(0), 2.0);
    EXPECT_EQ(v.GetComponent(1), 1.0);
    EXPECT_EQ(v.GetComponent(2), 3.0);
    // Row by row: 1-2+6 = 5, 0-1+8 = 7, 5-6+0 = -1.
    const TPositionVector p = MakeMatrix(kA) * TPositionVector(1.0, -1.0, 2.0, 0);
    EXPECT_EQ(p.GetComponent(0), 5.0);
    EXPECT_EQ(p.GetComponent(1), 7.0);
    EXPECT_EQ(p.GetComponent(2), -1.0);

    // Even the pair 1 with 1 is refused here, unlike matrix products. Of the pairs tried, only
    // system 0 on both sides gives a defined vector. A refused result keeps the vector's id and
    // has zero components.
    struct {
        int matrixId, vectorId;
    } const refused[] = {{0, 3}, {1, 1}, {2, 0}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.matrixId) + " x " + std::to_string(c.vectorId));
        const TFreeVector r = MakeMatrix(swap, c.matrixId) * TFreeVector(1.0, 2.0, 3.0, c.vectorId);
        EXPECT_EQ(r.IsDefined(), 0);
        EXPECT_EQ(r.GetCoordSysId(), c.vectorId);
        EXPECT_EQ(r.GetComponent(0), 0.0);
    }
    EXPECT_EQ((MakeMatrix(swap, 1) * TPositionVector(1.0, 2.0, 3.0, 0)).IsDefined(), 0);
    EXPECT_EQ((T3DMatrix(0) * TFreeVector(1.0, 2.0, 3.0, 0)).IsDefined(), 0);
}

TEST(T3DMatrixTest, ScalingTransposeAndDiagonal) {
    T3DMatrix undefined = MakeMatrix(kA);
    undefined.SetDefined(0);
    // The elements are still scaled (6*2 = 12 at row 2, column 1), but the result stays undefined.
    const T3DMatrix byReal = undefined * 2.0;
    EXPECT_EQ(byReal.IsDefined(), 0);
    EXPECT_EQ(byReal.GetRawElement(2, 1), 12.0);

    const T3DMatrix byDouble = MakeMatrix(kA) * TDouble(-1.0);
    EXPECT_EQ(byDouble.IsDefined(), 1);
    EXPECT_EQ(byDouble.GetRawElement(0, 2), -3.0);
    // Scaling by a default TDouble gives an undefined zero matrix.
    const T3DMatrix refused = MakeMatrix(kA) * TDouble();
    EXPECT_EQ(refused.IsDefined(), 0);
    ExpectElements(refused, kZero);

    const double transposed[3][3] = {{1, 0, 5}, {2, 1, 6}, {3, 4, 0}};
    ExpectElements(MakeMatrix(kA).Transpose(), transposed);
    EXPECT_EQ(undefined.Transpose().IsDefined(), 0);

    T3DMatrix d = MakeMatrix(kA, 2);
    d.SetDefined(0);
    // SetDiagonal succeeds on an undefined matrix, writes zeros off the diagonal and sets the
    // flag.
    EXPECT_TRUE(d.SetDiagonal(1.0));
    EXPECT_EQ(d.IsDefined(), 1);
    ExpectElements(d, kIdentity);
}

} // namespace
} // namespace kelvo
