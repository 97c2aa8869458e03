#ifndef KELVO_NUMERIC_T3DMATRIX_H
#define KELVO_NUMERIC_T3DMATRIX_H

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tdouble.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

// A general 3x3 matrix bound to any of the coordinate systems: reflections, vectors turned
// into rows. The arithmetic works on the raw elements; SetDiagonal writes through the system.
//
// Products with a matrix or a position need both operands defined and bound to the same
// system; the product with a free vector needs that system to be Cartesian (0 or 3) as well.
// A refused product keeps its start: a zero matrix bound to this matrix's system, or a zero
// vector bound to the operand's system, with flag 0. No operation throws.
class T3DMatrix : public TACoordSysMatrix {
public:
    // Nine zeros, flag 0, bound to the system of this id; an id the factory does not hold
    // ends the program.
    explicit T3DMatrix(int coordSysId);
    T3DMatrix(const T3DMatrix& other) = default;
    virtual ~T3DMatrix() = default;

    // Every element takes the value; the flag is not changed.
    virtual void Fill(const double& value);
    // Elements, flag and binding of the source.
    virtual T3DMatrix& operator=(const T3DMatrix& other);
    // Every element times the factor's real; defined (with the common flag) only when both
    // are defined, otherwise zero with flag 0.
    virtual T3DMatrix operator*(const TDouble& factor) const;
    // Every element times the factor, whatever the flag; the flag is copied.
    virtual T3DMatrix operator*(const double& factor) const;
    // Component i = row i times (GetX, GetY, GetZ) in TLength arithmetic, written with SetX,
    // SetY, SetZ. An undefined coordinate of the operand's system makes every sum undefined,
    // which stores 0.0.
    virtual TFreeVector operator*(const TFreeVector& vector) const;
    virtual TPositionVector operator*(const TPositionVector& vector) const;
    // (i, j) = sum over k of this(i, k) * other(k, j), accumulated from 0.0 in rising k.
    virtual T3DMatrix operator*(const T3DMatrix& other) const;
    virtual T3DMatrix& operator*=(const T3DMatrix& other);
    // Element (i, j) taken from (j, i); the flag is this one's.
    virtual T3DMatrix Transpose() const;
    // A copy inverted by InvertInPlace: an undefined zero matrix when that fails.
    virtual T3DMatrix Inverse() const;
    // Diagonal value, 0.0 elsewhere, written through the system (a system that refuses the
    // write leaves the elements as they were); then flag 1 and true.
    virtual bool SetDiagonal(const double& value);

    // Replaces the matrix by its inverse, the adjugate times 1/determinant, keeping the flag,
    // and returns true. An undefined matrix, or one whose determinant is exactly 0.0, becomes
    // all zeros with flag 0 and the result is false.
    bool InvertInPlace();

private:
    friend class TACoordSysVector;
    // Nine zeros, flag 0, bound like the model (unbound for an unbound model).
    static T3DMatrix ZeroLike(const TACoordSysMatrix& model);
    // Nine zeros, flag 0, unbound.
    T3DMatrix() = default;
};

} // namespace kelvo

#endif
