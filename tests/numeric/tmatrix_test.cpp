/*
 * Tests the dense matrix type: shape and element access, assignment, element-wise arithmetic and
 * products, transposition, linear solves, inversion, the symmetric eigensystem, the singular value
 * decomposition, and LU factorisation with its solver. Helpers build matrices and vectors from
 * nested lists, read elements back in row-major order, and compare with a tolerance wherever
 * rounding is expected. Expected values are derived by hand or built from exact factors. A failure
 * is observed in three ways: the defined flag of the result, a zeroed or emptied result, and a
 * failure text. The matrix accumulates that text across solves, and InvertInPlace clears it when
 * it succeeds.
 */
#include <gtest/gtest.h>

#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using Rows = std::initializer_list<std::initializer_list<double>>;
using Values = std::vector<double>;

// Out-of-range GetElement and ElementRef yield this value, so the access tests compare against it.
const double kInfinity = std::numeric_limits<double>::infinity();

TMatrix MakeMatrix(Rows rows) {
    // The first row sets the column count, so the list needs at least one row, and later rows are
    // expected to have the same length.
    const int cols = static_cast<int>(rows.begin()->size());
    TMatrix m(static_cast<int>(rows.size()), cols);
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double value : row) {
            m.ElementRef(i, j++) = value;
        }
        ++i;
    }
    return m;
}

// Builds the vector the same way as the matrix: the sized constructor first, then one ElementRef
// write per value.
TColumnVector MakeVector(std::initializer_list<double> values) {
    TColumnVector v(static_cast<int>(values.size()));
    int i = 0;
    for (double value : values) {
        v.ElementRef(i++) = value;
    }
    return v;
}

// Row-major elements.
Values Elements(const TMatrix& m) {
    Values out;
    for (int i = 0; i < m.GetRows(); ++i) {
        for (int j = 0; j < m.GetCols(); ++j) {
            out.push_back(m.GetElement(i, j));
        }
    }
    return out;
}

Values Elements(const TColumnVector& v) {
    Values out;
    for (int i = 0; i < v.GetSize(); ++i) {
        out.push_back(v.GetElement(i));
    }
    return out;
}

// Sizes are compared with ASSERT first, so a length mismatch stops the helper before it indexes
// past the shorter vector, and each element failure names its index.
void ExpectNear(const Values& actual, const Values& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

// [[1, 1], [1, 1 + delta]]: its reciprocal condition number in the 1-norm is
// delta / (2 + delta)^2, about delta / 4.
TMatrix NearlySingular(double delta) {
    // For delta = 2^-30 the reciprocal condition is about 2^-32, far above the 2^-51 bound that
    // the solve tests probe.
    return MakeMatrix({{1.0, 1.0}, {1.0, 1.0 + delta}});
}

// ---------------------------------------------------------------------------------------------
// Shape, elements, assignment

TEST(Matrix, ConstructionRejectsNonPositiveDimensions) {
    const TMatrix valid(2, 3);
    EXPECT_EQ(valid.GetRows(), 2);
    EXPECT_EQ(valid.GetCols(), 3);
    // A valid shape starts as all zeros with flag 1 and an empty failure text.
    EXPECT_EQ(Elements(valid), Values(6, 0.0));
    EXPECT_EQ(valid.IsDefined(), 1);
    EXPECT_EQ(valid.GetFailureText(), "");

    // Each dimension at or below zero turns the matrix into 1 x 1 with a zero element, flag 0 and
    // the text "Invalid dimension".
    for (const auto& [rows, cols] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 2}}) {
        const TMatrix invalid(rows, cols);
        EXPECT_EQ(invalid.GetRows(), 1) << rows << " x " << cols;
        EXPECT_EQ(invalid.GetCols(), 1);
        EXPECT_EQ(invalid.GetElement(0, 0), 0.0);
        EXPECT_EQ(invalid.IsDefined(), 0);
        EXPECT_EQ(invalid.GetFailureText(), "Invalid dimension");
    }

    // The default constructor gives a 0 x 0 undefined matrix, which the constructor with explicit
    // sizes never produces.
    const TMatrix empty;
    EXPECT_EQ(empty.GetRows(), 0);
    EXPECT_EQ(empty.GetCols(), 0);
    EXPECT_EQ(empty.IsDefined(), 0);
}

TEST(Matrix, ResizeDiscardsElementsAndKeepsTheFlag) {
    TMatrix m = MakeMatrix({{1.0, 2.0}, {3.0, 4.0}});
    m.Resize(3, 1);
    EXPECT_EQ(Elements(m), Values({0.0, 0.0, 0.0}));
    EXPECT_EQ(m.IsDefined(), 1);
    // Resize accepts 0 x 0 and keeps the flag and the empty text, but a negative dimension falls
    // back to 1 x 1 with flag 0 and "Invalid dimension".
    m.Resize(0, 0);
    EXPECT_EQ(m.GetRows(), 0);
    EXPECT_EQ(m.IsDefined(), 1);
    EXPECT_EQ(m.GetFailureText(), "");

    m.Resize(2, -1);
    EXPECT_EQ(m.GetRows(), 1);
    EXPECT_EQ(m.GetCols(), 1);
    EXPECT_EQ(m.IsDefined(), 0);
    EXPECT_EQ(m.GetFailureText(), "Invalid dimension");
}

TEST(Matrix, ElementsAreRowMajorAndOutOfRangeAccessIsHarmless) {
    TMatrix m = MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}});
    // Element (1, 2) sits at index 1 * 3 + 2 = 5 of the raw data, which confirms row-major
    // storage.
    EXPECT_EQ(m.GetData()[1 * 3 + 2], 6.0);

    // Indices past either end or negative in either position read infinity. A write through
    // ElementRef does not stick: reading it again still gives infinity, and the nine elements stay
    // as they were.
    for (const auto& [row, col] :
         {std::pair{3, 0}, std::pair{0, 3}, std::pair{-1, 0}, std::pair{0, -1}}) {
        EXPECT_EQ(m.GetElement(row, col), kInfinity) << row << ", " << col;
        m.ElementRef(row, col) = 42.0;
        EXPECT_EQ(m.ElementRef(row, col), kInfinity);
    }
    EXPECT_EQ(Elements(m), Values({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
}

TEST(Matrix, AssignmentNeverTakesOverTheSourceDimensions) {
    // A source with a failure text, to see that the text travels with the elements.
    TMatrix source = MakeMatrix({{1.0, 2.0}, {2.0, 4.0}});
    // A singular system is the way to give the source a failure text; the solution itself is
    // discarded.
    source.Solve(MakeVector({1.0, 1.0}));
    const std::string sourceText = source.GetFailureText();
    ASSERT_FALSE(sourceText.empty());

    TMatrix fits(2, 2);
    // With equal shapes the elements, the flag and the failure text are all copied.
    fits = source;
    EXPECT_EQ(Elements(fits), Values({1.0, 2.0, 2.0, 4.0}));
    EXPECT_EQ(fits.IsDefined(), 1);
    EXPECT_EQ(fits.GetFailureText(), sourceText);

    TMatrix empty;
    // A 0 x 0 target stays empty and undefined; it does not grow to the source's 2 x 2.
    empty = source;
    EXPECT_EQ(empty.GetRows(), 0);
    EXPECT_EQ(empty.GetCols(), 0);
    EXPECT_EQ(empty.IsDefined(), 0);

    TMatrix other(3, 2);
    other.Resize(-1, 0); // leaves a 1 x 1 matrix with its own text
    // The target keeps its own text and does not gain the source's, and because the shapes differ
    // it ends up 0 x 0.
    other = source;
    EXPECT_EQ(other.GetRows(), 0);
    EXPECT_EQ(other.GetCols(), 0);
    EXPECT_EQ(other.GetFailureText(), "Invalid dimension");

    const TMatrix& alias = source;
    // Self-assignment through a const reference leaves the elements and the flag intact.
    source = alias;
    EXPECT_EQ(Elements(source), Values({1.0, 2.0, 2.0, 4.0}));
    EXPECT_EQ(source.IsDefined(), 1);
}

// ---------------------------------------------------------------------------------------------
// Element-wise arithmetic and products

TEST(Matrix, SumAndDifferenceNeedDefinedOperandsOfOneShape) {
    const TMatrix a = MakeMatrix({{1.0, 2.0}, {3.0, 4.0}});
    const TMatrix b = MakeMatrix({{0.5, -1.0}, {2.0, 8.0}});
    // 1 + 0.5 = 1.5, 2 - 1 = 1, 3 + 2 = 5 and 4 + 8 = 12. The difference follows the same pattern.
    EXPECT_EQ(Elements(a + b), Values({1.5, 1.0, 5.0, 12.0}));
    EXPECT_EQ(Elements(a - b), Values({0.5, 3.0, 1.0, -4.0}));
    EXPECT_EQ((a - b).IsDefined(), 1);

    TMatrix c = a;
    c += b;
    EXPECT_EQ(Elements(c), Values({1.5, 1.0, 5.0, 12.0}));
    c -= b;
    EXPECT_EQ(Elements(c), Elements(a));

    TMatrix undefined = b;
    undefined.SetDefined(0);
    const TMatrix otherShape(2, 1);
    for (const TMatrix* other : std::initializer_list<const TMatrix*>{&undefined, &otherShape}) {
        // Either an undefined operand or a shape mismatch gives a result in this matrix's 2 x 2
        // shape, filled with zeros and flagged 0, rather than an emptied matrix.
        for (const TMatrix& result : {a + *other, a - *other}) {
            EXPECT_EQ(result.GetRows(), 2);
            EXPECT_EQ(result.GetCols(), 2);
            EXPECT_EQ(Elements(result), Values(4, 0.0));
            EXPECT_EQ(result.IsDefined(), 0);
        }
    }
}

TEST(Matrix, ScalingByADoubleAndByAReal) {
    const TMatrix a = MakeMatrix({{1.0, -2.0}, {0.5, 4.0}});
    EXPECT_EQ(Elements(a * TDouble(2.0)), Values({2.0, -4.0, 1.0, 8.0}));
    EXPECT_EQ((a * TDouble(2.0)).IsDefined(), 1);
    // A default TDouble factor zeroes every element and clears the flag.
    EXPECT_EQ(Elements(a * TDouble()), Values(4, 0.0));
    EXPECT_EQ((a * TDouble()).IsDefined(), 0);

    // The real factor is always applied; the result keeps this matrix's flag.
    TMatrix undefined = a;
    undefined.SetDefined(0);
    EXPECT_EQ(Elements(undefined * -1.0), Values({-1.0, 2.0, -0.5, -4.0}));
    EXPECT_EQ((undefined * -1.0).IsDefined(), 0);
}

TEST(Matrix, ProductNeedsMatchingInnerDimension) {
    const TMatrix a = MakeMatrix({{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}});
    const TMatrix b = MakeMatrix({{1.0, 0.0, -1.0, 2.0}, {0.0, 1.0, 1.0, 0.5}});

    // A 3 x 2 matrix times a 2 x 4 matrix. Row 2 of the product, for example, is (5 * 1 + 6 * 0, 5
    // * 0 + 6 * 1, -5 + 6, 10 + 3) = (5, 6, 1, 13).
    const TMatrix ab = a * b;
    ASSERT_EQ(ab.GetRows(), 3);
    ASSERT_EQ(ab.GetCols(), 4);
    EXPECT_EQ(Elements(ab), Values({1.0, 2.0, 1.0, 3.0, 3.0, 4.0, 1.0, 8.0, 5.0, 6.0, 1.0, 13.0}));
    EXPECT_EQ(ab.IsDefined(), 1);

    // The inner dimensions 2 and 3 differ, yet the result keeps the left operand's 3 x 2 shape,
    // filled with zeros and flagged 0.
    const TMatrix mismatched = a * a;
    EXPECT_EQ(mismatched.GetRows(), 3);
    EXPECT_EQ(mismatched.GetCols(), 2);
    EXPECT_EQ(Elements(mismatched), Values(6, 0.0));
    EXPECT_EQ(mismatched.IsDefined(), 0);

    TMatrix square = MakeMatrix({{1.0, 2.0}, {3.0, 4.0}});
    // Multiplying by the exchange matrix swaps the columns, so the row (1, 2) becomes (2, 1).
    square *= MakeMatrix({{0.0, 1.0}, {1.0, 0.0}});
    EXPECT_EQ(Elements(square), Values({2.0, 1.0, 4.0, 3.0}));
    EXPECT_EQ(square.IsDefined(), 1);

    // The product has other dimensions than this matrix, so the assignment empties it.
    TMatrix shrinks = a;
    shrinks *= b;
    EXPECT_EQ(shrinks.GetRows(), 0);
    EXPECT_EQ(shrinks.GetCols(), 0);
    EXPECT_EQ(shrinks.IsDefined(), 0);
}

TEST(Matrix, ProductWithAColumnVector) {
    const TMatrix a = MakeMatrix({{1.0, 2.0, 3.0}, {-1.0, 0.0, 4.0}});
    const TColumnVector x = MakeVector({2.0, -1.0, 0.5});
    // Row 0 is 1 * 2 + 2 * (-1) + 3 * 0.5 = 1.5, and row 1 is -2 + 0 + 4 * 0.5 = 0.
    const TColumnVector y = a * x;
    EXPECT_EQ(Elements(y), Values({1.5, 0.0}));
    EXPECT_EQ(y.IsDefined(), 1);

    TColumnVector undefined = x;
    undefined.SetDefined(0);
    // A vector of the wrong length and an undefined vector both give zeros of the matrix's row
    // count with flag 0.
    for (const TColumnVector& other : {MakeVector({1.0, 1.0}), undefined}) {
        const TColumnVector result = a * other;
        EXPECT_EQ(Elements(result), Values({0.0, 0.0}));
        EXPECT_EQ(result.IsDefined(), 0);
    }
}

TEST(Matrix, TransposeAndSetDiagonal) {
    TMatrix a = MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}});
    a.SetDefined(0);
    // Transposition moves the elements even for an undefined source, and the result keeps flag 0.
    const TMatrix t = a.Transpose();
    ASSERT_EQ(t.GetRows(), 3);
    ASSERT_EQ(t.GetCols(), 2);
    EXPECT_EQ(Elements(t), Values({1.0, 4.0, 2.0, 5.0, 3.0, 6.0}));
    EXPECT_EQ(t.IsDefined(), 0);

    // SetDiagonal returns false for a non-square matrix and leaves it unchanged. On a square
    // matrix it writes the value on the diagonal and zeros everywhere else.
    EXPECT_FALSE(a.SetDiagonal(1.0));
    EXPECT_EQ(Elements(a), Values({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));

    TMatrix square = MakeMatrix({{1.0, 2.0}, {3.0, 4.0}});
    EXPECT_TRUE(square.SetDiagonal(7.0));
    EXPECT_EQ(Elements(square), Values({7.0, 0.0, 0.0, 7.0}));
}

// ---------------------------------------------------------------------------------------------
// Solve, InvertInPlace and Inverse

// A 4 x 4 system with the integer solution (1, 2, 3, 4): b = A (1, 2, 3, 4) by hand. Its
// condition number in the 1-norm is about 160, so 1e-12 leaves a wide margin over the
// expected rounding error (about 160 * 2.2e-16 relative).
TEST(MatrixSolve, SolvesARegularSystem) {
    TMatrix a = MakeMatrix(
        {{2.0, 1.0, 1.0, 0.0}, {4.0, 3.0, 3.0, 1.0}, {8.0, 7.0, 9.0, 5.0}, {6.0, 7.0, 9.0, 8.0}});
    // b is A times (1, 2, 3, 4); row 0, for example, is 2 * 1 + 1 * 2 + 1 * 3 + 0 * 4 = 7. The
    // same holds for 23, 69 and 79.
    const TColumnVector x = a.Solve(MakeVector({7.0, 23.0, 69.0, 79.0}));
    ExpectNear(Elements(x), {1.0, 2.0, 3.0, 4.0}, 1e-12);
    EXPECT_EQ(x.IsDefined(), 1);
    EXPECT_EQ(a.GetFailureText(), "");

    // Definedness is not a condition of solving.
    a.SetDefined(0);
    EXPECT_EQ(a.Solve(MakeVector({7.0, 23.0, 69.0, 79.0})).IsDefined(), 1);
}

// Several right-hand sides at once: the columns of (1, 2, 3, 4) and (-1, 0, 2, 5) by hand, and
// the failures of Solve for a singular matrix and a mismatched B.
TEST(MatrixSolve, SolvesSeveralColumnsFromOneFactorisation) {
    TMatrix a = MakeMatrix(
        {{2.0, 1.0, 1.0, 0.0}, {4.0, 3.0, 3.0, 1.0}, {8.0, 7.0, 9.0, 5.0}, {6.0, 7.0, 9.0, 8.0}});
    const TMatrix x =
        a.SolveColumns(MakeMatrix({{7.0, 0.0}, {23.0, 7.0}, {69.0, 35.0}, {79.0, 52.0}}));
    ASSERT_EQ(x.GetRows(), 4);
    ASSERT_EQ(x.GetCols(), 2);
    const double expected[4][2] = {{1.0, -1.0}, {2.0, 0.0}, {3.0, 2.0}, {4.0, 5.0}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(x.GetElement(i, j), expected[i][j], 1e-12) << i << " " << j;
        }
    }
    EXPECT_EQ(x.IsDefined(), 1);
    TMatrix singular = MakeMatrix({{1.0, 2.0}, {2.0, 4.0}});
    // SolveColumns leaves the same singular text that Solve does.
    EXPECT_EQ(singular.SolveColumns(MakeMatrix({{1.0}, {2.0}})).IsDefined(), 0);
    EXPECT_EQ(singular.GetFailureText(),
              "Matrix is singular; the linear system has no unique solution.\n");
    // A B with 3 rows for a 4 x 4 matrix gives an undefined result.
    EXPECT_EQ(a.SolveColumns(TMatrix(3, 1)).IsDefined(), 0);
}

// Near the singularity bound of a 2 x 2 matrix, 2 * epsilon = 2^-51. With b = (2, 2 + delta)
// the solution is (1, 1); the error bound condition * epsilon is about 4 / delta * 2^-52.
TEST(MatrixSolve, NearlySingularSystemsOnTheSolvableSide) {
    struct Case {
        double delta;
        double tolerance;
    };
    // The first case is far from the bound, and its error bound 4 * 2^30 * 2^-52 = 2^-20 lies
    // under 1e-6. The second is just inside the bound, where 4 / (5 * 2^-51) * 2^-52 = 0.4
    // explains the loose 0.5.
    for (const Case& c : {Case{std::ldexp(1.0, -30), 1e-6},         // rcond about 2^-32
                          Case{5.0 * std::ldexp(1.0, -51), 0.5}}) { // rcond 1.25 times the bound
        TMatrix a = NearlySingular(c.delta);
        const TColumnVector x = a.Solve(MakeVector({2.0, 2.0 + c.delta}));
        EXPECT_EQ(x.IsDefined(), 1) << "delta " << c.delta;
        ExpectNear(Elements(x), {1.0, 1.0}, c.tolerance);
        EXPECT_EQ(a.GetFailureText(), "");
    }
}

TEST(MatrixSolve, ReportsSystemsWithoutAUniqueSolution) {
    const std::string singular = "Matrix is singular; the linear system has no unique solution.\n";
    const std::string notSquare =
        "Matrix is not square; the linear system has no unique solution.\n";
    struct Case {
        const char* name;
        TMatrix a;
        TColumnVector b;
        std::string text;
    };
    // Each case breaks one condition. The loop expects an undefined zero vector and exactly the
    // listed text, a single line, since the text starts empty in each copy.
    const Case cases[] = {
        {"exact zero pivot", MakeMatrix({{1.0, 2.0}, {2.0, 4.0}}), MakeVector({1.0, 2.0}),
         singular},
        // Singular in exact arithmetic; elimination leaves a pivot of about 1e-16, not zero.
        {"rounding-size pivot", MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}}),
         MakeVector({1.0, 2.0, 3.0}), singular},
        // rcond 0.75 times the bound 2^-51.
        {"just past the bound", NearlySingular(3.0 * std::ldexp(1.0, -51)), MakeVector({2.0, 2.0}),
         singular},
        {"zero matrix", TMatrix(3, 3), MakeVector({1.0, 2.0, 3.0}), singular},
        {"2 x 3", TMatrix(2, 3), MakeVector({1.0, 2.0}), notSquare},
        {"3 x 2", TMatrix(3, 2), MakeVector({1.0, 2.0, 3.0}), notSquare},
        {"short right-hand side", MakeMatrix({{1.0, 0.0}, {0.0, 1.0}}), MakeVector({1.0}),
         "Right-hand side does not match the matrix; the linear system cannot be solved.\n"},
        {"empty", TMatrix(), TColumnVector(),
         "Matrix is empty; there is no linear system to solve.\n"},
        {"not finite", MakeMatrix({{1.0, 0.0}, {0.0, std::nan("")}}), MakeVector({1.0, 1.0}),
         "Matrix has a non-finite element; the linear system cannot be solved.\n"},
    };
    for (const Case& c : cases) {
        TMatrix a = c.a;
        const TColumnVector x = a.Solve(c.b);
        EXPECT_EQ(x.IsDefined(), 0) << c.name;
        // The zero solution has the matrix's row count, so it is empty for the empty case and
        // three zeros for the 3 x 2 case.
        EXPECT_EQ(Elements(x), Values(static_cast<std::size_t>(a.GetRows()), 0.0)) << c.name;
        EXPECT_EQ(a.GetFailureText(), c.text) << c.name;
    }
}

TEST(MatrixSolve, FailureTextsAccumulate) {
    TMatrix a = MakeMatrix({{1.0, 2.0}, {2.0, 4.0}});
    // Each failed solve appends its own line, and a failure in between does not clear the earlier
    // text.
    a.Solve(MakeVector({1.0, 2.0}));
    a.Solve(MakeVector({1.0}));
    EXPECT_EQ(a.GetFailureText(),
              "Matrix is singular; the linear system has no unique solution.\n"
              "Right-hand side does not match the matrix; the linear system cannot be solved.\n");
}

// The second-difference matrix has the inverse (1/4) [[3, 2, 1], [2, 4, 2], [1, 2, 3]]; its
// condition number is 8, so 1e-15 covers the rounding of an LU inverse.
TEST(MatrixInverse, InvertsARegularMatrixAndClearsTheText) {
    TMatrix a = MakeMatrix({{2.0, -1.0, 0.0}, {-1.0, 2.0, -1.0}, {0.0, -1.0, 2.0}});
    // A one-element right-hand side does not match the 3 x 3 matrix, so Solve fails and leaves its
    // text behind.
    a.Solve(TColumnVector(1)); // leaves a failure text behind
    ASSERT_FALSE(a.GetFailureText().empty());
    const Values expected = {0.75, 0.5, 0.25, 0.5, 1.0, 0.5, 0.25, 0.5, 0.75};

    // Inverse returns a new matrix and leaves this one untouched, as the unchanged 2.0 at (0, 0)
    // shows.
    const TMatrix inverse = a.Inverse();
    ExpectNear(Elements(inverse), expected, 1e-15);
    EXPECT_EQ(inverse.IsDefined(), 1);
    EXPECT_EQ(a.GetElement(0, 0), 2.0);

    EXPECT_TRUE(a.InvertInPlace());
    ExpectNear(Elements(a), expected, 1e-15);
    EXPECT_EQ(a.IsDefined(), 1);
    // The successful in-place inversion also clears the text left earlier by the failed solve.
    EXPECT_EQ(a.GetFailureText(), "");
}

TEST(MatrixInverse, RefusesWhatCannotBeInverted) {
    // Undefined or not square: false, nothing changed, no text.
    TMatrix wide = MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}});
    TMatrix undefined = MakeMatrix({{1.0, 0.0}, {0.0, 1.0}});
    undefined.SetDefined(0);
    for (TMatrix* m : {&wide, &undefined}) {
        const Values before = Elements(*m);
        EXPECT_FALSE(m->InvertInPlace());
        EXPECT_EQ(Elements(*m), before);
        EXPECT_EQ(m->GetFailureText(), "");
    }

    TMatrix singular = MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}});
    // A singular matrix keeps its elements and flag 1; only the returned false and the text report
    // the failure.
    EXPECT_FALSE(singular.InvertInPlace());
    EXPECT_EQ(Elements(singular), Values({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
    EXPECT_EQ(singular.IsDefined(), 1);
    EXPECT_EQ(singular.GetFailureText(), "Matrix is singular; it has no inverse.\n");

    const TMatrix nearlySingular = NearlySingular(3.0 * std::ldexp(1.0, -51));
    // Past the bound, Inverse returns an unchanged copy flagged 0 that carries the text, while its
    // const source gets no text.
    const TMatrix copy = nearlySingular.Inverse();
    EXPECT_EQ(copy.IsDefined(), 0);
    EXPECT_EQ(Elements(copy), Elements(nearlySingular));
    EXPECT_EQ(copy.GetFailureText(), "Matrix is singular; it has no inverse.\n");
    EXPECT_EQ(nearlySingular.GetFailureText(), "");

    TMatrix empty;
    // The flag is set to 1 so that emptiness, not undefinedness, is what stops the inversion, and
    // only this case produces a text.
    empty.SetDefined(1);
    EXPECT_FALSE(empty.InvertInPlace());
    EXPECT_EQ(empty.GetFailureText(), "Matrix is empty; there is nothing to invert.\n");
}

// ---------------------------------------------------------------------------------------------
// SymmetricEigen

// [[2, 1, 0], [1, 2, 0], [0, 0, 5]] by hand: the x-y block has the eigenvalues 2 - 1 and
// 2 + 1 with the eigenvectors (1, -1) / sqrt 2 and (1, 1) / sqrt 2; z is its own axis with 5.
// The upper triangle holds other numbers: only the lower one is read.
TEST(MatrixEigen, HandDerivedEigensystemFromTheLowerTriangle) {
    const TMatrix a = MakeMatrix({{2.0, 7.0, -3.0}, {1.0, 2.0, 9.0}, {0.0, 0.0, 5.0}});
    TColumnVector values;
    TMatrix vectors;
    // The eigenvalues are expected in ascending order (1, 3, 5), with the eigenvector for value k
    // in column k of vectors.
    ASSERT_TRUE(a.SymmetricEigen(values, vectors));
    EXPECT_EQ(values.IsDefined(), 1);
    EXPECT_EQ(vectors.IsDefined(), 1);
    ExpectNear(Elements(values), {1.0, 3.0, 5.0}, 1e-15);
    const double h = std::sqrt(0.5);
    const double expected[3][3] = {{h, -h, 0.0}, {h, h, 0.0}, {0.0, 0.0, 1.0}};
    for (int k = 0; k < 3; ++k) {
        // Each column is the expected unit vector up to its sign.
        double dot = 0.0;
        for (int i = 0; i < 3; ++i) {
            dot += vectors.GetElement(i, k) * expected[k][i];
        }
        // A negative dot product means the solver returned the negated vector, and flipping it
        // makes the element check independent of sign.
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(sign * vectors.GetElement(i, k), expected[k][i], 1e-15) << k << i;
        }
    }
}

TEST(MatrixEigen, RefusesWhatHasNoSymmetricEigensystem) {
    TMatrix undefined = MakeMatrix({{1.0, 0.0}, {0.0, 1.0}});
    undefined.SetDefined(0);
    TMatrix notFinite = MakeMatrix({{1.0, 0.0}, {std::nan(""), 1.0}});
    TMatrix empty;
    empty.SetDefined(1);
    TMatrix wide = MakeMatrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}});
    // Undefined, non-finite, empty and non-square inputs all return false, and the placeholder 8
    // and 9 outputs stay untouched.
    for (const TMatrix* m : {&undefined, &notFinite, &empty, &wide}) {
        TColumnVector values = MakeVector({8.0});
        TMatrix vectors = MakeMatrix({{9.0}});
        EXPECT_FALSE(m->SymmetricEigen(values, vectors));
        EXPECT_EQ(Elements(values), Values({8.0}));
        EXPECT_EQ(Elements(vectors), Values({9.0}));
    }
}

// SingularValueDecomposition
//
// Each matrix is made here from known factors: exact Pythagorean rotations (3/5, 4/5 and
// 5/13, 12/13) and chosen singular values, so U diag(s) V^T is the reference. A backward-stable
// decomposition reproduces the singular values and the matrix within a few epsilon times the
// largest singular value: 1e-14 of it is the tolerance.

// The product a b of two small row-major matrices.
std::vector<Values> Product(const std::vector<Values>& a, const std::vector<Values>& b) {
    // A plain triple loop: c[i][j] sums a[i][k] * b[k][j] over k, where b's row count is the inner
    // dimension.
    std::vector<Values> c(a.size(), Values(b[0].size(), 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b[0].size(); ++j) {
            for (std::size_t k = 0; k < b.size(); ++k) {
                c[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return c;
}

std::vector<Values> Transposed(const std::vector<Values>& a) {
    std::vector<Values> t(a[0].size(), Values(a.size(), 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < a[0].size(); ++j) {
            t[j][i] = a[i][j];
        }
    }
    return t;
}

// Converts a TMatrix into nested rows so that reference products can be formed with the helpers
// above; FromRows does the reverse.
std::vector<Values> RowsOf(const TMatrix& m) {
    std::vector<Values> rows(static_cast<std::size_t>(m.GetRows()));
    for (int i = 0; i < m.GetRows(); ++i) {
        for (int j = 0; j < m.GetCols(); ++j) {
            rows[static_cast<std::size_t>(i)].push_back(m.GetElement(i, j));
        }
    }
    return rows;
}

TMatrix FromRows(const std::vector<Values>& rows) {
    TMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[0].size(); ++j) {
            m.ElementRef(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
        }
    }
    return m;
}

TEST(MatrixSvd, ReproducesMatricesMadeFromKnownFactors) {
    const std::vector<Values> rotationZ = {{0.6, -0.8, 0.0}, {0.8, 0.6, 0.0}, {0.0, 0.0, 1.0}};
    const std::vector<Values> rotationX = {
        {1.0, 0.0, 0.0}, {0.0, 5.0 / 13.0, -12.0 / 13.0}, {0.0, 12.0 / 13.0, 5.0 / 13.0}};
    // Both factors are products of orthogonal rotations and are therefore orthogonal, so
    // leftFactor sigma rightFactor^T has the diagonal of sigma as its singular values.
    const std::vector<Values> leftFactor = Product(rotationZ, rotationX);
    const std::vector<Values> rightFactor = Product(rotationX, Transposed(rotationZ));
    const std::vector<Values> planeRotation = {{0.6, 0.8}, {-0.8, 0.6}};
    struct Case {
        const char* name;
        std::vector<Values> sigma; // rows x cols, the singular values on the diagonal
        Values expected;
    };
    // The diagonals are given unsorted, and the expected values list them in descending order,
    // which is the order the decomposition is expected to return.
    const Case cases[] = {
        {"distinct", {{0.5, 0, 0}, {0, 5.0, 0}, {0, 0, 3.0}}, {5.0, 3.0, 0.5}},
        {"rank 2: a planar cross-covariance",
         {{4.0, 0, 0}, {0, 0.0, 0}, {0, 0, 2.0}},
         {4.0, 2.0, 0.0}},
        {"a double value", {{2.0, 0, 0}, {0, 7.0, 0}, {0, 0, 2.0}}, {7.0, 2.0, 2.0}},
        {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0.0, 0.0, 0.0}},
        {"3 x 2", {{3.0, 0}, {0, 1.0}, {0, 0}}, {3.0, 1.0}},
    };
    for (const Case& c : cases) {
        const std::size_t cols = c.sigma[0].size();
        // The 3 x 2 case needs a 2 x 2 right factor, so it uses the plane rotation instead.
        const std::vector<Values>& right = cols == 3 ? rightFactor : planeRotation;
        const std::vector<Values> a = Product(Product(leftFactor, c.sigma), Transposed(right));
        TMatrix matrix = FromRows(a);
        TMatrix u;
        TMatrix v;
        TColumnVector s;
        // A successful decomposition leaves no text and fills u as 3 x 3 and v as cols x cols, all
        // three outputs flagged 1.
        ASSERT_TRUE(matrix.SingularValueDecomposition(u, s, v)) << c.name;
        EXPECT_EQ(matrix.GetFailureText(), "") << c.name;
        EXPECT_EQ(u.IsDefined() + v.IsDefined() + s.IsDefined(), 3) << c.name;
        ASSERT_EQ(u.GetRows(), 3) << c.name;
        ASSERT_EQ(u.GetCols(), 3) << c.name;
        ASSERT_EQ(v.GetRows(), static_cast<int>(cols)) << c.name;
        ASSERT_EQ(v.GetCols(), static_cast<int>(cols)) << c.name;
        // The tolerance scales with the largest singular value. The zero matrix uses 1 instead, so
        // its bound does not collapse to zero.
        const double tolerance = 1e-14 * (c.expected[0] > 0.0 ? c.expected[0] : 1.0);
        ExpectNear(Elements(s), c.expected, tolerance);

        // U and V orthogonal; U diag(s) V^T = A.
        for (const TMatrix* factor : {&u, &v}) {
            // F^T F must be the identity within 1e-14 for both U and V.
            const std::vector<Values> product =
                Product(Transposed(RowsOf(*factor)), RowsOf(*factor));
            for (std::size_t i = 0; i < product.size(); ++i) {
                for (std::size_t j = 0; j < product.size(); ++j) {
                    EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-14) << c.name;
                }
            }
        }
        // Rebuilds a 3 x cols diagonal from s, so the 3 x 2 case gets a row of zeros under its two
        // values.
        std::vector<Values> sigma(3, Values(cols, 0.0));
        for (std::size_t k = 0; k < cols && k < 3; ++k) {
            sigma[k][k] = s.GetElement(static_cast<int>(k));
        }
        ExpectNear(Elements(FromRows(Product(Product(RowsOf(u), sigma), Transposed(RowsOf(v))))),
                   Elements(FromRows(a)), tolerance);
    }
}

TEST(MatrixSvd, RefusesEmptyAndNonFiniteMatrices) {
    struct Case {
        const char* name;
        TMatrix a;
        std::string text;
    };
    const Case cases[] = {
        {"empty", TMatrix(), "Matrix is empty; it has no singular value decomposition.\n"},
        {"not finite", MakeMatrix({{1.0, kInfinity}, {0.0, 1.0}}),
         "Matrix has a non-finite element; it has no singular value decomposition.\n"},
    };
    for (const Case& c : cases) {
        TMatrix a = c.a;
        TMatrix u(2, 2);
        TMatrix v(2, 2);
        TColumnVector s = MakeVector({7.0, 7.0});
        // A refusal returns false and names its cause in the text. It also leaves s and the 2 x 2
        // zeros of u as they were.
        EXPECT_FALSE(a.SingularValueDecomposition(u, s, v)) << c.name;
        EXPECT_EQ(a.GetFailureText(), c.text) << c.name;
        EXPECT_EQ(Elements(s), (Values{7.0, 7.0})) << c.name;
        EXPECT_EQ(Elements(u), Values(4, 0.0)) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// LUDecompose and LUSolve
//
// The expected factors were derived by hand with exact fractions (Crout: P A = L U, L lower,
// U unit upper). F holds L below the diagonal, 1 / L(k, k) on it and U above it.

struct Factors {
    // The factors in the packed layout described above. lastSwap, swapRow and pivotRow are the
    // interchange record that LUSolve needs alongside f.
    TMatrix f;
    int lastSwap;
    std::vector<int> swapRow;
    std::vector<int> pivotRow;
};

Factors Decompose(const TMatrix& a) {
    int lastSwap = 99; // LUDecompose leaves it alone when it fails
    std::vector<int> swapRow;
    std::vector<int> pivotRow;
    const TMatrix f = a.LUDecompose(lastSwap, swapRow, pivotRow);
    return Factors{f, lastSwap, swapRow, pivotRow};
}

// Rows are interchanged only for a strictly larger pivot: on a tie the earlier row stays.
TEST(MatrixLU, TwoByTwoInterchangesForAStrictlyLargerPivotOnly) {
    struct Case {
        const char* name;
        TMatrix a;
        int lastSwap;
        Values f;
        TColumnVector b;
    };
    const Case cases[] = {
        {"zero pivot candidate",
         MakeMatrix({{0.0, 1.0}, {2.0, 3.0}}),
         0,
         {0.5, 1.5, 0.0, 1.0},
         MakeVector({1.0, 5.0})},
        {"tie",
         MakeMatrix({{1.0, 2.0}, {-1.0, 2.0}}),
         -1,
         {1.0, 2.0, -1.0, 0.25},
         MakeVector({3.0, 1.0})},
    };
    for (const Case& c : cases) {
        const Factors lu = Decompose(c.a);
        ASSERT_EQ(lu.lastSwap, c.lastSwap) << c.name;
        // In the first case the 0 on top loses to the 2 below, so rows 0 and 1 are interchanged at
        // step 0, giving lastSwap 0. In the tie no rows are interchanged, and lastSwap is -1.
        if (c.lastSwap == 0) {
            EXPECT_EQ(lu.swapRow[0], 0);
            EXPECT_EQ(lu.pivotRow[0], 1);
        }
        // Tie case: L(0, 0) = 1, U(0, 1) = 2, L(1, 0) = -1 and L(1, 1) = 2 - (-1)(2) = 4, which
        // packs to (1, 2, -1, 1/4).
        EXPECT_EQ(Elements(lu.f), c.f) << c.name;
        EXPECT_EQ(lu.f.IsDefined(), 1);

        TColumnVector b = c.b;
        // LUSolve also overwrites b with the solution, as the check after it shows; the first case
        // solves A (1, 1) = (0 + 1, 2 + 3) = (1, 5).
        const TColumnVector x = lu.f.LUSolve(b, lu.lastSwap, lu.swapRow, lu.pivotRow);
        EXPECT_EQ(Elements(x), Values({1.0, 1.0})) << c.name;
        EXPECT_EQ(Elements(b), Values({1.0, 1.0})) << c.name;
        EXPECT_EQ(x.IsDefined(), 1);
    }
}

// Every factor and pivot is a small dyadic number here, so the factorisation and solution are
// exact in binary floating point and compared exactly. A = [[-1, 1, 0], [3, 2, -2],
// [-4, -4, 3]]: rows 0 and 2 are interchanged, then rows 1 and 2; L = [[-4, 0, 0], [-1, 2, 0],
// [3, -1, -1/8]], U = [[1, 1, -3/4], [0, 1, -3/8], [0, 0, 1]]; b = A (1, -2, 3) = (-3, -7, 13).
TEST(MatrixLU, ThreeByThreeExactFactors) {
    const Factors lu =
        Decompose(MakeMatrix({{-1.0, 1.0, 0.0}, {3.0, 2.0, -2.0}, {-4.0, -4.0, 3.0}}));
    // Two interchanges happen, at steps 0 and 1, and lastSwap is the index of the later one.
    // swapRow[k] and pivotRow[k] are the two rows exchanged at step k.
    EXPECT_EQ(lu.lastSwap, 1);
    EXPECT_EQ(lu.swapRow[0], 0);
    EXPECT_EQ(lu.pivotRow[0], 2);
    EXPECT_EQ(lu.swapRow[1], 1);
    EXPECT_EQ(lu.pivotRow[1], 2);
    // Row 0 of F is 1 / L(0, 0) = -1/4 followed by U's 1 and -3/4. Row 2 ends with 1 / L(2, 2) = 1
    // / (-1/8) = -8.
    EXPECT_EQ(Elements(lu.f), Values({-0.25, 1.0, -0.75, -1.0, 0.5, -0.375, 3.0, -1.0, -8.0}));

    TColumnVector b = MakeVector({-3.0, -7.0, 13.0});
    b.SetDefined(0); // the flag travels unchanged
    const TColumnVector x = lu.f.LUSolve(b, lu.lastSwap, lu.swapRow, lu.pivotRow);
    EXPECT_EQ(Elements(x), Values({1.0, -2.0, 3.0}));
    EXPECT_EQ(x.IsDefined(), 0);
}

// Three interchanges (0-2, 1-3, 2-3), the last one after two columns of L have been formed.
// Hand-derived F (exact fractions): [[1/8, 7/8, 9/8, 5/8], [6, 4/7, 9/7, 17/7],
// [4, -1/2, -7/6, 1/3], [2, -3/4, -2/7, 3/2]]; solution (1, 2, 3, 4). Entries are of order 1
// to 10 and the condition number is about 160: 1e-14 is a safe bound for rounding.
TEST(MatrixLU, FourByFourAgainstHandDerivedFactors) {
    const Factors lu = Decompose(MakeMatrix(
        {{2.0, 1.0, 1.0, 0.0}, {4.0, 3.0, 3.0, 1.0}, {8.0, 7.0, 9.0, 5.0}, {6.0, 7.0, 9.0, 8.0}}));
    // The third interchange happens at step 2, so lastSwap is 2, and only the first three record
    // entries are compared.
    ASSERT_EQ(lu.lastSwap, 2);
    EXPECT_EQ(std::vector<int>(lu.swapRow.begin(), lu.swapRow.begin() + 3),
              std::vector<int>({0, 1, 2}));
    EXPECT_EQ(std::vector<int>(lu.pivotRow.begin(), lu.pivotRow.begin() + 3),
              std::vector<int>({2, 3, 3}));
    ExpectNear(Elements(lu.f),
               {1.0 / 8, 7.0 / 8, 9.0 / 8, 5.0 / 8, 6.0, 4.0 / 7, 9.0 / 7, 17.0 / 7, 4.0, -0.5,
                -7.0 / 6, 1.0 / 3, 2.0, -0.75, -2.0 / 7, 1.5},
               1e-14);

    TColumnVector b = MakeVector({7.0, 23.0, 69.0, 79.0});
    const TColumnVector x = lu.f.LUSolve(b, lu.lastSwap, lu.swapRow, lu.pivotRow);
    ExpectNear(Elements(x), {1.0, 2.0, 3.0, 4.0}, 1e-14);
}

TEST(MatrixLU, ZeroPivotOrNonSquareGivesAnEmptyUndefinedMatrix) {
    const TMatrix cases[] = {
        MakeMatrix({{0.0, 1.0, 2.0}, {0.0, 3.0, 4.0}, {0.0, 5.0, 6.0}}), // zero first column
        MakeMatrix({{1.0, 2.0}, {2.0, 4.0}}), // zero pivot after an interchange
        TMatrix(2, 3),
    };
    // Each case gives a 0 x 0 undefined factor, and lastSwap still holding 99 shows that a failure
    // leaves the record unset.
    for (const TMatrix& a : cases) {
        const Factors lu = Decompose(a);
        EXPECT_EQ(lu.f.GetRows(), 0);
        EXPECT_EQ(lu.f.GetCols(), 0);
        EXPECT_EQ(lu.f.IsDefined(), 0);
        EXPECT_EQ(lu.lastSwap, 99);
    }
    // The factoriser reports through the returned matrix only: assigning it to a matrix of
    // the system's size empties that one.
    const TMatrix a = MakeMatrix({{1.0, 2.0}, {2.0, 4.0}});
    TMatrix f(2, 2);
    int lastSwap = 0;
    std::vector<int> swapRow, pivotRow;
    f = a.LUDecompose(lastSwap, swapRow, pivotRow);
    EXPECT_EQ(f.IsDefined(), 0);
}

TEST(MatrixLU, SolveRefusesMismatchedInput) {
    const Factors lu = Decompose(MakeMatrix({{0.0, 1.0}, {2.0, 3.0}}));
    struct Case {
        const char* name;
        TColumnVector b;
        int lastSwap;
        std::vector<int> swapRow;
    };
    // Each case breaks one input: b too short, lastSwap 2 for a 2 x 2 system, or a swap row of 2
    // outside rows 0 and 1. In each, b stays unchanged and the result is flagged 0.
    const Case cases[] = {
        {"short b", MakeVector({1.0}), 0, {0, 0}},
        {"too many swaps", MakeVector({1.0, 5.0}), 2, {0, 0}},
        {"row outside", MakeVector({1.0, 5.0}), 0, {2, 0}},
    };
    for (const Case& c : cases) {
        TColumnVector b = c.b;
        const TColumnVector x = lu.f.LUSolve(b, c.lastSwap, c.swapRow, lu.pivotRow);
        EXPECT_EQ(Elements(b), Elements(c.b)) << c.name;
        EXPECT_EQ(x.IsDefined(), 0) << c.name;
    }
}

} // namespace
} // namespace kelvo
