// Chains of affine transformations and the owning wrapper.
#include <gtest/gtest.h>

#include <memory>

#include "numeric/tfreevector.h"
#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "transformations/tcompositeafftransform.h"
#include "transformations/tenlargement.h"
#include "transformations/treflection.h"
#include "transformations/trotation.h"
#include "transformations/ttranslation.h"
#include "ttestframe.h"

namespace kelvo {
namespace {

// Requires the flag to be exactly 1 and compares components with exact equality, so callers may
// only expect values the arithmetic reaches without rounding, such as sums and products of small
// integers.
void ExpectVector(const TACoordSysVector& v, double x, double y, double z) {
    EXPECT_EQ(v.IsDefined(), 1);
    EXPECT_EQ(v.GetComponent(0), x);
    EXPECT_EQ(v.GetComponent(1), y);
    EXPECT_EQ(v.GetComponent(2), z);
}

// Builds a defined translation by the three distances; most tests below use it as their simplest
// defined part.
TTranslation Shift(double x, double y, double z) {
    return TTranslation(TLength(x), TLength(y), TLength(z));
}

// ---- TAffineTransformWrapper ----------------------------------------------------------------

TEST(AffineTransformWrapper, HoldsACloneAndCopiesByCloning) {
    const TTranslation t = Shift(1.0, 2.0, 3.0);
    // Constructing from a pointer stores a clone: the held address differs from &t while the
    // dynamic type is still TTranslation.
    const TAffineTransformWrapper wrapper(&t);
    ASSERT_NE(wrapper.GetTransformation(), nullptr);
    EXPECT_NE(wrapper.GetTransformation(), &t);
    EXPECT_NE(dynamic_cast<const TTranslation*>(wrapper.GetTransformation()), nullptr);

    // Copying clones again, so inverting the copy's transformation below leaves the original's
    // intact: the origin still moves to (1, 2, 3) through wrapper.
    TAffineTransformWrapper copy(wrapper);
    ASSERT_NE(copy.GetTransformation(), nullptr);
    EXPECT_NE(copy.GetTransformation(), wrapper.GetTransformation());
    copy.GetTransformation()->Invert(); // the copy's pointee only
    TPositionVector p(0.0, 0.0, 0.0, 0);
    EXPECT_TRUE(wrapper.GetTransformation()->TransformPosition(p));
    ExpectVector(p, 1.0, 2.0, 3.0);

    // A default wrapper starts empty; assigning fills it with its own clone rather than sharing
    // wrapper's pointer.
    TAffineTransformWrapper assigned;
    EXPECT_TRUE(assigned.IsEmpty());
    assigned = wrapper;
    ASSERT_FALSE(assigned.IsEmpty());
    EXPECT_NE(assigned.GetTransformation(), wrapper.GetTransformation());
}

TEST(AffineTransformWrapper, AnEmptyPointerStaysEmpty) {
    // Wrapping a null pointer gives an empty wrapper, and copying an empty wrapper gives another
    // empty one.
    const TAffineTransformWrapper empty(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetTransformation(), nullptr);
    const TAffineTransformWrapper copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
}

// ---- empty and undefined composites ---------------------------------------------------------

TEST(CompositeAffTransform, EmptyCompositeRefusesPositionsAndOrientationsButNotVectors) {
    // A default composite has flag 0 and no entries; it refuses positions and orientations but
    // reports success for free vectors, and leaves the position and vector unchanged.
    const TCompositeAffTransform empty;
    EXPECT_EQ(empty.IsDefined(), 0);
    EXPECT_EQ(empty.GetCount(), 0u);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    EXPECT_FALSE(empty.TransformPosition(p));
    EXPECT_TRUE(empty.TransformVector(v));
    EXPECT_FALSE(empty.TransformOrientation(m));
    ExpectVector(p, 1.0, 2.0, 3.0);
    ExpectVector(v, 1.0, 2.0, 3.0);
}

TEST(CompositeAffTransform, UndefinedCompositeWithTransformationsActsLikeAnEmptyOne) {
    // The flag is that of the transformation appended last: an undefined one here.
    TCompositeAffTransform composite(TAffineTransformWrapper(nullptr));
    EXPECT_EQ(composite.IsDefined(), 0);
    const TTranslation t = Shift(1.0, 2.0, 3.0);
    composite.Append(t);
    // TTranslation() is undefined and, being appended last, keeps the flag at 0 although t is
    // defined; with flag 0 the composite refuses p at (1, 2, 3) just as the empty one does, and
    // accepts v unchanged.
    composite.Append(TTranslation());
    EXPECT_EQ(composite.IsDefined(), 0);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    TFreeVector v(1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(composite.TransformPosition(p));
    EXPECT_TRUE(composite.TransformVector(v));
    ExpectVector(p, 1.0, 2.0, 3.0);
    ExpectVector(v, 1.0, 2.0, 3.0);
}

TEST(CompositeAffTransform, FromAWrapperTakesTheWrappedFlag) {
    const TRotation defined(0, 0.1, 0.2, 0.3);
    const TRotation undefined;
    // The wrapper constructor takes the wrapped transformation's flag and makes a one-entry list.
    EXPECT_EQ(TCompositeAffTransform(TAffineTransformWrapper(&defined)).IsDefined(), 1);
    EXPECT_EQ(TCompositeAffTransform(TAffineTransformWrapper(&undefined)).IsDefined(), 0);
    EXPECT_EQ(TCompositeAffTransform(TAffineTransformWrapper(&defined)).GetCount(), 1u);
}

// ---- order ----------------------------------------------------------------------------------

TEST(CompositeAffTransform, TranslationComposeRotationRotatesFirst) {
    const TTranslation t = Shift(1.0, 2.0, 3.0);
    const TZAxisRotation r(units::kPi / 2.0); // (x, y, z) -> (y, -x, z)
    // In t.Compose(r) the right operand r is applied first: (1, 0, 0) becomes (0, -1, 0) and the
    // shift then adds (1, 2, 3).
    const TCompositeAffTransform c = t.Compose(r);
    EXPECT_EQ(c.IsDefined(), 1);
    EXPECT_EQ(c.GetCount(), 2u);
    TPositionVector p(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(c.TransformPosition(p));
    ExpectVector(p, 1.0, 1.0, 3.0); // rotated to (0, -1, 0), then shifted
    // The other order would give (2, -2, 3).
    TPositionVector q(1.0, 0.0, 0.0, 0);
    // r.Compose(t) shifts first to (2, 2, 3) and then rotates that to (2, -2, 3).
    EXPECT_TRUE(r.Compose(t).TransformPosition(q));
    ExpectVector(q, 2.0, -2.0, 3.0);
}

TEST(CompositeAffTransform, ComposeLeavesTheLeftOperandUnchanged) {
    // As the expected results below show, this reflection exchanges x and y.
    const TReflection swap(4);
    const TCompositeAffTransform c = swap.Compose(Shift(1.0, 0.0, 0.0));
    EXPECT_EQ(c.GetCount(), 2u);
    // Compose returns a new composite and leaves c at two entries; the enlargement, composed last,
    // is applied first in d.
    const TCompositeAffTransform d = c.Compose(TEnlargement(2.0));
    EXPECT_EQ(c.GetCount(), 2u);
    EXPECT_EQ(d.GetCount(), 3u);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    EXPECT_TRUE(c.TransformPosition(p));
    ExpectVector(p, 2.0, 2.0, 3.0); // shifted to (2, 2, 3), then swapped
    TPositionVector q(1.0, 2.0, 3.0, 0);
    EXPECT_TRUE(d.TransformPosition(q));
    ExpectVector(q, 4.0, 3.0, 6.0); // (2, 4, 6), (3, 4, 6), (4, 3, 6)
}

TEST(CompositeAffTransform, ChainHoldsTheNewestAtTheFrontAndAppliesItFirst) {
    // ((A o B) o C) holds [C, B, A].
    const TEnlargement a(10.0);
    const TTranslation b = Shift(1.0, 0.0, 0.0);
    const TReflection c(4);
    const TCompositeAffTransform chain =
        TCompositeAffTransform(TAffineTransformWrapper(&a)).Compose(b).Compose(c);
    ASSERT_EQ(chain.GetCount(), 3u);
    // GetWrapper(0) is the newest entry, C, and index 2 the oldest, A; the walk goes from index 0
    // upward.
    EXPECT_NE(dynamic_cast<const TReflection*>(chain.GetWrapper(0).GetTransformation()), nullptr);
    EXPECT_NE(dynamic_cast<const TTranslation*>(chain.GetWrapper(1).GetTransformation()), nullptr);
    EXPECT_NE(dynamic_cast<const TEnlargement*>(chain.GetWrapper(2).GetTransformation()), nullptr);
    TPositionVector p(1.0, 2.0, 3.0, 0);
    EXPECT_TRUE(chain.TransformPosition(p));
    ExpectVector(p, 30.0, 10.0, 30.0); // C: (2, 1, 3); B: (3, 1, 3); A: (30, 10, 30)
}

TEST(CompositeAffTransform, AppendPutsTheNewestInFrontAndTakesItsFlag) {
    TCompositeAffTransform composite;
    // Each Append adds at the front and copies the appended transformation's flag into the
    // composite.
    composite.Append(Shift(1.0, 0.0, 0.0));
    EXPECT_EQ(composite.IsDefined(), 1);
    composite.Append(TEnlargement(3.0));
    EXPECT_EQ(composite.IsDefined(), 1);
    // Trace: (1, 1, 1) is scaled by 3 to (3, 3, 3), then the shift adds 1 to x.
    TPositionVector p(1.0, 1.0, 1.0, 0);
    EXPECT_TRUE(composite.TransformPosition(p));
    ExpectVector(p, 4.0, 3.0, 3.0); // scaled first, then shifted
    // A default TRotation is undefined, so appending it sets the flag to 0 though both earlier
    // parts are defined.
    composite.Append(TRotation());
    EXPECT_EQ(composite.IsDefined(), 0);
}

TEST(CompositeAffTransform, AppendingACompositeToItselfDoublesIt) {
    TCompositeAffTransform composite;
    composite.Append(Shift(1.0, 2.0, 3.0));
    // The argument is the composite itself, holding one shift; afterwards there are two entries
    // and the origin moves twice, to (1, 2, 3) and then (2, 4, 6).
    composite.Append(composite);
    EXPECT_EQ(composite.GetCount(), 2u);
    TPositionVector p(0.0, 0.0, 0.0, 0);
    EXPECT_TRUE(composite.TransformPosition(p));
    ExpectVector(p, 2.0, 4.0, 6.0);
}

// ---- walking the list -----------------------------------------------------------------------

// The walk stops at the first refusal, and what the steps before it did is not kept.
TEST(CompositeAffTransform, TheWalkStopsAtTheFirstRefusal) {
    TCompositeAffTransform composite;
    // Appended first, the undefined rotation ends at the back of the list and is reached after the
    // shift.
    composite.Append(TRotation());          // undefined: refuses
    composite.Append(Shift(1.0, 0.0, 0.0)); // defined, applied first; sets the flag to 1
    EXPECT_EQ(composite.IsDefined(), 1);
    TPositionVector p(0.0, 0.0, 0.0, 0);
    EXPECT_FALSE(composite.TransformPosition(p));
    EXPECT_EQ(p.GetComponent(0), 0.0) << "the shift before the refusal is not kept";
    TFreeVector v(1.0, 2.0, 3.0, 0);
    // Unlike the empty composite, this one has flag 1, so a free vector goes through the list and
    // is refused at the undefined rotation.
    EXPECT_FALSE(composite.TransformVector(v));
    TRotationMatrix m;
    EXPECT_FALSE(composite.TransformOrientation(m));
}

TEST(CompositeAffTransform, AnEmptyWrapperInTheListRefuses) {
    // The empty wrapper comes first and so is applied last; the shift appended in front sets the
    // flag to 1, yet both walks fail on reaching the empty entry.
    TCompositeAffTransform composite(TAffineTransformWrapper(nullptr));
    composite.Append(Shift(1.0, 0.0, 0.0));
    EXPECT_EQ(composite.IsDefined(), 1);
    TPositionVector p(0.0, 0.0, 0.0, 0);
    EXPECT_FALSE(composite.TransformPosition(p));
    TFreeVector v(1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(composite.TransformVector(v));
    composite.Invert(); // skips the empty wrapper
    // Inversion reversed the list, moving the empty wrapper from index 1 to index 0, and kept both
    // entries.
    EXPECT_EQ(composite.GetCount(), 2u);
    EXPECT_TRUE(composite.GetWrapper(0).IsEmpty());
}

TEST(CompositeAffTransform, VectorsAndOrientationsWalkTheSameList) {
    const TZAxisRotation r(units::kPi / 2.0);
    // The list is [enlargement, rotation, shift]; a free vector (1, 0, 0) is doubled to (2, 0, 0)
    // and turned to (0, -2, 0), and the shift does not move it.
    const TCompositeAffTransform c = Shift(5.0, 5.0, 5.0).Compose(r).Compose(TEnlargement(2.0));
    TFreeVector v(1.0, 0.0, 0.0, 0);
    EXPECT_TRUE(c.TransformVector(v));
    ExpectVector(v, 0.0, -2.0, 0.0); // scaled, rotated, not shifted
    TRotationMatrix m(0, 0.1, 0.2, 0.3);
    // Only the rotation's matrix enters the expected orientation, left-multiplied onto m: the
    // enlargement and the translation leave orientations as they are.
    const TRotationMatrix expected = r.GetMatrix() * m;
    EXPECT_TRUE(c.TransformOrientation(m));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetRawElement(i, j), expected.GetRawElement(i, j));
        }
    }
}

// ---- inverse, copies, clones ----------------------------------------------------------------

TEST(CompositeAffTransform, InvertReversesTheListAndInvertsEachPart) {
    const TCompositeAffTransform forward =
        Shift(10.0, -20.0, 30.0).Compose(TRotation(0, 0.3, -0.2, 0.1)).Compose(TEnlargement(4.0));
    TCompositeAffTransform inverse = forward;
    // forward holds [enlargement, rotation, translation]; after Invert the order is reversed, so
    // the translation comes first and the enlargement last.
    inverse.Invert();
    EXPECT_NE(dynamic_cast<const TTranslation*>(inverse.GetWrapper(0).GetTransformation()),
              nullptr);
    EXPECT_NE(dynamic_cast<const TEnlargement*>(inverse.GetWrapper(2).GetTransformation()),
              nullptr);
    // The round trip is checked within 1e-12 rather than exactly, as the rotation there and back
    // rounds.
    TPositionVector p(100.0, 200.0, -300.0, 0);
    EXPECT_TRUE(forward.TransformPosition(p));
    EXPECT_TRUE(inverse.TransformPosition(p));
    EXPECT_NEAR(p.GetComponent(0), 100.0, 1e-12);
    EXPECT_NEAR(p.GetComponent(1), 200.0, 1e-12);
    EXPECT_NEAR(p.GetComponent(2), -300.0, 1e-12);
}

TEST(CompositeAffTransform, CopiesAndClonesAreDeep) {
    TCompositeAffTransform original = Shift(1.0, 2.0, 3.0).Compose(TEnlargement(2.0));
    TCompositeAffTransform copy(original);
    TCompositeAffTransform assigned;
    assigned = original;
    std::unique_ptr<TAAffineTransformation> clone = original.Clone();
    ASSERT_NE(dynamic_cast<TCompositeAffTransform*>(clone.get()), nullptr);
    EXPECT_EQ(copy.IsDefined(), 1);
    EXPECT_EQ(assigned.IsDefined(), 1);
    EXPECT_EQ(clone->IsDefined(), 1);
    EXPECT_NE(copy.GetWrapper(0).GetTransformation(), original.GetWrapper(0).GetTransformation());
    // Inverting original afterwards must not reach the copies: each still maps (1, 1, 1) by
    // scaling to (2, 2, 2) and shifting to (3, 4, 5).
    original.Invert();
    for (const TAAffineTransformation* t :
         {static_cast<const TAAffineTransformation*>(&copy),
          static_cast<const TAAffineTransformation*>(&assigned),
          static_cast<const TAAffineTransformation*>(clone.get())}) {
        TPositionVector p(1.0, 1.0, 1.0, 0);
        EXPECT_TRUE(t->TransformPosition(p));
        ExpectVector(p, 3.0, 4.0, 5.0);
    }
}

TEST(CompositeAffTransform, TransformsAttributesThroughTheFrame) {
    testing_support::TKindZeroFrame frame;
    // TReflection(1) acts first and, as the results show, negates x: (10, 20, 30) becomes (-10,
    // 20, 30) and the shift gives (-9, 22, 33).
    const TCompositeAffTransform c = Shift(1.0, 2.0, 3.0).Compose(TReflection(1));
    TSpatialPosition position(&frame, 10.0, 20.0, 30.0, 0);
    EXPECT_TRUE(c.TransformPositionAttribute(position));
    ExpectVector(position.GetVector(), -9.0, 22.0, 33.0);
    TSpatialVector vector(&frame);
    vector.SetVector(TFreeVector(10.0, 20.0, 30.0, 0));
    // A free vector attribute gets the reflection only; the translation leaves it at (-10, 20,
    // 30).
    EXPECT_TRUE(c.TransformVectorAttribute(vector));
    ExpectVector(vector.GetVector(), -10.0, 20.0, 30.0);
    // The frame count rose once for each accepted attribute transformation.
    EXPECT_EQ(frame.SetCount(), 2);

    const TCompositeAffTransform empty;
    // The refused transformation leaves both the frame count and the position unchanged.
    EXPECT_FALSE(empty.TransformPositionAttribute(position));
    EXPECT_EQ(frame.SetCount(), 2);
    ExpectVector(position.GetVector(), -9.0, 22.0, 33.0);
}

} // namespace
} // namespace kelvo
