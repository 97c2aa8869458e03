/*
 * Checks rotation matrices against a product of elementary rotations written here. Convention 0 is
 * R3 R2 R1 and convention 1 is R3 R1 R2, taken over the three angles in order. Further tests cover
 * orthogonality, the angle round trip with its gimbal-lock cases, and the undefined identity given
 * by the default constructor or an unknown convention. They also cover clearing on rebinding,
 * rotation of vectors, composition, and WithPhiWithinRightAngle, which returns the equivalent
 * angle triple with the middle angle within 100 gon.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/tangletriple.h"
#include "numeric/trotationmatrix.h"
#include "numeric/units.h"

namespace kelvo {
namespace {

using TPlain = double[3][3];

// Elementary rotations, written independently of the library.
void R1(double w, TPlain& m) {
    // Each helper fills m with a rotation about one axis. The sines are placed so that R3(pi/2)
    // maps (1, 0, 0) to (0, -1, 0), as the vector test below expects.
    const double c = std::cos(w), s = std::sin(w);
    const TPlain r = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    // Copies the nine elements row by row into the caller's array.
    std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
}
void R2(double p, TPlain& m) {
    const double c = std::cos(p), s = std::sin(p);
    const TPlain r = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
}
void R3(double k, TPlain& m) {
    const double c = std::cos(k), s = std::sin(k);
    const TPlain r = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
}
// out is written while a and b are still being read, so it must not alias either. Every call below
// passes a separate output.
void Multiply(const TPlain& a, const TPlain& b, TPlain& out) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                out[i][j] += a[i][k] * b[k][j];
            }
        }
    }
}

struct TAngles {
    double a, b, c;
};

// Angles inside the ranges ExtractAngles returns for both conventions: the first two in
// (-pi/2, pi/2), the third in (-pi, pi].
const TAngles kAngles[] = {
    {0.1, -0.2, 0.3}, {-1.2, 1.4, 3.0}, {1.5, -1.5, -0.7}, {0.0, 0.0, 0.0}, {1.0, 0.5, -3.1}};

// Both library conventions are built from the same angles and compared with their hand products.
TEST(RotationMatrix, MatchesTheProductOfElementaryRotations) {
    for (const TAngles& t : kAngles) {
        SCOPED_TRACE(std::to_string(t.a) + " " + std::to_string(t.b) + " " + std::to_string(t.c));
        TPlain r1, r2, r3, tmp, conv0, conv1;
        R1(t.a, r1);
        R2(t.b, r2);
        R3(t.c, r3);
        // r2 times r1 first, so R1 is the rightmost factor, the one applied first.
        Multiply(r2, r1, tmp);
        Multiply(r3, tmp, conv0); // R3(c) R2(b) R1(a)
        Multiply(r1, r2, tmp);
        Multiply(r3, tmp, conv1); // R3(c) R1(a) R2(b)
        const TRotationMatrix m0(0, t.a, t.b, t.c);
        const TRotationMatrix m1(1, t.a, t.b, t.c);
        EXPECT_EQ(m0.IsDefined(), 1);
        EXPECT_EQ(m1.IsDefined(), 1);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Unit-sized elements, a few roundings each: 1e-15.
                EXPECT_NEAR(m0.GetElement(i, j), conv0[i][j], 1e-15) << i << "," << j;
                EXPECT_NEAR(m1.GetElement(i, j), conv1[i][j], 1e-15) << i << "," << j;
            }
        }
    }
}

TEST(RotationMatrix, RightAnglesGiveExactElements) {
    // In doubles cos(pi/2) is about 6e-17, not 0. EXPECT_EQ shows the library writes an exact 0
    // for right angles.
    const TRotationMatrix m(0, 0.0, 0.0, units::kPi / 2.0);
    const double expected[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetElement(i, j), expected[i][j]) << i << "," << j;
        }
    }
    // -pi/2 about x, convention 1: cos is replaced by 0 here too.
    const TRotationMatrix x(1, -units::kPi / 2.0, 0.0, 0.0);
    EXPECT_EQ(x.GetElement(1, 1), 0.0);
    // From R1 at -pi/2: element (2,1) is -sin(-pi/2) = 1.
    EXPECT_EQ(x.GetElement(2, 1), 1.0);
}

TEST(RotationMatrix, TransposeTimesMatrixIsIdentity) {
    for (const TAngles& t : kAngles) {
        const TRotationMatrix m(0, t.a, t.b, t.c);
        // Rᵀ R must be the identity within 1e-15, and Transpose must swap the elements exactly.
        const TRotationMatrix product = m.Transpose() * m;
        EXPECT_EQ(product.IsDefined(), 1);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(product.GetElement(i, j), i == j ? 1.0 : 0.0, 1e-15);
                EXPECT_EQ(m.Transpose().GetElement(i, j), m.GetElement(j, i));
            }
        }
    }
}

TEST(RotationMatrix, AnglesRoundTripInBothConventions) {
    for (int convention : {0, 1}) {
        for (const TAngles& t : kAngles) {
            SCOPED_TRACE("convention " + std::to_string(convention) + ": " + std::to_string(t.a) +
                         " " + std::to_string(t.b) + " " + std::to_string(t.c));
            const TAngleTriple angles =
                TRotationMatrix(convention, t.a, t.b, t.c).ExtractAngles(convention);
            // atan2 of elements with a few roundings: 1e-14 rad.
            EXPECT_NEAR(angles.fFirst.GetRadians(), t.a, 1e-14);
            EXPECT_NEAR(angles.fSecond.GetRadians(), t.b, 1e-14);
            EXPECT_NEAR(angles.fThird.GetRadians(), t.c, 1e-14);
            EXPECT_EQ(angles.fFirst.IsDefined(), 1);
            EXPECT_EQ(angles.fSecond.IsDefined(), 1);
            EXPECT_EQ(angles.fThird.IsDefined(), 1);
        }
    }
    // Convention 0 gives its first angle over the whole circle.
    const TAngleTriple wide = TRotationMatrix(0, -2.5, 1.2, 3.0).ExtractAngles(0);
    EXPECT_NEAR(wide.fFirst.GetRadians(), -2.5, 1e-14);
    EXPECT_NEAR(wide.fSecond.GetRadians(), 1.2, 1e-14);
    EXPECT_NEAR(wide.fThird.GetRadians(), 3.0, 1e-14);
}

// Lock in convention 0 comes with a middle angle of plus or minus pi/2. Lock in convention 1 comes
// with a first angle of pi/2. Right angles in any other position keep all three angles defined.
TEST(RotationMatrix, ExtractedAnglesAreUndefinedOnlyAtGimbalLock) {
    struct {
        int convention;
        TAngles angles;
        int first, second, third;
    } const cases[] = {
        {0, {0.0, 0.0, 0.0}, 1, 1, 1},
        {0, {0.0, 0.0, units::kPi / 2.0}, 1, 1, 1},
        {0, {units::kPi / 2.0, 0.0, units::kPi / 2.0}, 1, 1, 1},
        {0, {0.3, units::kPi / 2.0, 0.2}, 0, 1, 0},
        {0, {0.3, -units::kPi / 2.0, 0.2}, 0, 1, 0},
        {1, {0.0, 0.0, 0.0}, 1, 1, 1},
        {1, {units::kPi / 2.0, 0.3, 0.2}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("convention " + std::to_string(c.convention) + ": " +
                     std::to_string(c.angles.a) + " " + std::to_string(c.angles.b) + " " +
                     std::to_string(c.angles.c));
        const TAngleTriple angles =
            TRotationMatrix(c.convention, c.angles.a, c.angles.b, c.angles.c)
                .ExtractAngles(c.convention);
        EXPECT_EQ(angles.fFirst.IsDefined(), c.first);
        EXPECT_EQ(angles.fSecond.IsDefined(), c.second);
        EXPECT_EQ(angles.fThird.IsDefined(), c.third);
    }
    // At gimbal lock the middle angle is still recovered.
    EXPECT_NEAR(
        TRotationMatrix(0, 0.3, units::kPi / 2.0, 0.2).ExtractAngles(0).fSecond.GetRadians(),
        units::kPi / 2.0, 1e-15);
}

TEST(RotationMatrix, DefaultAndUnknownConventionGiveAnUndefinedIdentity) {
    // Convention 2 is unknown. It gives the same undefined identity in system 0 as the default
    // constructor.
    for (const TRotationMatrix& m : {TRotationMatrix(), TRotationMatrix(2, 0.1, 0.2, 0.3)}) {
        EXPECT_EQ(m.IsDefined(), 0);
        EXPECT_EQ(m.GetCoordSysId(), 0);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(m.GetElement(i, j), i == j ? 1.0 : 0.0);
            }
        }
    }
    // Extracting with an unknown convention leaves all three angles undefined, and the third reads
    // 0.
    const TAngleTriple none = TRotationMatrix(0, 0.1, 0.2, 0.3).ExtractAngles(2);
    EXPECT_EQ(none.fFirst.IsDefined() + none.fSecond.IsDefined() + none.fThird.IsDefined(), 0);
    EXPECT_EQ(none.fThird.GetRadians(), 0.0);
}

TEST(RotationMatrix, BindingToAnotherSystemClearsTheMatrix) {
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    // Binding to system 1 leaves id -1, not 1, clears the flag and zeroes the elements. Extraction
    // and products are then refused.
    m.SetCoordSys(1);
    EXPECT_EQ(m.GetCoordSysId(), -1);
    EXPECT_EQ(m.IsDefined(), 0);
    EXPECT_EQ(m.GetRawElement(0, 0), 0.0);
    EXPECT_EQ(m.GetElement(0, 0), 0.0);
    EXPECT_EQ(m.ExtractAngles(0).fFirst.IsDefined(), 0);
    EXPECT_EQ((m * TFreeVector(1.0, 0.0, 0.0, 0)).IsDefined(), 0);
    m.SetCoordSys(0);
    EXPECT_EQ(m.GetCoordSysId(), 0);
}

TEST(RotationMatrix, RotatesVectorsOfTheCartesianSystem) {
    const TRotationMatrix kappa(0, 0.0, 0.0, units::kPi / 2.0);
    // A quarter turn about z sends the x axis exactly to (0, -1, 0).
    const TPositionVector p = kappa * TPositionVector(1.0, 0.0, 0.0, 0);
    EXPECT_EQ(p.IsDefined(), 1);
    EXPECT_EQ(p.GetComponent(0), 0.0);
    EXPECT_EQ(p.GetComponent(1), -1.0);
    EXPECT_EQ(p.GetComponent(2), 0.0);

    // R v against the hand product, and |R v| = |v|.
    const TRotationMatrix m(0, 0.1, -0.2, 0.3);
    const TFreeVector v(3.0, -4.0, 12.0, 0);
    const TFreeVector rv = m * v;
    for (int i = 0; i < 3; ++i) {
        const double expected =
            m.GetElement(i, 0) * 3.0 + m.GetElement(i, 1) * -4.0 + m.GetElement(i, 2) * 12.0;
        EXPECT_NEAR(rv.GetComponent(i), expected, 1e-14);
    }
    // The length of (3, -4, 12) is sqrt(9 + 16 + 144) = 13, and a rotation must keep it.
    EXPECT_NEAR(rv.GetLength().GetValue(), 13.0, 1e-14);
}

TEST(RotationMatrix, RefusesVectorsOfOtherSystemsAndUndefinedOperands) {
    const TRotationMatrix m(0, 0.1, -0.2, 0.3);
    const TFreeVector geodetic(0.5, 0.25, 100.0, 1);
    // The refusal keeps the vector's system id 1 but zeroes its components.
    const TFreeVector rotated = m * geodetic;
    EXPECT_EQ(rotated.IsDefined(), 0);
    EXPECT_EQ(rotated.GetCoordSysId(), 1);
    EXPECT_EQ(rotated.GetComponent(2), 0.0);
    EXPECT_EQ((m * TPositionVector(1.0, 2.0, 3.0, 3)).IsDefined(), 0);
    // An undefined matrix refuses even a vector of its own system.
    EXPECT_EQ((TRotationMatrix() * TPositionVector(1.0, 2.0, 3.0, 0)).IsDefined(), 0);
}

TEST(RotationMatrix, ProductComposesRotations) {
    // Rotations about z add their angles.
    const TRotationMatrix product =
        TRotationMatrix(0, 0.0, 0.0, 0.4) * TRotationMatrix(0, 0.0, 0.0, 0.7);
    const TRotationMatrix direct(0, 0.0, 0.0, 1.1);
    EXPECT_EQ(product.IsDefined(), 1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(product.GetElement(i, j), direct.GetElement(i, j), 1e-15);
        }
    }
    // An undefined operand leaves the undefined identity.
    const TRotationMatrix refused = TRotationMatrix() * direct;
    EXPECT_EQ(refused.IsDefined(), 0);
    EXPECT_EQ(refused.GetElement(0, 1), 0.0);
    EXPECT_EQ(refused.GetElement(0, 0), 1.0);
}

// The two triples of one rotation: (omega + pi, pi - phi, kappa + pi) gives the matrix of
// (omega, phi, kappa), by R1(pi) R2(pi - phi) R3(pi) = R2(phi) up to the order of the factors
// (written out by hand: both sides are [[c, 0, -s], [0, 1, 0], [s, 0, c]] with c = cos phi,
// s = sin phi). The triple printed keeps phi within 100 gon; a phi just past 100 gon is the
// case the iteration meets near the lock.
TEST(RotationMatrix, TripleWithPhiWithinRightAngleGivesTheSameMatrix) {
    // Multiplies a gon value to give radians.
    const double gon = units::kRadiansPerGon;
    struct TCase {
        double omega, phi, kappa; // gon
        double printedOmega, printedPhi, printedKappa;
    };
    // Worked case: (10, 100.002, 30) gon becomes 10 + 200 = 210, 200 - 100.002 = 99.998 and 30 +
    // 200 = 230. (-190, 150, 170) becomes 10, 50 and 370, which normalises to -30. A phi of 99.999
    // or exactly -100 comes back unchanged.
    const TCase cases[] = {
        {10.0, 100.002, 30.0, 210.0, 99.998, 230.0}, {10.0, -100.002, 30.0, 210.0, -99.998, 230.0},
        {-190.0, 150.0, 170.0, 10.0, 50.0, -30.0},   {10.0, 99.999, 30.0, 10.0, 99.999, 30.0},
        {10.0, -100.0, 30.0, 10.0, -100.0, 30.0},
    };
    for (const TCase& c : cases) {
        TAngleTriple estimated{TAngle(c.omega * gon), TAngle(c.phi * gon), TAngle(c.kappa * gon)};
        const TAngleTriple printed = WithPhiWithinRightAngle(estimated);
        const TAngle expected[3] = {TAngle(c.printedOmega * gon), TAngle(c.printedPhi * gon),
                                    TAngle(c.printedKappa * gon)};
        const TAngle* const got[3] = {&printed.fFirst, &printed.fSecond, &printed.fThird};
        for (int i = 0; i < 3; ++i) {
            // 1e-12 rad: a few units of the last place of angles of a few radians.
            EXPECT_NEAR(got[i]->GetRadians(), expected[i].GetRadians(), 1e-12)
                << c.phi << " angle " << i;
        }
        // The matrices of the given and the returned triple must agree element by element within
        // 1e-15.
        const TRotationMatrix a(0, c.omega * gon, c.phi * gon, c.kappa * gon);
        const TRotationMatrix b(0, printed.fFirst.GetRadians(), printed.fSecond.GetRadians(),
                                printed.fThird.GetRadians());
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(a.GetElement(i, j), b.GetElement(i, j), 1e-15) << c.phi;
            }
        }
    }
    // An undefined angle leaves the triple as it is.
    const TAngleTriple undefined{TAngle(), TAngle(1.7), TAngle(0.2)};
    // With the first angle undefined, the middle angle 1.7 rad is returned unchanged even though
    // it is past a right angle.
    EXPECT_FALSE(WithPhiWithinRightAngle(undefined).fFirst.IsDefined());
    EXPECT_EQ(WithPhiWithinRightAngle(undefined).fSecond.GetRadians(), 1.7);
}

} // namespace
} // namespace kelvo
