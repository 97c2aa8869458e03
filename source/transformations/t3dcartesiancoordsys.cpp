/*
 * Stores x, y and z in components 0 to 2, and builds, decomposes and resets 3x3 rotation matrices
 * through the matrix's raw element access. BuildRotationMatrix normalises the three angles, zeroes
 * trig noise and writes the nine products of the chosen convention. ExtractAngles inverts those
 * products with atan2.
 */
#include "transformations/t3dcartesiancoordsys.h"

#include <cmath>

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tacoordsysvector.h"

namespace kelvo {

namespace {

// Cosines and sines this small are rounding noise of a right angle (cos(pi/2) is 6.1e-17);
// they are replaced by exact zeros so that such rotations give exact matrices.
constexpr double kTrigZero = 4.440892098500626e-16;

// The bound is inclusive, so a value of exactly kTrigZero also becomes 0.0; anything larger is
// kept as computed.
double CleanTrig(double value) {
    return std::fabs(value) <= kTrigZero ? 0.0 : value;
}

// atan2 of the two arguments as a defined angle, undefined when both are zero.
TAngle DefinedAtan2(double y, double x) {
    TAngle angle;
    angle.SetRadians(std::atan2(y, x));
    // Negative zeros compare equal to 0.0, so atan2(-0.0, 0.0) is flagged undefined too.
    angle.SetDefined(y == 0.0 && x == 0.0 ? 0 : 1);
    return angle;
}

} // namespace

TLength T3DCartesianCoordSys::GetX(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(0));
}

TLength T3DCartesianCoordSys::GetY(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(1));
}

TLength T3DCartesianCoordSys::GetZ(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(2));
}

bool T3DCartesianCoordSys::SetX(TACoordSysVector& vector, const TLength& x) const {
    vector.SetComponent(0, x.GetValue());
    return true;
}

bool T3DCartesianCoordSys::SetY(TACoordSysVector& vector, const TLength& y) const {
    vector.SetComponent(1, y.GetValue());
    return true;
}

bool T3DCartesianCoordSys::SetZ(TACoordSysVector& vector, const TLength& z) const {
    vector.SetComponent(2, z.GetValue());
    return true;
}

bool T3DCartesianCoordSys::BuildRotationMatrix(TACoordSysMatrix& matrix, int convention, double a,
                                               double b, double c) const {
    // The convention is checked before anything is written. SetIdentity sets the flag to 1, so the
    // flag must be set to 0 after it.
    if (convention != 0 && convention != 1) {
        SetIdentity(matrix);
        matrix.SetDefined(0);
        return false;
    }
    // The angles are normalised first, as TAngle values.
    const TAngle angleA(a);
    const TAngle angleB(b);
    const TAngle angleC(c);
    // Each value is cleaned on its own: for an angle of pi the sine (about 1.2e-16) becomes 0.0
    // while the cosine stays -1.
    const double cA = CleanTrig(angleA.Cos());
    const double sA = CleanTrig(angleA.Sin());
    const double cB = CleanTrig(angleB.Cos());
    const double sB = CleanTrig(angleB.Sin());
    const double cC = CleanTrig(angleC.Cos());
    const double sC = CleanTrig(angleC.Sin());

    // The products are written out (and evaluated left to right) rather than formed by
    // multiplying the elementary matrices, which fixes the rounding of every element.
    double r[3][3];
    // Example: a = pi/2, b = c = 0 gives cA = 0 and sA = 1, with the other cosines 1 and sines 0.
    // The rows are then [1, 0, 0], [0, 0, 1], [0, -1, 0], which is R1(pi/2).
    if (convention == 0) {
        r[0][0] = cC * cB;
        r[0][1] = sC * cA + cC * sB * sA;
        r[0][2] = sC * sA - cC * sB * cA;
        r[1][0] = -sC * cB;
        r[1][1] = cC * cA - sC * sB * sA;
        r[1][2] = cC * sA + sC * sB * cA;
        r[2][0] = sB;
        r[2][1] = -cB * sA;
        r[2][2] = cB * cA;
    } else {
        // With R1(a) as the middle factor, a alone sets element [2][1] to -sA.
        r[0][0] = cB * cC + sC * sA * sB;
        r[0][1] = sC * cA;
        r[0][2] = -cC * sB + sC * sA * cB;
        r[1][0] = -sC * cB + cC * sA * sB;
        r[1][1] = cA * cC;
        r[1][2] = sC * sB + cC * sA * cB;
        r[2][0] = cA * sB;
        r[2][1] = -sA;
        r[2][2] = cB * cA;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SetElement(matrix, row, col, r[row][col]);
        }
    }
    return true;
}

TAngleTriple T3DCartesianCoordSys::ExtractAngles(const TACoordSysMatrix& matrix,
                                                 int convention) const {
    auto r = [&](int row, int col) { return matrix.GetRawElement(row, col); };
    TAngleTriple angles;
    if (convention == 0) {
        // Example: the R1(pi/2) matrix above gives first = atan2(1, 0) = pi/2, third = atan2(0.0,
        // 1) = 0 and second = atan2(0, 1) = 0.
        angles.fFirst = DefinedAtan2(-r(2, 1), r(2, 2));
        angles.fThird = DefinedAtan2(-r(1, 0), r(0, 0));
        // For a matrix built by convention 0, R00^2 + R10^2 is cB^2, so the root is |cos b| and
        // any input b in [-pi/2, pi/2] comes back unchanged.
        angles.fSecond =
            DefinedAtan2(r(2, 0), std::sqrt(std::pow(r(0, 0), 2.0) + std::pow(r(1, 0), 2.0)));
    } else if (convention == 1) {
        angles.fSecond = DefinedAtan2(r(2, 0), r(2, 2));
        // Under convention 1, R21 is -sA and R11^2 + R01^2 is cA^2, so first is atan2(sA, |cA|).
        // The other two quotients hold a factor cA on both sides, which cancels only while cA is
        // positive.
        angles.fFirst =
            DefinedAtan2(-r(2, 1), std::sqrt(std::pow(r(1, 1), 2.0) + std::pow(r(0, 1), 2.0)));
        angles.fThird = DefinedAtan2(r(0, 1), r(1, 1));
    }
    return angles;
}

// The nine elements go through SetElement one by one, and the flag is set only once all of them
// are written.
bool T3DCartesianCoordSys::SetIdentity(TACoordSysMatrix& matrix) const {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SetElement(matrix, row, col, row == col ? 1.0 : 0.0);
        }
    }
    matrix.SetDefined(1);
    return true;
}

bool T3DCartesianCoordSys::SetElement(TACoordSysMatrix& matrix, int row, int col,
                                      double value) const {
    matrix.SetRawElement(row, col, value);
    return true;
}

// This is the same raw read as GetElement, so for this system both reads always agree.
double T3DCartesianCoordSys::GetRotationElement(const TACoordSysMatrix& matrix, int row,
                                                int col) const {
    return matrix.GetRawElement(row, col);
}

double T3DCartesianCoordSys::GetElement(const TACoordSysMatrix& matrix, int row, int col) const {
    return matrix.GetRawElement(row, col);
}

} // namespace kelvo
