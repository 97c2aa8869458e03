#ifndef KELVO_TRANSFORMATIONS_T3DCARTESIANCOORDSYS_H
#define KELVO_TRANSFORMATIONS_T3DCARTESIANCOORDSYS_H

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

// Three-dimensional Cartesian system (id 0): components x, y, z in metres. The only system
// that builds rotation matrices, gives their angles back and sets the identity; its element
// access is the raw access of the matrix.
//
// Rotation conventions, angles a, b, c in radians:
//   0: R = R3(c) R2(b) R1(a), with a = omega, b = phi, c = kappa and
//      R1(w) = [[1, 0, 0], [0, cw, sw], [0, -sw, cw]],
//      R2(p) = [[cp, 0, -sp], [0, 1, 0], [sp, 0, cp]],
//      R3(k) = [[ck, sk, 0], [-sk, ck, 0], [0, 0, 1]];
//   1: R = R3(c) R1(a) R2(b).
// Every cosine and sine of magnitude <= 4.440892098500626e-16 is taken as exactly 0.0, so
// right angles give exact zeros and ones.
class T3DCartesianCoordSys final : public TACoordinateSystem {
public:
    T3DCartesianCoordSys() = default;

    TLength GetX(const TACoordSysVector& vector) const override;
    TLength GetY(const TACoordSysVector& vector) const override;
    TLength GetZ(const TACoordSysVector& vector) const override;
    bool SetX(TACoordSysVector& vector, const TLength& x) const override;
    bool SetY(TACoordSysVector& vector, const TLength& y) const override;
    bool SetZ(TACoordSysVector& vector, const TLength& z) const override;

    // Conventions 0 and 1 write all nine elements and return true, leaving the flag to the
    // caller. Any other convention writes the identity, sets the flag to 0 and returns false.
    bool BuildRotationMatrix(TACoordSysMatrix& matrix, int convention, double a, double b,
                             double c) const override;
    // Convention 0: first = atan2(-R21, R22), second = atan2(R20, sqrt(R00^2 + R10^2)),
    // third = atan2(-R10, R00); so first and third lie in [-pi, pi], second in
    // [-pi/2, pi/2]. Convention 1: first = atan2(-R21, sqrt(R11^2 + R01^2)),
    // second = atan2(R20, R22), third = atan2(R01, R11).
    // Defined flags: an angle is undefined exactly when both arguments of its atan2 are zero
    // (gimbal lock, or a zero matrix), and then holds what atan2 gives for them. For
    // convention 0 that is: first undefined when R22 and R21 are both 0, third when R00 and
    // R10 are both 0, second when R20 and R00 and R10 are all 0. The matrix's own flag is not
    // consulted. Any other convention gives three undefined zero angles.
    TAngleTriple ExtractAngles(const TACoordSysMatrix& matrix, int convention) const override;
    bool SetIdentity(TACoordSysMatrix& matrix) const override;
    bool SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const override;
    double GetRotationElement(const TACoordSysMatrix& matrix, int row, int col) const override;
    double GetElement(const TACoordSysMatrix& matrix, int row, int col) const override;
};

} // namespace kelvo

#endif
