/*
 * Tests the spatial attributes (position, free vector, orientation) and the status they carry. It
 * checks how status kinds map to dimension classes, how attributes share or copy a status through
 * shared handles, and how storing a vector changes the status kind. It also covers reads and
 * writes through the attribute's frame and conversions into another frame. TTestFrame answers only
 * in coordinate kind 0 and, when converting a position, adds its own fixed translation, so each
 * result can be traced by plain addition.
 */
#include <gtest/gtest.h>

#include <memory>

#include "numeric/tangle.h"
#include "points/taspatialattribute.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "testframe.h"

namespace kelvo {
namespace {

using testing::TTestFrame;

// Exact comparison is enough here: every value either passes through unchanged or comes from
// adding whole numbers, such as 1.0 + 100.0 = 101.0, which doubles hold exactly.
void ExpectComponents(const TACoordSysVector& v, double c0, double c1, double c2) {
    EXPECT_EQ(v.GetComponent(0), c0);
    EXPECT_EQ(v.GetComponent(1), c1);
    EXPECT_EQ(v.GetComponent(2), c2);
}

// Per the table, kinds 3 to 5 give class 1, 6 to 8 give class 2 and 9 gives class 3; 10, -1 and 0
// to 2 give class 0.
TEST(SpatialStatus, DimensionClassOfEveryStatusKind) {
    struct Case {
        int kind;
        int dimensionClass;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1},
                          {5, 1},  {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 0}};
    for (const Case& c : cases) {
        TSpatialStatus status;
        status.SetStatusKind(c.kind);
        EXPECT_EQ(status.GetDimensionClass(), c.dimensionClass) << "kind " << c.kind;
        // The attribute forwards to its status.
        TSpatialPosition position(nullptr);
        position.SetStatusKind(c.kind);
        EXPECT_EQ(position.GetDimensionClass(), c.dimensionClass) << "kind " << c.kind;
    }
}

// A default-built attribute owns a status whose kind and three auxiliary values all read zero.
TEST(SpatialStatus, FreshStatusHoldsZeros) {
    const TSpatialVector vector(nullptr);
    EXPECT_EQ(vector.GetStatusKind(), 0);
    EXPECT_EQ(vector.GetAux1(), 0);
    EXPECT_EQ(vector.GetAux2(), 0);
    EXPECT_EQ(vector.GetAux3(), 0);
}

// The weak pointer watches the first status without keeping it alive, so expiry shows exactly when
// its last shared handle is dropped.
TEST(SpatialStatus, SharedHandleSharesTheStatusAndTheLastReleaseDeletesIt) {
    std::weak_ptr<TSpatialStatus> watched;
    {
        TSpatialPosition first(nullptr);
        TSpatialOrientation second(nullptr);
        // Every attribute starts with a status of its own.
        EXPECT_NE(first.GetStatus(), second.GetStatus());

        // Once the handle is shared, a change made through either attribute is seen through the
        // other: kind 7 set on the orientation reads back from the position, and 7 falls in class
        // 2.
        second.SetStatus(first.GetStatus());
        watched = first.GetStatus();
        second.SetStatusKind(7);
        first.GetStatus()->SetAux2(42);
        EXPECT_EQ(first.GetStatusKind(), 7);
        EXPECT_EQ(second.GetAux2(), 42);
        EXPECT_EQ(first.GetDimensionClass(), 2);

        // A copy takes the kind into a fresh status of its own (and nothing else).
        TSpatialPosition copy(first);
        EXPECT_NE(copy.GetStatus(), first.GetStatus());
        EXPECT_EQ(copy.GetStatusKind(), 7);
        EXPECT_EQ(copy.GetAux2(), 0);

        // A null handle is not taken: the attribute keeps its status.
        second.SetStatus(nullptr);
        EXPECT_EQ(second.GetStatusKind(), 7);

        // The first attribute lets go of the shared status, but the orientation still holds it
        // until the end of the scope.
        first.SetStatus(std::make_shared<TSpatialStatus>());
        EXPECT_FALSE(watched.expired()) << "still held by the second attribute";
    }
    EXPECT_TRUE(watched.expired());
}

// The last constructor argument sets the coordinate system id of the stored vector, and the status
// kind is then 2 as well.
TEST(SpatialPosition, ConstructionSetsStatusKind) {
    TTestFrame frame("F");
    const TSpatialPosition empty(&frame);
    EXPECT_EQ(empty.GetStatusKind(), 0);
    EXPECT_TRUE(empty.GetVector().IsUndefined());
    EXPECT_EQ(empty.GetVector().GetCoordSysId(), 0);
    EXPECT_EQ(empty.GetFrame(), &frame);

    const TSpatialPosition given(&frame, 1.0, 2.0, 3.0, 2);
    EXPECT_EQ(given.GetStatusKind(), 2);
    EXPECT_EQ(given.GetVector().GetCoordSysId(), 2);
    ExpectComponents(given.GetVector(), 1.0, 2.0, 3.0);
}

TEST(SpatialPosition, StoringAVectorUpdatesTheStatusKind) {
    // (status kind before, vector defined) -> status kind after; the free vector follows the
    // same rule.
    struct Case {
        int before;
        bool defined;
        int after;
    };
    // A defined vector moves kind 0 to 2 and leaves any other kind (2, 9, -4) as it was; an
    // undefined vector sets the kind to 0, even from 9.
    const Case cases[] = {{0, true, 2},   {2, true, 2},  {9, true, 9},
                          {-4, true, -4}, {0, false, 0}, {9, false, 0}};
    for (const Case& c : cases) {
        TPositionVector p(1.0, 2.0, 3.0, 0);
        TFreeVector f(1.0, 2.0, 3.0, 0);
        if (!c.defined) {
            p.SetDefined(0);
            f.SetDefined(0);
        }
        TSpatialPosition position(nullptr);
        position.SetStatusKind(c.before);
        position.SetVector(p);
        EXPECT_EQ(position.GetStatusKind(), c.after) << c.before << " " << c.defined;
        // SetVector stores the components whether or not the vector is defined; only the status
        // kind depends on that.
        ExpectComponents(position.GetVector(), 1.0, 2.0, 3.0);

        TSpatialVector vector(nullptr);
        vector.SetStatusKind(c.before);
        vector.SetVector(f);
        EXPECT_EQ(vector.GetStatusKind(), c.after) << c.before << " " << c.defined;
    }
}

// FromVector hands the vector to the frame's SetPositionVector, and the status kind follows the
// same 0 to 2 rule as SetVector.
TEST(SpatialPosition, ReadsAndWritesThroughItsFrame) {
    TTestFrame frame("F");
    TSpatialPosition position(&frame);
    position.FromVector(TPositionVector(10.0, 20.0, 30.0, 0));
    EXPECT_EQ(position.GetStatusKind(), 2);

    TPositionVector out(3);
    position.ToVector(out, 0);
    ExpectComponents(out, 10.0, 20.0, 30.0);
    EXPECT_EQ(out.IsDefined(), 1);
    // A kind the frame does not answer in gives an empty vector.
    position.ToVector(out, 1);
    EXPECT_TRUE(out.IsUndefined());

    // A kind the frame does not store is ignored; the position keeps its vector.
    position.FromVector(TPositionVector(0.1, 0.2, 5.0, 1));
    ExpectComponents(position.GetVector(), 10.0, 20.0, 30.0);

    // An undefined vector is not handed to the frame: only the status kind becomes 0.
    TPositionVector undefined(1.0, 1.0, 1.0, 0);
    undefined.SetDefined(0);
    position.FromVector(undefined);
    EXPECT_EQ(position.GetStatusKind(), 0);
    ExpectComponents(position.GetVector(), 10.0, 20.0, 30.0);

    // Without a frame there is nobody to ask.
    const TSpatialPosition loose(nullptr, 1.0, 2.0, 3.0, 0);
    // The loose position holds 1, 2, 3, but ToVector asks the frame, and with no frame the result
    // is undefined.
    loose.ToVector(out, 0);
    EXPECT_TRUE(out.IsUndefined());
}

// The source reads kind 2 because building it with a defined kind-0 vector applies the 0 to 2
// rule.
TEST(SpatialPosition, CopyIsDeep) {
    TTestFrame frame("F");
    const TSpatialPosition source(&frame, 1.0, 2.0, 3.0, 0);
    TSpatialPosition copy(source);
    copy.SetVector(TPositionVector(7.0, 8.0, 9.0, 0));
    copy.SetStatusKind(9);
    ExpectComponents(source.GetVector(), 1.0, 2.0, 3.0);
    EXPECT_EQ(source.GetStatusKind(), 2);
    EXPECT_EQ(copy.GetFrame(), &frame);
}

// The conversion is asked of the frame the position is in now, not of the target. Here FROM adds
// 100, 200 and 300, so 1, 2, 3 become 101, 202, 303, and FROM's counter goes to 1.
TEST(SpatialPosition, ConvertToGoesThroughItsOwnFrame) {
    TTestFrame from("FROM", 100.0, 200.0, 300.0);
    TTestFrame to("TO");
    TSpatialPosition position(&from, 1.0, 2.0, 3.0, 0);

    // Already there: nothing asked, nothing changed.
    EXPECT_TRUE(position.ConvertTo(&from));
    EXPECT_EQ(from.GetConversionCount(), 0);
    ExpectComponents(position.GetVector(), 1.0, 2.0, 3.0);

    EXPECT_TRUE(position.ConvertTo(&to));
    EXPECT_EQ(from.GetConversionCount(), 1);
    EXPECT_EQ(position.GetFrame(), &to);
    ExpectComponents(position.GetVector(), 101.0, 202.0, 303.0);

    // No frame to convert into, or none to convert from: refused without asking a frame.
    EXPECT_FALSE(position.ConvertTo(nullptr));
    EXPECT_EQ(position.GetFrame(), &to);
    TSpatialPosition loose(nullptr, 1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(loose.ConvertTo(&to));
    // With no frame on either side the position already counts as being there, so this answers
    // true.
    EXPECT_TRUE(loose.ConvertTo(nullptr));

    // A frame without a route answers false.
    to.Refuse();
    EXPECT_FALSE(position.ConvertTo(&from));
    EXPECT_EQ(position.GetFrame(), &to);
}

// A free vector goes through ConvertVector, which only changes its frame. The null target is
// refused before any frame is asked, so the count stays at 1.
TEST(SpatialVector, ConvertsAndStoresThroughItsFrame) {
    TTestFrame from("FROM", 100.0, 200.0, 300.0);
    TTestFrame to("TO");
    TSpatialVector vector(&from);
    EXPECT_EQ(vector.GetStatusKind(), 0);
    EXPECT_TRUE(vector.GetVector().IsUndefined());

    vector.FromVector(TFreeVector(1.0, 2.0, 3.0, 0));
    EXPECT_EQ(vector.GetStatusKind(), 2);
    TFreeVector out(3);
    vector.ToVector(out, 0);
    ExpectComponents(out, 1.0, 2.0, 3.0);

    EXPECT_TRUE(vector.ConvertTo(&to));
    EXPECT_EQ(vector.GetFrame(), &to);
    EXPECT_FALSE(vector.ConvertTo(nullptr));
    EXPECT_EQ(from.GetConversionCount(), 1);
}

// The orientation built from kind 0 and three angles must match, element by element, a rotation
// matrix built from the same kind and angles; its status kind becomes 2.
TEST(SpatialOrientation, BuiltFromThreeAnglesAndKeepsItsKindOnStoring) {
    TTestFrame frame("F");
    const TAngle omega(0.1);
    const TAngle phi(-0.2);
    const TAngle kappa(0.3);
    TSpatialOrientation orientation(0, omega, phi, kappa, &frame);
    EXPECT_EQ(orientation.GetStatusKind(), 2);
    const TRotationMatrix expected(0, 0.1, -0.2, 0.3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(orientation.GetVector().GetElement(i, j), expected.GetElement(i, j));
        }
    }

    const TSpatialOrientation empty(&frame);
    EXPECT_EQ(empty.GetStatusKind(), 0);
    EXPECT_TRUE(empty.GetVector().IsUndefined());

    // Storing an undefined matrix does not touch the kind of an orientation.
    orientation.SetStatusKind(5);
    // Unlike a position, where an undefined vector resets the kind to 0, an orientation keeps kind
    // 5 here.
    orientation.FromVector(TRotationMatrix());
    EXPECT_EQ(orientation.GetStatusKind(), 5);
    EXPECT_TRUE(orientation.GetVector().IsUndefined());

    // The copy owns its matrix and takes the kind.
    const TSpatialOrientation source(0, omega, phi, kappa, &frame);
    // The copy takes the source's kind 2; clearing its matrix afterwards leaves the source's
    // matrix defined.
    TSpatialOrientation copy(source);
    copy.SetVector(TRotationMatrix());
    EXPECT_EQ(source.GetVector().IsDefined(), 1);
    EXPECT_EQ(copy.GetStatusKind(), 2);
    TRotationMatrix out;
    // ToVector goes through the frame in kind 0, so it returns the source's own matrix.
    source.ToVector(out, 0);
    EXPECT_EQ(out.GetElement(2, 0), expected.GetElement(2, 0));
}

} // namespace
} // namespace kelvo
