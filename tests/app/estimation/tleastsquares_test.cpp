// The least-squares system with its diagonal weights, and the solver's normal equations
// compared with the dense products A^T P A and A^T P w.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "estimation/tleastsquaresresult.h"
#include "estimation/tleastsquaressolver.h"
#include "estimation/tleastsquaressystem.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {
namespace {

TEST(LeastSquaresSystem, AddsInsideAndRefusesOutsideTheStoredElements) {
    TLeastSquaresSystem system;
    system.SetUp(2, 3, 3, 0);
    EXPECT_EQ(system.GetA().GetRows(), 3);
    EXPECT_EQ(system.GetA().GetCols(), 2);
    EXPECT_EQ(system.GetP().GetSize(), 3);
    EXPECT_EQ(system.GetW().GetSize(), 3);
    EXPECT_EQ(system.GetB().GetRows(), 0);

    struct TCase {
        const char* what;
        bool stored;
        bool (TLeastSquaresSystem::*add)(int, int, double);
        int row, col;
    };
    const TCase cases[] = {
        {"A inside", true, &TLeastSquaresSystem::AddToA, 2, 1},
        {"A row past the end", false, &TLeastSquaresSystem::AddToA, 3, 0},
        {"A negative column", false, &TLeastSquaresSystem::AddToA, 0, -1},
        {"P diagonal", true, &TLeastSquaresSystem::AddToP, 1, 1},
        {"P off the diagonal", false, &TLeastSquaresSystem::AddToP, 0, 1},
        {"P past the end", false, &TLeastSquaresSystem::AddToP, 3, 3},
        {"B, never allocated", false, &TLeastSquaresSystem::AddToB, 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ((system.*c.add)(c.row, c.col, 1.5), c.stored) << c.what;
    }
    EXPECT_TRUE(system.AddToW(2, 0.25));
    EXPECT_TRUE(system.AddToW(2, 0.5));
    EXPECT_FALSE(system.AddToW(3, 1.0));
    EXPECT_FALSE(system.AddToW(-1, 1.0));

    // Adds accumulate; nothing else was touched.
    EXPECT_EQ(system.GetA().GetElement(2, 1), 1.5);
    EXPECT_EQ(system.GetP().GetElement(1), 1.5);
    EXPECT_EQ(system.GetP().GetElement(0), 0.0);
    EXPECT_EQ(system.GetW().GetElement(2), 0.75);
    double aSum = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            aSum += std::fabs(system.GetA().GetElement(i, j));
        }
    }
    EXPECT_EQ(aSum, 1.5);

    // The same sizes again: zeroed in place; other sizes: made anew.
    system.SetUp(2, 3, 3, 0);
    EXPECT_EQ(system.GetA().GetElement(2, 1), 0.0);
    EXPECT_EQ(system.GetP().GetElement(1), 0.0);
    EXPECT_EQ(system.GetW().GetElement(2), 0.0);
    system.SetUp(7, 6, 6, 0);
    EXPECT_EQ(system.GetA().GetRows(), 6);
    EXPECT_EQ(system.GetA().GetCols(), 7);
    EXPECT_EQ(system.GetP().GetSize(), 6);
}

// A small system with unequal weights, so that the weights matter, solved by the solver and
// by the dense products of TMatrix (Eigen) with an n x n weight matrix.
class DenseComparison : public ::testing::Test {
protected:
    static constexpr int kU = 7;
    static constexpr int kN = 15;

    void SetUp() override {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(-3.0, 3.0);
        std::uniform_real_distribution<double> weight(0.25, 4.0);
        system.SetUp(kU, kN, kN, 0);
        for (int k = 0; k < kN; ++k) {
            for (int j = 0; j < kU; ++j) {
                system.AddToA(k, j, value(random));
            }
            const double p = weight(random);
            system.AddToP(k, k, p);
            dense.ElementRef(k, k) = p;
            system.AddToW(k, value(random));
        }
    }

    TLeastSquaresSystem system;
    TMatrix dense{kN, kN};
};

TEST_F(DenseComparison, NormalEquationsResidualsAndCofactorsAgreeWithTheDenseForm) {
    const TMatrix& a = system.GetA();
    const TMatrix at = a.Transpose();
    const TMatrix denseN = at * dense * a;
    const TColumnVector denseR = (at * dense * system.GetW()) * -1.0;

    TLeastSquaresResult result(kU, kN, kN);
    TLeastSquaresSolver solver;
    ASSERT_TRUE(solver.SolveNormalEquations(system, result));
    ASSERT_TRUE(solver.ComputeResiduals(system, result));

    // The same products summed in another order: agreement within rounding, relative to the
    // largest element (sums of 15 products of size up to 36: 1e-13 is some 50 ulps).
    double scale = 0.0;
    for (int i = 0; i < kU; ++i) {
        for (int j = 0; j < kU; ++j) {
            scale = std::max(scale, std::fabs(denseN.GetElement(i, j)));
        }
    }
    for (int i = 0; i < kU; ++i) {
        for (int j = 0; j < kU; ++j) {
            EXPECT_NEAR(solver.GetNormalMatrix().GetElement(i, j), denseN.GetElement(i, j),
                        1e-13 * scale)
                << i << "," << j;
            EXPECT_EQ(solver.GetNormalMatrix().GetElement(i, j),
                      solver.GetNormalMatrix().GetElement(j, i));
        }
        EXPECT_NEAR(solver.GetRightHandSide().GetElement(i), denseR.GetElement(i), 1e-13 * scale);
    }

    // dx, v = A dx + w and Q = N^-1 from the dense pieces; the solution of a well-conditioned
    // 7 x 7 system moves by little more than the perturbation of its data.
    TMatrix denseCopy(denseN);
    const TColumnVector denseDx = denseCopy.Solve(denseR);
    const TColumnVector denseV = a * denseDx + system.GetW();
    const TMatrix denseQ = denseN.Inverse();
    for (int i = 0; i < kU; ++i) {
        EXPECT_NEAR(result.GetDx().GetElement(i), denseDx.GetElement(i), 1e-12);
        for (int j = 0; j < kU; ++j) {
            EXPECT_NEAR(result.GetQ().GetElement(i, j), denseQ.GetElement(i, j), 1e-12);
        }
    }
    double vPv = 0.0;
    for (int k = 0; k < kN; ++k) {
        EXPECT_NEAR(result.GetV().GetElement(k), denseV.GetElement(k), 1e-12);
        vPv += dense.GetElement(k, k) * denseV.GetElement(k) * denseV.GetElement(k);
    }
    EXPECT_NEAR(result.GetVarianceFactor(), vPv / (kN - kU), 1e-12 * vPv);
    EXPECT_EQ(result.GetFlag(), 1);

    // The residuals of a least-squares solution are P-orthogonal to the columns of A.
    for (int j = 0; j < kU; ++j) {
        double sum = 0.0;
        for (int k = 0; k < kN; ++k) {
            sum += a.GetElement(k, j) * dense.GetElement(k, k) * result.GetV().GetElement(k);
        }
        EXPECT_NEAR(sum, 0.0, 1e-11);
    }
}

TEST_F(DenseComparison, SingularNormalEquationsAreRefusedAndLeaveTheIncrementsAlone) {
    // Column 6 a copy of column 5: N is singular.
    for (int k = 0; k < kN; ++k) {
        system.AddToA(k, 6, system.GetA().GetElement(k, 5) - system.GetA().GetElement(k, 6));
    }
    TLeastSquaresResult result(kU, kN, kN);
    result.Dx(3) = 42.0;
    TLeastSquaresSolver solver;
    EXPECT_FALSE(solver.SolveNormalEquations(system, result));
    EXPECT_NE(solver.GetFailureText().find("singular"), std::string::npos);
    EXPECT_EQ(result.GetDx().GetElement(3), 42.0);
    EXPECT_EQ(result.GetFlag(), 0);
}

TEST_F(DenseComparison, AResultOfOtherSizesIsRefused) {
    TLeastSquaresResult result(kU - 1, kN, kN);
    TLeastSquaresSolver solver;
    EXPECT_FALSE(solver.SolveNormalEquations(system, result));
    EXPECT_FALSE(solver.GetFailureText().empty());
    EXPECT_FALSE(solver.ComputeResiduals(system, result));
}

} // namespace
} // namespace kelvo
