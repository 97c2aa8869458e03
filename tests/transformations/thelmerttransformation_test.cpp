// The seven-parameter similarity p' = t + s R p and its exact inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "numeric/tfreevector.h"
#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "transformations/thelmerttransformation.h"
#include "ttestframe.h"

namespace kelvo {
namespace {

// Tolerances for coordinates of about 1e6 m (every component at most 1.5e6 m in size), where
// one unit in the last place is 1.2e-10 m (2.3e-10 m above 1 048 576 m).
// - Forward against the formula written out by hand: 1e-9 m. Library and hand formula form
//   the same products in the same order; on x86-64 they agree exactly.
// - Forward then inverse back to the start: 2e-9 m. The round trip adds the rounding of
//   1 / s, of R^T and of the rebuilt translation; over 200 000 random points of this size
//   the largest error seen was 0.93e-9 m. (It grows with the size of the coordinates: about
//   3.7e-9 m for components of 5e6 m.)
constexpr double kToleranceMetres = 1e-9;
constexpr double kRoundTripToleranceMetres = 2e-9;

// The seven parameters, angles in radians.
struct THelmertParameters {
    double omega, phi, kappa, scale, tx, ty, tz;
};

// Every parameter non-trivial: large angles that exercise every element of R, and a datum
// shift of realistic size (small angles, scale a few ppm).
const THelmertParameters kParameterSets[] = {
    {0.12, -0.34, 0.56, 1.0000345, -1234.5678, 2345.6789, 987.654},
    {4.8481e-6, -1.4544e-5, 2.6180e-5, 1.0 + 8.3e-6, -84.87, -96.49, -116.95},
};

// Positions of about 1e6 m in every component, both signs, each at most 1.5e6 m in size.
const double kPoints[][3] = {
    {1200000.125, 170000.5, -1478000.75},
    {-1234567.891, 987654.321, 1500000.5},
    {999999.999, -1000000.001, 1000000.0},
};

// R = R3(kappa) R2(phi) R1(omega), multiplied out by hand (the convention-0 rotation table), from
// the cosines and sines of the angles only: no library code is involved.
void HandRotation(const THelmertParameters& h, double r[3][3]) {
    const double cA = std::cos(h.omega), sA = std::sin(h.omega);
    const double cB = std::cos(h.phi), sB = std::sin(h.phi);
    const double cC = std::cos(h.kappa), sC = std::sin(h.kappa);
    r[0][0] = cC * cB;
    r[0][1] = sC * cA + cC * sB * sA;
    r[0][2] = sC * sA - cC * sB * cA;
    r[1][0] = -sC * cB;
    r[1][1] = cC * cA - sC * sB * sA;
    r[1][2] = cC * sA + sC * sB * cA;
    r[2][0] = sB;
    r[2][1] = -cB * sA;
    r[2][2] = cB * cA;
}

// p' = t + s R p, component by component.
void HandHelmert(const THelmertParameters& h, const double p[3], double out[3]) {
    double r[3][3];
    HandRotation(h, r);
    const double t[3] = {h.tx, h.ty, h.tz};
    for (int i = 0; i < 3; ++i) {
        out[i] = t[i] + h.scale * (r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
    }
}

THelmertTransformation MakeHelmert(const THelmertParameters& h) {
    return THelmertTransformation(TEnlargement(h.scale), TRotation(0, h.omega, h.phi, h.kappa),
                                  TTranslation(TLength(h.tx), TLength(h.ty), TLength(h.tz)));
}

TEST(HelmertTransformation, TheHandWrittenRotationIsTheProductOfTheElementaryOnes) {
    // Guards the hand formula above against a typing error: R3 R2 R1 from the elementary
    // matrices, multiplied by loops.
    const THelmertParameters& h = kParameterSets[0];
    const double c1 = std::cos(h.omega), s1 = std::sin(h.omega);
    const double c2 = std::cos(h.phi), s2 = std::sin(h.phi);
    const double c3 = std::cos(h.kappa), s3 = std::sin(h.kappa);
    const double r1[3][3] = {{1, 0, 0}, {0, c1, s1}, {0, -s1, c1}};
    const double r2[3][3] = {{c2, 0, -s2}, {0, 1, 0}, {s2, 0, c2}};
    const double r3[3][3] = {{c3, s3, 0}, {-s3, c3, 0}, {0, 0, 1}};
    double r21[3][3] = {}, r321[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                r21[i][j] += r2[i][k] * r1[k][j];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                r321[i][j] += r3[i][k] * r21[k][j];
            }
        }
    }
    double hand[3][3];
    HandRotation(h, hand);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(hand[i][j], r321[i][j], 1e-15);
        }
    }
}

TEST(HelmertTransformation, SevenParametersAgreeWithTheFormulaMultipliedOutByHand) {
    for (const THelmertParameters& h : kParameterSets) {
        const THelmertTransformation helmert = MakeHelmert(h);
        ASSERT_EQ(helmert.IsDefined(), 1);
        for (const auto& point : kPoints) {
            SCOPED_TRACE("point " + std::to_string(point[0]) + " omega " + std::to_string(h.omega));
            double expected[3];
            HandHelmert(h, point, expected);
            TPositionVector p(point[0], point[1], point[2], 0);
            ASSERT_TRUE(helmert.TransformPosition(p));
            EXPECT_EQ(p.IsDefined(), 1);
            EXPECT_EQ(p.GetCoordSysId(), 0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p.GetComponent(i), expected[i], kToleranceMetres) << "component " << i;
            }
        }
    }
}

TEST(HelmertTransformation, InverseGivesThePointsBack) {
    for (const THelmertParameters& h : kParameterSets) {
        const THelmertTransformation forward = MakeHelmert(h);
        THelmertTransformation inverse = forward;
        inverse.Invert();
        EXPECT_EQ(inverse.IsDefined(), 1);
        for (const auto& point : kPoints) {
            SCOPED_TRACE("point " + std::to_string(point[0]) + " omega " + std::to_string(h.omega));
            TPositionVector p(point[0], point[1], point[2], 0);
            ASSERT_TRUE(forward.TransformPosition(p));
            ASSERT_TRUE(inverse.TransformPosition(p));
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p.GetComponent(i), point[i], kRoundTripToleranceMetres)
                    << "component " << i;
            }
        }
    }
}

TEST(HelmertTransformation, InverseHoldsTheInvertedPartsInTheSameRoles) {
    const THelmertParameters& h = kParameterSets[0];
    THelmertTransformation helmert = MakeHelmert(h);
    helmert.Invert();
    // s' = 1 / s, R' = R transposed, t' = -(1 / s) R^T t, all by hand.
    EXPECT_EQ(helmert.GetEnlargement().GetScale().GetValue(), 1.0 / h.scale);
    double r[3][3];
    HandRotation(h, r);
    const double t[3] = {h.tx, h.ty, h.tz};
    const TFreeVector translation = helmert.GetTranslation().GetTranslationVector();
    EXPECT_EQ(translation.IsDefined(), 1);
    EXPECT_EQ(helmert.GetTranslation().IsDefined(), 1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(helmert.GetRotation().GetElement(i, j), r[j][i], 1e-15);
        }
        const double expected = -(r[0][i] * t[0] + r[1][i] * t[1] + r[2][i] * t[2]) / h.scale;
        EXPECT_NEAR(translation.GetComponent(i), expected, 1e-11);
    }
    // Inverting twice gives the parameters back.
    helmert.Invert();
    EXPECT_NEAR(helmert.GetEnlargement().GetScale().GetValue(), h.scale, 1e-15);
    const TFreeVector back = helmert.GetTranslation().GetTranslationVector();
    EXPECT_NEAR(back.GetComponent(0), h.tx, 1e-11);
    EXPECT_NEAR(back.GetComponent(1), h.ty, 1e-11);
    EXPECT_NEAR(back.GetComponent(2), h.tz, 1e-11);
}

TEST(HelmertTransformation, FreeVectorsGetScaleAndRotationButNoTranslation) {
    const THelmertParameters& h = kParameterSets[0];
    const THelmertTransformation helmert = MakeHelmert(h);
    double r[3][3];
    HandRotation(h, r);
    const double v0[3] = {300.5, -120.25, 45.0};
    TFreeVector v(v0[0], v0[1], v0[2], 0);
    ASSERT_TRUE(helmert.TransformVector(v));
    for (int i = 0; i < 3; ++i) {
        const double expected = h.scale * (r[i][0] * v0[0] + r[i][1] * v0[1] + r[i][2] * v0[2]);
        EXPECT_NEAR(v.GetComponent(i), expected, 1e-12);
    }
}

TEST(HelmertTransformation, OrientationsGetTheRotationOnly) {
    const THelmertParameters& h = kParameterSets[0];
    const THelmertTransformation helmert = MakeHelmert(h);
    TRotationMatrix m(0, -0.3, 0.2, 1.1);
    const TRotationMatrix expected = helmert.GetRotation().GetMatrix() * m;
    ASSERT_TRUE(helmert.TransformOrientation(m));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetRawElement(i, j), expected.GetRawElement(i, j));
        }
    }
}

TEST(HelmertTransformation, AnUndefinedRotationMakesItUndefinedAndItRefuses) {
    THelmertTransformation helmert(TEnlargement(1.0), TRotation(),
                                   TTranslation(TLength(1.0), TLength(2.0), TLength(3.0)));
    EXPECT_EQ(helmert.IsDefined(), 0);
    TPositionVector p(10.0, 20.0, 30.0, 0);
    EXPECT_FALSE(helmert.TransformPosition(p));
    EXPECT_EQ(p.IsDefined(), 1);
    EXPECT_EQ(p.GetComponent(0), 10.0);
    EXPECT_EQ(p.GetComponent(1), 20.0);
    EXPECT_EQ(p.GetComponent(2), 30.0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(helmert.TransformVector(v));
    EXPECT_EQ(v.GetComponent(0), 1.0);
    TRotationMatrix m;
    EXPECT_FALSE(helmert.TransformOrientation(m));
    // Invert leaves an undefined transformation as it is.
    helmert.Invert();
    EXPECT_EQ(helmert.IsDefined(), 0);
    EXPECT_EQ(helmert.GetTranslation().GetTranslationVector().GetComponent(0), 1.0);
}

TEST(HelmertTransformation, AnUndefinedEnlargementOrTranslationMakesItUndefined) {
    const TRotation rotation(0, 0.0, 0.0, 0.0);
    const TTranslation translation(TLength(1.0), TLength(2.0), TLength(3.0));
    EXPECT_EQ(THelmertTransformation(TEnlargement(), rotation, translation).IsDefined(), 0);
    EXPECT_EQ(THelmertTransformation(TEnlargement(1.0), rotation, TTranslation()).IsDefined(), 0);
    EXPECT_EQ(THelmertTransformation(TEnlargement(1.0), rotation, translation).IsDefined(), 1);
}

// Parts whose contents are undefined make the transformation undefined; so it refuses and
// leaves the point as it was.
TEST(HelmertTransformation, APartWithUndefinedContentsMakesItUndefined) {
    TFreeVector undefinedVector(1.0, 2.0, 3.0, 0);
    undefinedVector.SetDefined(0);
    const TRotation rotation(0, 0.1, 0.2, 0.3);
    const TTranslation translation(TLength(1.0), TLength(2.0), TLength(3.0));
    const THelmertTransformation cases[] = {
        {TEnlargement(1.0), rotation, TTranslation(undefinedVector)},
        {TEnlargement(1.0), TRotation(TRotationMatrix()), translation},
    };
    for (const THelmertTransformation& helmert : cases) {
        EXPECT_EQ(helmert.IsDefined(), 0);
        TPositionVector p(10.0, 20.0, 30.0, 0);
        EXPECT_FALSE(helmert.TransformPosition(p));
        EXPECT_EQ(p.IsDefined(), 1);
        EXPECT_EQ(p.GetComponent(0), 10.0);
        EXPECT_EQ(p.GetComponent(2), 30.0);
    }
}

// A defined transformation refuses a point it cannot carry (undefined, or bound to a
// non-Cartesian system) and leaves it as it was, even when its first part could act.
TEST(HelmertTransformation, APointItCannotCarryIsLeftAsItWas) {
    const THelmertTransformation helmert = MakeHelmert(kParameterSets[0]);
    const TPositionVector points[] = {TPositionVector(0.5, 0.2, 100.0, 1),
                                      TPositionVector(10.0, 20.0, 30.0, 2), TPositionVector(0)};
    for (const TPositionVector& point : points) {
        TPositionVector p = point;
        EXPECT_FALSE(helmert.TransformPosition(p)) << point.GetCoordSysId();
        EXPECT_EQ(p.IsDefined(), point.IsDefined());
        EXPECT_EQ(p.GetCoordSysId(), point.GetCoordSysId());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.GetComponent(i), point.GetComponent(i));
        }
    }
    // A translation in the plane: the rotation and the scale act on a Cartesian point, the
    // sum with the plane vector is undefined; the point stays as it was.
    const THelmertTransformation planar(TEnlargement(2.0), TRotation(0, 0.0, 0.0, 0.5),
                                        TTranslation(TFreeVector(1.0, 2.0, 0.0, 3)));
    ASSERT_EQ(planar.IsDefined(), 1);
    TPositionVector p(10.0, 20.0, 30.0, 0);
    EXPECT_FALSE(planar.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 10.0);
    EXPECT_EQ(p.GetComponent(1), 20.0);
}

TEST(HelmertTransformation, PureTranslationMovesAndInverseMovesBack) {
    THelmertTransformation helmert(TEnlargement(1.0), TRotation(0, 0.0, 0.0, 0.0),
                                   TTranslation(TLength(1.0), TLength(2.0), TLength(3.0)));
    TPositionVector p(10.0, 20.0, 30.0, 0);
    ASSERT_TRUE(helmert.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 11.0);
    EXPECT_EQ(p.GetComponent(1), 22.0);
    EXPECT_EQ(p.GetComponent(2), 33.0);
    helmert.Invert();
    ASSERT_TRUE(helmert.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 10.0);
    EXPECT_EQ(p.GetComponent(1), 20.0);
    EXPECT_EQ(p.GetComponent(2), 30.0);
}

TEST(HelmertTransformation, KappaQuarterTurnAlone) {
    const THelmertTransformation helmert(TEnlargement(1.0), TRotation(0, 0.0, 0.0, units::kPi / 2),
                                         TTranslation(TLength(0.0), TLength(0.0), TLength(0.0)));
    TPositionVector p(1.0, 0.0, 0.0, 0);
    ASSERT_TRUE(helmert.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 0.0);
    EXPECT_EQ(p.GetComponent(1), -1.0);
    EXPECT_EQ(p.GetComponent(2), 0.0);
}

TEST(HelmertTransformation, CopyAssignmentAndCloneKeepPartsAndFlag) {
    const THelmertParameters& h = kParameterSets[0];
    const THelmertTransformation helmert = MakeHelmert(h);
    THelmertTransformation assigned{TEnlargement(), TRotation(), TTranslation()};
    EXPECT_EQ(assigned.IsDefined(), 0);
    assigned = helmert;
    EXPECT_EQ(assigned.IsDefined(), 1);
    EXPECT_EQ(assigned.GetEnlargement().GetScale().GetValue(), h.scale);
    std::unique_ptr<TAAffineTransformation> clone = helmert.Clone();
    ASSERT_NE(dynamic_cast<THelmertTransformation*>(clone.get()), nullptr);
    TPositionVector a(kPoints[0][0], kPoints[0][1], kPoints[0][2], 0);
    TPositionVector b = a;
    TPositionVector c = a;
    ASSERT_TRUE(helmert.TransformPosition(a));
    ASSERT_TRUE(assigned.TransformPosition(b));
    ASSERT_TRUE(clone->TransformPosition(c));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.GetComponent(i), b.GetComponent(i));
        EXPECT_EQ(a.GetComponent(i), c.GetComponent(i));
    }
}

TEST(HelmertTransformation, TransformsAPositionAttributeThroughItsFrame) {
    testing_support::TKindZeroFrame frame;
    const THelmertParameters& h = kParameterSets[1];
    TSpatialPosition position(&frame, kPoints[0][0], kPoints[0][1], kPoints[0][2], 0);
    ASSERT_TRUE(MakeHelmert(h).TransformPositionAttribute(position));
    double expected[3];
    HandHelmert(h, kPoints[0], expected);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(position.GetVector().GetComponent(i), expected[i], kToleranceMetres);
    }
    EXPECT_EQ(frame.SetCount(), 1);
}

} // namespace
} // namespace kelvo
