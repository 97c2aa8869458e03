#ifndef KELVO_NUMERIC_TROTATIONMATRIX_H
#define KELVO_NUMERIC_TROTATIONMATRIX_H

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tangletriple.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

// A 3x3 rotation matrix bound to the 3D Cartesian system (id 0), which builds it from three
// angles in radians and gives them back (conventions in T3DCartesianCoordSys; convention 0,
// R = R3(kappa) R2(phi) R1(omega), is the one of the similarity transformation).
//
// Products are formed only when both operands are defined (the result takes their common
// flag) and bound to the same system, 0 or 3; otherwise the result keeps its start: the
// identity with flag 0 for a matrix, a zero vector with flag 0 for a vector. No operation
// throws.
class TRotationMatrix : public TACoordSysMatrix {
public:
    // The identity, flag 0.
    TRotationMatrix();
    // Built from the angles a, b, c (radians) in this convention (0 or 1), flag 1. Any other
    // convention gives the identity with flag 0.
    TRotationMatrix(int convention, double a, double b, double c);
    TRotationMatrix(const TRotationMatrix& other) = default;
    TRotationMatrix& operator=(const TRotationMatrix& other) = default;
    virtual ~TRotationMatrix() = default;

    // Element (i, j) taken from (j, i); the flag is this one's.
    virtual TRotationMatrix Transpose() const;

    // Id 0 binds to the 3D Cartesian system; any other id makes the matrix zero, undefined and
    // unbound.
    using TACoordSysMatrix::SetCoordSys;

    // The rotation element read of the bound system (0.0 outside the 3D Cartesian system).
    double GetElement(int row, int col) const;
    // The angles the matrix was built from, as (first, second, third); see
    // T3DCartesianCoordSys for the formulas and the defined flags. Three undefined zero angles
    // for an unbound matrix or a convention other than 0 and 1.
    TAngleTriple ExtractAngles(int convention) const;

    // (i, j) = sum over k of this(i, k) * other(k, j), accumulated from 0.0 in rising k.
    TRotationMatrix operator*(const TACoordSysMatrix& other) const;
    // Component i = row i times (GetX, GetY, GetZ) in TLength arithmetic, written with SetX,
    // SetY, SetZ into a vector bound to the operand's system. An undefined coordinate (z in
    // the 2D system) makes every sum undefined, which stores 0.0.
    TFreeVector operator*(const TFreeVector& vector) const;
    TPositionVector operator*(const TPositionVector& vector) const;
};

} // namespace kelvo

#endif
