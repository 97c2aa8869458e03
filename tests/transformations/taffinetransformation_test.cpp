// The simple affine transformations (enlargement, translation, rotations,
// reflections), the common part TAAffineTransformation and the attribute operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "frames/tareferenceframe.h"
#include "numeric/tfreevector.h"
#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "numeric/units.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "registry/trefsystemfactory.h"
#include "transformations/tcompositeafftransform.h"
#include "transformations/tenlargement.h"
#include "transformations/treflection.h"
#include "transformations/trotation.h"
#include "transformations/ttranslation.h"
#include "ttestframe.h"

namespace kelvo {
namespace {

using testing_support::TKindZeroFrame;

// Compares the components exactly, and the defined flag against flag (1 unless given, so 0 checks
// an undefined vector).
void ExpectVector(const TACoordSysVector& v, double x, double y, double z, int flag = 1) {
    EXPECT_EQ(v.IsDefined(), flag);
    EXPECT_EQ(v.GetComponent(0), x);
    EXPECT_EQ(v.GetComponent(1), y);
    EXPECT_EQ(v.GetComponent(2), z);
}

// For results that carry rounding; the defined flag must still be exactly 1.
void ExpectNear(const TACoordSysVector& v, double x, double y, double z, double tol) {
    EXPECT_EQ(v.IsDefined(), 1);
    EXPECT_NEAR(v.GetComponent(0), x, tol);
    EXPECT_NEAR(v.GetComponent(1), y, tol);
    EXPECT_NEAR(v.GetComponent(2), z, tol);
}

// Exact comparison of all nine raw elements (NaN never compares equal), then of the two defined
// flags.
bool SameMatrix(const TACoordSysMatrix& a, const TACoordSysMatrix& b) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (a.GetRawElement(i, j) != b.GetRawElement(i, j)) {
                return false;
            }
        }
    }
    return a.IsDefined() == b.IsDefined();
}

// The smallest concrete transformation: only Invert is supplied, so slots 0 to 2 and Clone
// are those of TAAffineTransformation.
class TBareTransformation : public TAAffineTransformation {
public:
    // Marked defined, so the refusals below come from the base-class slots and not from an
    // undefined flag.
    TBareTransformation() { SetDefined(1); }
    void Invert() override {}
};

// ---- TAAffineTransformation ---------------------------------------------------------------

TEST(AffineTransformation, TheCommonPartRefusesEverySlotAndClonesToNothing) {
    TBareTransformation bare;
    EXPECT_EQ(bare.IsDefined(), 1);
    EXPECT_FALSE(bare.IsUndefined());
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(4.0, 5.0, 6.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    const TRotationMatrix before = m;
    EXPECT_FALSE(bare.TransformPosition(p));
    EXPECT_FALSE(bare.TransformVector(v));
    EXPECT_FALSE(bare.TransformOrientation(m));
    ExpectVector(p, 1.0, 2.0, 3.0);
    ExpectVector(v, 4.0, 5.0, 6.0);
    EXPECT_TRUE(SameMatrix(m, before));
    // The base Clone yields nothing, so each concrete transformation supplies its own (see
    // CloneIsAnIndependentCopyOfTheSameDynamicType).
    EXPECT_EQ(bare.Clone(), nullptr);
}

// The flag is an int, not a bool: 7 is kept and read back as 7, and only 0 counts as undefined.
TEST(AffineTransformation, TheDefinedFlagIsHeldByTheTransformation) {
    TBareTransformation bare;
    bare.SetDefined(0);
    EXPECT_EQ(bare.IsDefined(), 0);
    EXPECT_TRUE(bare.IsUndefined());
    bare.SetDefined(7);
    EXPECT_EQ(bare.IsDefined(), 7);
    EXPECT_FALSE(bare.IsUndefined());
    // Through the TVNumericValue interface as well.
    TVNumericValue& value = bare;
    value.SetDefined(0);
    EXPECT_TRUE(bare.IsUndefined());
}

// ---- attribute operations (slots 3 to 5) ----------------------------------------------------

TEST(AffineTransformation, PositionAttributeIsReadInKindZeroTransformedAndWrittenBack) {
    TKindZeroFrame frame;
    TSpatialPosition position(&frame, 10.0, 20.0, 30.0, 0);
    const TTranslation t(TLength(1.0), TLength(2.0), TLength(3.0));
    // Translation by (1, 2, 3): the position is read once in kind 0, (10, 20, 30) becomes (11, 22,
    // 33) and is written back once.
    EXPECT_TRUE(t.TransformPositionAttribute(position));
    EXPECT_EQ(frame.GetCount(), 1);
    EXPECT_EQ(frame.LastKind(), 0);
    EXPECT_EQ(frame.SetCount(), 1);
    ExpectVector(position.GetVector(), 11.0, 22.0, 33.0);
    EXPECT_EQ(position.GetStatusKind(), 2);
}

TEST(AffineTransformation, RefusedPositionAttributeIsNotWrittenBack) {
    TKindZeroFrame frame;
    TSpatialPosition position(&frame, 10.0, 20.0, 30.0, 0);
    // A status of 5 that is still 5 afterwards shows that nothing was written back.
    position.SetStatusKind(5);
    // Default-constructed and therefore undefined: the frame is still read once, but never
    // written.
    const TTranslation undefined;
    EXPECT_FALSE(undefined.TransformPositionAttribute(position));
    EXPECT_EQ(frame.GetCount(), 1);
    EXPECT_EQ(frame.SetCount(), 0);
    ExpectVector(position.GetVector(), 10.0, 20.0, 30.0);
    EXPECT_EQ(position.GetStatusKind(), 5);
}

TEST(AffineTransformation, VectorAttributeIsTransformedThroughTransformVector) {
    TKindZeroFrame frame;
    TSpatialVector vector(&frame);
    vector.SetVector(TFreeVector(1.0, -2.0, 0.5, 0));
    // Scale 2: (1, -2, 0.5) becomes (2, -4, 1).
    const TEnlargement twice(2.0);
    EXPECT_TRUE(twice.TransformVectorAttribute(vector));
    EXPECT_EQ(frame.LastKind(), 0);
    EXPECT_EQ(frame.SetCount(), 1);
    ExpectVector(vector.GetVector(), 2.0, -4.0, 1.0);

    // An undefined enlargement refuses, and the write count stays at the one from the call above.
    const TEnlargement undefined;
    EXPECT_FALSE(undefined.TransformVectorAttribute(vector));
    EXPECT_EQ(frame.SetCount(), 1);
    ExpectVector(vector.GetVector(), 2.0, -4.0, 1.0);
}

TEST(AffineTransformation, OrientationAttributeIsTransformedThroughTransformOrientation) {
    TKindZeroFrame frame;
    TSpatialOrientation orientation(0, TAngle(0.1), TAngle(-0.2), TAngle(0.3), &frame);
    const TZAxisRotation quarter(units::kPi / 2.0);
    // Computed before the call, since the call replaces the orientation's matrix; the rotation
    // multiplies from the left.
    const TRotationMatrix expected = quarter.GetMatrix() * orientation.GetVector();
    EXPECT_TRUE(quarter.TransformOrientationAttribute(orientation));
    EXPECT_EQ(frame.LastKind(), 0);
    EXPECT_EQ(frame.SetCount(), 1);
    EXPECT_TRUE(SameMatrix(orientation.GetVector(), expected));

    const TRotation undefined;
    const TRotationMatrix before = orientation.GetVector();
    EXPECT_FALSE(undefined.TransformOrientationAttribute(orientation));
    EXPECT_EQ(frame.SetCount(), 1);
    EXPECT_TRUE(SameMatrix(orientation.GetVector(), before));
}

// A result that comes out undefined is a refusal: false, and the argument is left exactly as
// it was (flag, components and coordinate system).
TEST(AffineTransformation, AResultThatComesOutUndefinedIsARefusal) {
    // The components stay set, so only the flag can make this translation refuse.
    TFreeVector undefinedVector(1.0, 2.0, 3.0, 0);
    undefinedVector.SetDefined(0);
    // A translation in system 2, inverted; unlike the system-3 case in
    // InverseWorksInTheVectorsOwnSystem, it refuses a system-2 position.
    TTranslation inverseInXyh(TFreeVector(1.0, 2.0, 3.0, 2));
    inverseInXyh.Invert();
    const TPositionVector cartesian(10.0, 20.0, 30.0, 0);
    const TPositionVector geodetic(0.5, 0.2, 100.0, 1);
    const TPositionVector xyh(10.0, 20.0, 30.0, 2);
    const TPositionVector undefined(0);
    const TEnlargement twice(2.0);
    const TTranslation shift(TLength(1.0), TLength(2.0), TLength(3.0));
    const TTranslation shiftByUndefined(undefinedVector);
    const TRotation turn(0, 0.1, 0.2, 0.3);
    // Braces rather than parentheses, because "turnByUndefined(TRotationMatrix())" would declare a
    // function; the default matrix is undefined.
    const TRotation turnByUndefined{TRotationMatrix()};
    const TReflection swap(4);
    // Each case binds the transformation by reference and holds its own copy of the position.
    const struct {
        const char* what;
        const TAAffineTransformation& transformation;
        TPositionVector position;
    } cases[] = {
        {"enlargement of an undefined position", twice, undefined},
        {"translation by an undefined vector", shiftByUndefined, cartesian},
        {"translation of a geodetic position", shift, geodetic},
        {"inverse of a translation in x, y, h", inverseInXyh, xyh},
        {"rotation by an undefined matrix", turnByUndefined, cartesian},
        {"rotation of a geodetic position", turn, geodetic},
        {"reflection of a geodetic position", swap, geodetic},
    };
    for (const auto& c : cases) {
        // Transforms a copy, so that every field can be compared with the untouched case value.
        TPositionVector p = c.position;
        EXPECT_FALSE(c.transformation.TransformPosition(p)) << c.what;
        EXPECT_EQ(p.IsDefined(), c.position.IsDefined()) << c.what;
        EXPECT_EQ(p.GetCoordSysId(), c.position.GetCoordSysId()) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.GetComponent(i), c.position.GetComponent(i)) << c.what;
        }
    }
    // A rotation also refuses a free vector in system 1.
    TFreeVector v(0.5, 0.2, 100.0, 1);
    EXPECT_FALSE(turn.TransformVector(v));
    ExpectVector(v, 0.5, 0.2, 100.0);
    TFreeVector unset(0);
    EXPECT_FALSE(twice.TransformVector(unset));
    TRotationMatrix m;
    // A default TRotationMatrix is undefined, so even a defined rotation refuses it.
    EXPECT_FALSE(turn.TransformOrientation(m)) << "an undefined orientation";
}

// The inverse of a translation is taken in the translation's own coordinate system: a
// translation in the plane (system 3) is undone by its inverse.
TEST(Translation, InverseWorksInTheVectorsOwnSystem) {
    // (10, 20) in system 3 moves by (1.5, -2) to (11.5, 18); the inverse keeps system 3 and moves
    // the point back.
    TTranslation t(TFreeVector(1.5, -2.0, 0.0, 3));
    TPositionVector p(10.0, 20.0, 0.0, 3);
    ASSERT_TRUE(t.TransformPosition(p));
    ExpectVector(p, 11.5, 18.0, 0.0);
    t.Invert();
    EXPECT_EQ(t.GetTranslationVector().GetCoordSysId(), 3);
    ASSERT_TRUE(t.TransformPosition(p));
    ExpectVector(p, 10.0, 20.0, 0.0);
    EXPECT_EQ(p.GetCoordSysId(), 3);
}

// A frame that answers in kind 2 only (a projection frame) cannot give the value in kind 0:
// the attribute operations refuse and write nothing, even for a transformation that accepts
// anything (an empty composite takes every free vector).
TEST(AffineTransformation, AttributesOfAProjectionFrameAreLeftAsTheyWere) {
    // Uses the shared registry singleton rather than a test frame.
    TAReferenceFrame* xyhe = TRefSystemFactory::Instance().FrameById(7); // "ZELM XYHe"
    TSpatialPosition position(xyhe, 2500.0, 3000.0, 450.0, 2);
    const TTranslation shift(TLength(1.0), TLength(2.0), TLength(3.0));
    EXPECT_FALSE(shift.TransformPositionAttribute(position));
    EXPECT_EQ(position.GetFrame(), xyhe);
    EXPECT_EQ(position.GetStatusKind(), 2);
    ExpectVector(position.GetVector(), 2500.0, 3000.0, 450.0);
    EXPECT_EQ(position.GetVector().GetCoordSysId(), 2);

    TSpatialVector vector(xyhe);
    vector.SetVector(TFreeVector(1.0, 2.0, 3.0, 2));
    // The refusal comes from the frame, which cannot give kind 0, and not from the transformation,
    // which accepts anything.
    EXPECT_FALSE(TCompositeAffTransform().TransformVectorAttribute(vector));
    ExpectVector(vector.GetVector(), 1.0, 2.0, 3.0);
    EXPECT_EQ(vector.GetStatusKind(), 2);
}

// ---- TEnlargement ---------------------------------------------------------------------------

TEST(Enlargement, DefaultHasScaleOneButIsUndefinedAndRefuses) {
    // The scale is defined and equals 1 while the enlargement itself is undefined; the
    // transformation's own flag decides the refusal.
    const TEnlargement e;
    EXPECT_EQ(e.IsDefined(), 0);
    EXPECT_EQ(e.GetScale().GetValue(), 1.0);
    EXPECT_EQ(e.GetScale().IsDefined(), 1);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    EXPECT_FALSE(e.TransformPosition(p));
    EXPECT_FALSE(e.TransformVector(v));
    EXPECT_FALSE(e.TransformOrientation(m));
    ExpectVector(p, 1.0, 2.0, 3.0);
    ExpectVector(v, 1.0, 2.0, 3.0);
}

TEST(Enlargement, ScalesPositionsAndVectorsAndLeavesOrientations) {
    // 2.5 times (1, -2, 4) gives (2.5, -5, 10), and times (2, 0, -4) gives (5, 0, -10).
    const TEnlargement e(2.5);
    EXPECT_EQ(e.IsDefined(), 1);
    TPositionVector p(1.0, -2.0, 4.0, 0);
    TFreeVector v(2.0, 0.0, -4.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    const TRotationMatrix before = m;
    EXPECT_TRUE(e.TransformPosition(p));
    EXPECT_TRUE(e.TransformVector(v));
    // Accepts the orientation but leaves its matrix as it was.
    EXPECT_TRUE(e.TransformOrientation(m));
    ExpectVector(p, 2.5, -5.0, 10.0);
    ExpectVector(v, 5.0, 0.0, -10.0);
    EXPECT_TRUE(SameMatrix(m, before));
}

TEST(Enlargement, InvertTakesTheReciprocalWithoutTestingZero) {
    TEnlargement e(4.0);
    e.Invert();
    // 1 / 4 is exactly 0.25 in binary floating point, so an exact comparison is sound.
    EXPECT_EQ(e.GetScale().GetValue(), 0.25);
    EXPECT_EQ(e.GetScale().IsDefined(), 1);
    // 1 / 0.0 is +infinity under IEEE arithmetic; no error is raised.
    TEnlargement zero(0.0);
    zero.Invert();
    EXPECT_EQ(zero.GetScale().GetValue(), std::numeric_limits<double>::infinity());
}

TEST(Translation, DefaultIsAnUndefinedZeroVectorAndRefuses) {
    const TTranslation t;
    EXPECT_EQ(t.IsDefined(), 0);
    // The stored vector is (0, 0, 0) in system 0 with flag 0.
    const TFreeVector vector = t.GetTranslationVector();
    EXPECT_EQ(vector.GetCoordSysId(), 0);
    ExpectVector(vector, 0.0, 0.0, 0.0, 0);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    TRotationMatrix m;
    EXPECT_FALSE(t.TransformPosition(p));
    EXPECT_FALSE(t.TransformVector(v));
    EXPECT_FALSE(t.TransformOrientation(m));
    ExpectVector(p, 1.0, 2.0, 3.0);
}

// A translation moves positions but leaves free vectors and orientations as they are, and still
// reports success for all three.
TEST(Translation, FromLengthsShiftsPositionsOnly) {
    const TTranslation t(TLength(1.0), TLength(2.0), TLength(3.0));
    EXPECT_EQ(t.IsDefined(), 1);
    ExpectVector(t.GetTranslationVector(), 1.0, 2.0, 3.0);
    TPositionVector p(10.0, 20.0, 30.0, 0);
    TFreeVector v(10.0, 20.0, 30.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    const TRotationMatrix before = m;
    EXPECT_TRUE(t.TransformPosition(p));
    EXPECT_TRUE(t.TransformVector(v));
    EXPECT_TRUE(t.TransformOrientation(m));
    ExpectVector(p, 11.0, 22.0, 33.0);
    ExpectVector(v, 10.0, 20.0, 30.0);
    EXPECT_TRUE(SameMatrix(m, before));
}

// Invert acts here although the vector is undefined, while a default translation ignores Invert
// (see UndefinedTransformationsIgnoreInvert), so whether it acts does not depend on the vector's
// flag; afterwards the vector reads as defined.
TEST(Translation, InvertNegatesTheVectorAndMakesItDefined) {
    TFreeVector vector(1.0, -2.0, 3.0, 0);
    vector.SetDefined(0);
    TTranslation t(vector);
    t.Invert();
    ExpectVector(t.GetTranslationVector(), -1.0, 2.0, -3.0);
    EXPECT_EQ(t.GetTranslationVector().GetCoordSysId(), 0);
}

TEST(Rotation, DefaultIsAnUndefinedIdentityAndRefuses) {
    // The elements are those of the identity even though both the rotation and its matrix are
    // undefined.
    const TRotation r;
    EXPECT_EQ(r.IsDefined(), 0);
    EXPECT_EQ(r.GetMatrix().IsDefined(), 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r.GetElement(i, j), i == j ? 1.0 : 0.0);
        }
    }
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    const TRotationMatrix before = m;
    EXPECT_FALSE(r.TransformPosition(p));
    EXPECT_FALSE(r.TransformVector(v));
    EXPECT_FALSE(r.TransformOrientation(m));
    ExpectVector(p, 1.0, 2.0, 3.0);
    ExpectVector(v, 1.0, 2.0, 3.0);
    EXPECT_TRUE(SameMatrix(m, before));
}

TEST(Rotation, KappaQuarterTurnMapsXOntoMinusY) {
    // Positions and free vectors are turned alike, unlike with a translation.
    const TRotation r(0, 0.0, 0.0, units::kPi / 2.0);
    EXPECT_EQ(r.IsDefined(), 1);
    TPositionVector p(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(r.TransformPosition(p));
    ExpectVector(p, 0.0, -1.0, 0.0);
    TFreeVector v(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(r.TransformVector(v));
    ExpectVector(v, 0.0, -1.0, 0.0);
}

TEST(Rotation, FromAMatrixKeepsItAndIsDefined) {
    const TRotationMatrix matrix(0, 0.1, -0.2, 0.3);
    const TRotation r(matrix);
    EXPECT_EQ(r.IsDefined(), 1);
    EXPECT_TRUE(SameMatrix(r.GetMatrix(), matrix));
    EXPECT_EQ(r.GetElement(2, 0), matrix.GetElement(2, 0));
}

// The product is rotation times orientation, not the other way round.
TEST(Rotation, OrientationIsMultipliedFromTheLeft) {
    const TRotation r(0, 0.4, 0.5, -0.6);
    TRotationMatrix m(0, 0.1, -0.2, 0.3);
    const TRotationMatrix expected = r.GetMatrix() * m;
    EXPECT_TRUE(r.TransformOrientation(m));
    EXPECT_TRUE(SameMatrix(m, expected));
}

// The inverse is the transpose, compared exactly; the round trip is only compared within 1e-12
// because of rounding in the two products.
TEST(Rotation, InvertTransposesAndUndoesTheRotation) {
    TRotation r(0, 0.4, 0.5, -0.6);
    const TRotationMatrix original = r.GetMatrix();
    TPositionVector p(100.0, -200.0, 300.0, 0);
    EXPECT_TRUE(r.TransformPosition(p));
    r.Invert();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r.GetElement(i, j), original.GetElement(j, i));
        }
    }
    EXPECT_TRUE(r.TransformPosition(p));
    ExpectNear(p, 100.0, -200.0, 300.0, 1e-12);
}

// The expected matrices put +s above the diagonal for the x and z axes and -s for the y axis; each
// axis rotation must match its own matrix within 1e-15.
TEST(AxisRotation, EachIsTheElementaryRotationOfItsAxis) {
    const double a = 0.7;
    const double c = std::cos(a), s = std::sin(a);
    const double r1[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    const double r2[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    const double r3[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    const TXAxisRotation x(a);
    const TYAxisRotation y(a);
    const TZAxisRotation z(a);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(x.GetElement(i, j), r1[i][j], 1e-15);
            EXPECT_NEAR(y.GetElement(i, j), r2[i][j], 1e-15);
            EXPECT_NEAR(z.GetElement(i, j), r3[i][j], 1e-15);
        }
    }
    EXPECT_EQ(x.IsDefined(), 1);
    EXPECT_EQ(y.IsDefined(), 1);
    EXPECT_EQ(z.IsDefined(), 1);
}

// ---- TReflection ----------------------------------------------------------------------------

TEST(Reflection, KindsOneToSixAndTheIdentityForOtherKinds) {
    struct TCase {
        int kind;
        double x, y, z;
    };
    // Kinds 1 to 3 negate x, y or z; kinds 4 to 6 swap (x, y), (x, z) or (y, z); kinds 0 and 7
    // leave the point as it is, yet still count as defined and succeed.
    const TCase cases[] = {{1, -1, 2, 3}, {2, 1, -2, 3}, {3, 1, 2, -3}, {4, 2, 1, 3},
                           {5, 3, 2, 1},  {6, 1, 3, 2},  {0, 1, 2, 3},  {7, 1, 2, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const TReflection r(c.kind);
        EXPECT_EQ(r.GetType(), c.kind);
        EXPECT_EQ(r.IsDefined(), 1);
        TPositionVector p(1.0, 2.0, 3.0, 0);
        EXPECT_TRUE(r.TransformPosition(p));
        ExpectVector(p, c.x, c.y, c.z);
        TFreeVector v(1.0, 2.0, 3.0, 0);
        EXPECT_TRUE(r.TransformVector(v));
        ExpectVector(v, c.x, c.y, c.z);
    }
}

TEST(Reflection, KindFourSwapsXAndYAndIsItsOwnInverse) {
    TReflection r(4);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    EXPECT_TRUE(r.TransformPosition(p));
    ExpectVector(p, 2.0, 1.0, 3.0);
    // Kind 4 is its own inverse, so Invert keeps the type, and applying it twice restores (1, 2,
    // 3).
    r.Invert();
    EXPECT_EQ(r.GetType(), 4);
    EXPECT_TRUE(r.TransformPosition(p));
    ExpectVector(p, 1.0, 2.0, 3.0);
}

TEST(Reflection, LeavesOrientationsUnchanged) {
    const TReflection r(1);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    const TRotationMatrix before = m;
    EXPECT_TRUE(r.TransformOrientation(m));
    EXPECT_TRUE(SameMatrix(m, before));
}

TEST(Reflection, CopyRebuildsTheMatrixAndTakesTheFlag) {
    TReflection source(5);
    // Made undefined, so a refusal by the copy shows that the flag was copied along with the type.
    source.SetDefined(0);
    const TReflection copy(source);
    EXPECT_EQ(copy.GetType(), 5);
    EXPECT_EQ(copy.IsDefined(), 0);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(copy.TransformPosition(p));
    ExpectVector(p, 1.0, 2.0, 3.0);
    TReflection assigned(1);
    // Assignment from a temporary also takes over the kind: kind 6 swaps y and z, turning (1, 2,
    // 3) into (1, 3, 2).
    assigned = TReflection(6);
    EXPECT_TRUE(assigned.TransformPosition(p));
    ExpectVector(p, 1.0, 3.0, 2.0);
}

// ---- Clone ----------------------------------------------------------------------------------

TEST(AffineTransformation, CloneIsAnIndependentCopyOfTheSameDynamicType) {
    // The clone is inverted alone: it maps (1, 0, 0) to (0, 1, 0), while the original still maps
    // it to (0, -1, 0).
    const TZAxisRotation z(units::kPi / 2.0);
    std::unique_ptr<TAAffineTransformation> clone = z.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(dynamic_cast<TZAxisRotation*>(clone.get()), nullptr);
    clone->Invert();
    TPositionVector p(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(clone->TransformPosition(p));
    ExpectVector(p, 0.0, 1.0, 0.0);
    TPositionVector q(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(z.TransformPosition(q)); // the original is not inverted
    ExpectVector(q, 0.0, -1.0, 0.0);

    // Each concrete class clones to its own dynamic type; each clone of a temporary is freed by
    // its unique_ptr at the end of the statement.
    EXPECT_NE(dynamic_cast<TXAxisRotation*>(TXAxisRotation(0.1).Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<TYAxisRotation*>(TYAxisRotation(0.1).Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<TRotation*>(TRotation(0, 0.1, 0.2, 0.3).Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<TEnlargement*>(TEnlargement(2.0).Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<TTranslation*>(TTranslation().Clone().get()), nullptr);
    std::unique_ptr<TAAffineTransformation> reflection = TReflection(3).Clone();
    ASSERT_NE(dynamic_cast<TReflection*>(reflection.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TReflection&>(*reflection).GetType(), 3);
}

// Invert on an undefined translation leaves its vector undefined.
TEST(AffineTransformation, UndefinedTransformationsIgnoreInvert) {
    TTranslation t;
    t.Invert();
    EXPECT_EQ(t.GetTranslationVector().IsDefined(), 0);
    TEnlargement e;
    e.Invert();
    EXPECT_EQ(e.GetScale().GetValue(), 1.0);
}

} // namespace
} // namespace kelvo
