/*
 * Checks how each of the four coordinate system ids treats position vectors and matrices: which
 * named accessor reaches which stored component, that a setter writes only a component the system
 * has and leaves the flag alone, that geodetic angles read back normalised, and that element
 * access and rotation handling depend on the system. The getter and setter tests are driven by the
 * kAccessors table, and every vector is built from kComponents, so a value read or left unchanged
 * identifies its index.
 */
#include <gtest/gtest.h>

#include <string>

#include "numeric/t3dmatrix.h"
#include "numeric/tpositionvector.h"
#include "numeric/units.h"
#include "transformations/tcoordsysfactory.h"

namespace kelvo {
namespace {

// Which component each named accessor reaches in a system; -1 where the system lacks it.
struct TAccessorRow {
    // id is the coordinate system id; each other field is the component index its accessor uses,
    // or -1.
    int id;
    int h, lambda, phi, x, y, z;
};

// For example, in system 1 phi reads component 0, lambda component 1 and h component 2, while x, y
// and z are absent.
const TAccessorRow kAccessors[] = {
    {0, -1, -1, -1, 0, 1, 2},
    {1, 2, 1, 0, -1, -1, -1},
    {2, 2, -1, -1, 0, 1, -1},
    {3, -1, -1, -1, 0, 1, -1},
};

// Components chosen inside [-pi, pi] so that angle getters return them unchanged.
constexpr double kComponents[3] = {1.25, -0.5, 3.0};

template <class TValue>
void ExpectReads(const TValue& value, int component, const std::string& what) {
    SCOPED_TRACE(what);
    // A missing component reads as flag 0 with value 0.0; a present one reads as flag 1 with the
    // stored value, compared exactly.
    if (component < 0) {
        EXPECT_EQ(value.IsDefined(), 0);
        EXPECT_EQ(value.GetValue(), 0.0);
    } else {
        EXPECT_EQ(value.IsDefined(), 1);
        EXPECT_EQ(value.GetValue(), kComponents[component]);
    }
}

TEST(CoordinateSystem, GettersReadTheirComponentOrGiveUndefinedZero) {
    for (const TAccessorRow& row : kAccessors) {
        SCOPED_TRACE("system " + std::to_string(row.id));
        const TPositionVector p(kComponents[0], kComponents[1], kComponents[2], row.id);
        ExpectReads(p.GetH(), row.h, "h");
        ExpectReads(p.GetX(), row.x, "x");
        ExpectReads(p.GetY(), row.y, "y");
        ExpectReads(p.GetZ(), row.z, "z");
        // Angles are read through GetRadians rather than GetValue, so they are checked here
        // instead of through ExpectReads.
        const TAngle lambda = p.GetLambda();
        const TAngle phi = p.GetPhi();
        EXPECT_EQ(lambda.IsDefined(), row.lambda < 0 ? 0 : 1);
        EXPECT_EQ(lambda.GetRadians(), row.lambda < 0 ? 0.0 : kComponents[row.lambda]);
        EXPECT_EQ(phi.IsDefined(), row.phi < 0 ? 0 : 1);
        EXPECT_EQ(phi.GetRadians(), row.phi < 0 ? 0.0 : kComponents[row.phi]);
    }
}

// A setter stores into its component and returns true, or returns false and changes nothing;
// either way the vector's flag stays.
template <class TSet> void ExpectWrites(int id, int component, TSet set, const std::string& what) {
    SCOPED_TRACE(what);
    TPositionVector p(kComponents[0], kComponents[1], kComponents[2], id);
    // The flag is set to 7, a value no setter below produces, so finding it unchanged afterwards
    // shows the setter did not touch it.
    p.SetDefined(7);
    EXPECT_EQ(set(p), component >= 0);
    for (int i = 0; i < 3; ++i) {
        // The written component must hold -2.0 and every other component its original value.
        EXPECT_EQ(p.GetComponent(i), i == component ? -2.0 : kComponents[i]) << "component " << i;
    }
    EXPECT_EQ(p.IsDefined(), 7);
}

TEST(CoordinateSystem, SettersStoreTheirComponentOrRefuse) {
    // An undefined value still passes its real: only the stored real is used.
    TLength undefinedLength(-2.0);
    undefinedLength.SetDefined(0);
    // -2.0 lies within [-pi, pi], so the angle setters are expected to store it unchanged.
    const TAngle angle(-2.0);
    for (const TAccessorRow& row : kAccessors) {
        SCOPED_TRACE("system " + std::to_string(row.id));
        ExpectWrites(
            row.id, row.h, [&](TPositionVector& p) { return p.SetH(undefinedLength); }, "h");
        ExpectWrites(
            row.id, row.x, [&](TPositionVector& p) { return p.SetX(undefinedLength); }, "x");
        ExpectWrites(
            row.id, row.y, [&](TPositionVector& p) { return p.SetY(undefinedLength); }, "y");
        ExpectWrites(
            row.id, row.z, [&](TPositionVector& p) { return p.SetZ(undefinedLength); }, "z");
        ExpectWrites(
            row.id, row.lambda, [&](TPositionVector& p) { return p.SetLambda(angle); }, "lambda");
        ExpectWrites(
            row.id, row.phi, [&](TPositionVector& p) { return p.SetPhi(angle); }, "phi");
    }
}

TEST(CoordinateSystem, GeodeticAnglesReadBackNormalised) {
    const TPositionVector p(4.0, -4.0, 0.0, 1);
    // With id 1, phi is component 0 and lambda component 1; 4.0 exceeds pi and reads back as 4 -
    // 2pi, about -2.283, while -4.0 reads back as about 2.283.
    EXPECT_NEAR(p.GetPhi().GetRadians(), 4.0 - 2.0 * units::kPi, 1e-15);
    EXPECT_NEAR(p.GetLambda().GetRadians(), -4.0 + 2.0 * units::kPi, 1e-15);
}

// A defined matrix of the system with a recognisable element (1, 2).
T3DMatrix DefinedMatrixIn(int id) {
    T3DMatrix m(id);
    m.SetRawElement(1, 2, 0.75);
    m.SetDefined(1);
    return m;
}

TEST(CoordinateSystem, ElementAccessIsRawExceptIn2DCartesian) {
    for (int id : {0, 1, 2}) {
        SCOPED_TRACE("system " + std::to_string(id));
        T3DMatrix m = DefinedMatrixIn(id);
        // For ids 0 to 2, SetElement succeeds, GetElement returns the raw value 0.75, and the flag
        // stays 1.
        EXPECT_TRUE(m.SetElement(2, 0, -3.5));
        EXPECT_EQ(m.GetRawElement(2, 0), -3.5);
        EXPECT_EQ(m.GetElement(1, 2), 0.75);
        EXPECT_EQ(m.IsDefined(), 1);
    }
    T3DMatrix plane = DefinedMatrixIn(3);
    // In system 3 SetElement fails and clears the flag, element (2, 0) stays 0.0, and GetElement
    // gives 0.0 although the raw element holds 0.75.
    EXPECT_FALSE(plane.SetElement(2, 0, -3.5));
    EXPECT_EQ(plane.GetRawElement(2, 0), 0.0);
    EXPECT_EQ(plane.GetElement(1, 2), 0.0);
    EXPECT_EQ(plane.IsDefined(), 0);
}

TEST(CoordinateSystem, OnlyThe3DCartesianSystemHandlesRotations) {
    const TCoordSysFactory& factory = TCoordSysFactory::Instance();
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE("system " + std::to_string(id));
        const TVCoordinateSystem& system = factory.FindCoordSys(id);
        T3DMatrix m = DefinedMatrixIn(id);
        // Outside system 0, building a rotation fails and clears the flag; element (0, 0) stays
        // 0.0 and element (1, 2) stays 0.75, so no rotation is written.
        EXPECT_FALSE(system.BuildRotationMatrix(m, 0, 0.1, 0.2, 0.3));
        EXPECT_EQ(m.IsDefined(), 0);
        EXPECT_EQ(m.GetRawElement(0, 0), 0.0);
        EXPECT_EQ(m.GetRawElement(1, 2), 0.75);

        m = DefinedMatrixIn(id);
        EXPECT_FALSE(system.SetIdentity(m));
        EXPECT_EQ(m.IsDefined(), 0);
        EXPECT_EQ(m.GetRawElement(0, 0), 0.0);

        // These systems also give no rotation element and no defined angle, even from a defined
        // matrix.
        EXPECT_EQ(system.GetRotationElement(DefinedMatrixIn(id), 1, 2), 0.0);
        const TAngleTriple angles = system.ExtractAngles(DefinedMatrixIn(id), 0);
        EXPECT_EQ(
            angles.fFirst.IsDefined() + angles.fSecond.IsDefined() + angles.fThird.IsDefined(), 0);
    }
    const TVCoordinateSystem& cartesian = factory.FindCoordSys(0);
    T3DMatrix m = DefinedMatrixIn(0);
    // System 0 accepts a matrix with flag 0: SetIdentity sets the flag to 1 and overwrites the
    // 0.75.
    m.SetDefined(0);
    EXPECT_TRUE(cartesian.SetIdentity(m));
    EXPECT_EQ(m.IsDefined(), 1);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(m.GetRawElement(row, col), row == col ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(cartesian.GetRotationElement(DefinedMatrixIn(0), 1, 2), 0.75);
}

} // namespace
} // namespace kelvo
