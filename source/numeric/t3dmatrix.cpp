/*
 * Implements the T3DMatrix products and inversion on the raw elements, leaving the arithmetic to
 * the MultiplyInto helpers of TACoordSysMatrix. Each product starts from a zero result bound like
 * one operand. It checks the common flag from CommonDefinition and the systems, and only then
 * fills and flags the result, so a refused product returns that untouched start. Transpose and
 * Inverse work on a copy and leave the source unchanged.
 */
#include "numeric/t3dmatrix.h"

namespace kelvo {

namespace {

// Both operands bound to one system.
bool SameSystem(int leftId, int rightId) {
    // The -1 test keeps two unbound operands from counting as one system: ids -1 and -1 give
    // false, while 0 and 0 give true.
    return leftId != -1 && leftId == rightId;
}

} // namespace

T3DMatrix::T3DMatrix(int coordSysId) {
    BindTo(coordSysId);
}

T3DMatrix T3DMatrix::ZeroLike(const TACoordSysMatrix& model) {
    T3DMatrix result;
    result.BindLike(model);
    return result;
}

void T3DMatrix::Fill(const double& value) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SetRawElement(row, col, value);
        }
    }
}

T3DMatrix& T3DMatrix::operator=(const T3DMatrix& other) {
    TACoordSysMatrix::operator=(other);
    return *this;
}

T3DMatrix T3DMatrix::operator*(const TDouble& factor) const {
    T3DMatrix result = ZeroLike(*this);
    const int common = CommonDefinition(factor);
    // A common flag of 0 skips the loop, leaving the nine zeros of ZeroLike under flag 0.
    if (common != 0) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                result.SetRawElement(row, col, GetRawElement(row, col) * factor.GetValue());
            }
        }
    }
    result.SetDefined(common);
    return result;
}

T3DMatrix T3DMatrix::operator*(const double& factor) const {
    T3DMatrix result = ZeroLike(*this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            result.SetRawElement(row, col, GetRawElement(row, col) * factor);
        }
    }
    result.SetDefined(IsDefined());
    return result;
}

TFreeVector T3DMatrix::operator*(const TFreeVector& vector) const {
    TFreeVector result = TFreeVector::ZeroLike(vector);
    const int common = CommonDefinition(vector);
    // Example: a matrix and a vector both bound to system 1 are refused, since 1 is not Cartesian;
    // both in system 3 pass.
    if (common != 0 && vector.IsCartesianIn(GetCoordSysId())) {
        MultiplyInto(*this, vector, result);
        result.SetDefined(common);
    }
    return result;
}

TPositionVector T3DMatrix::operator*(const TPositionVector& vector) const {
    TPositionVector result = TPositionVector::ZeroLike(vector);
    const int common = CommonDefinition(vector);
    if (common != 0 && SameSystem(GetCoordSysId(), vector.GetCoordSysId())) {
        MultiplyInto(*this, vector, result);
        result.SetDefined(common);
    }
    return result;
}

T3DMatrix T3DMatrix::operator*(const T3DMatrix& other) const {
    T3DMatrix result = ZeroLike(*this);
    const int common = CommonDefinition(other);
    if (common != 0 && SameSystem(GetCoordSysId(), other.GetCoordSysId())) {
        MultiplyInto(*this, other, result);
        result.SetDefined(common);
    }
    return result;
}

T3DMatrix& T3DMatrix::operator*=(const T3DMatrix& other) {
    *this = *this * other;
    return *this;
}

T3DMatrix T3DMatrix::Transpose() const {
    T3DMatrix transposed(*this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Reads come from *this, not from the copy being written, so no swap is needed.
            transposed.SetRawElement(row, col, GetRawElement(col, row));
        }
    }
    return transposed;
}

T3DMatrix T3DMatrix::Inverse() const {
    T3DMatrix inverse(*this);
    inverse.InvertInPlace();
    return inverse;
}

bool T3DMatrix::SetDiagonal(const double& value) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SetElement(row, col, row == col ? value : 0.0);
        }
    }
    // Set after the loop, so the flag 0 that a refused element write leaves is overridden.
    SetDefined(1);
    return true;
}

bool T3DMatrix::InvertInPlace() {
    // All nine elements are read before any write, since every new element uses old ones from
    // other rows.
    const double a00 = GetRawElement(0, 0);
    const double a01 = GetRawElement(0, 1);
    const double a02 = GetRawElement(0, 2);
    const double a10 = GetRawElement(1, 0);
    const double a11 = GetRawElement(1, 1);
    const double a12 = GetRawElement(1, 2);
    const double a20 = GetRawElement(2, 0);
    const double a21 = GetRawElement(2, 1);
    const double a22 = GetRawElement(2, 2);
    // Expanded along the first row, the six terms summed left to right; only an exact zero
    // counts as singular.
    const double determinant = a00 * a11 * a22 - a00 * a12 * a21 - a01 * a10 * a22 +
                               a01 * a12 * a20 + a02 * a10 * a21 - a02 * a11 * a20;
    if (IsUndefined() || determinant == 0.0) {
        Fill(0.0);
        SetDefined(0);
        return false;
    }
    // Element (i, j) of the inverse is the cofactor of (j, i), multiplied by 1/d (rather than
    // divided by d).
    const double reciprocal = 1.0 / determinant;
    // Example: diag(2, 4, 5) has determinant 40, so (0, 0) = (4 * 5 - 0) / 40 = 0.5, (1, 1) = 10 /
    // 40 = 0.25 and (2, 2) = 8 / 40 = 0.2.
    SetRawElement(0, 0, (a11 * a22 - a12 * a21) * reciprocal);
    SetRawElement(0, 1, (a02 * a21 - a01 * a22) * reciprocal);
    SetRawElement(0, 2, (a01 * a12 - a02 * a11) * reciprocal);
    SetRawElement(1, 0, (a12 * a20 - a10 * a22) * reciprocal);
    SetRawElement(1, 1, (a00 * a22 - a02 * a20) * reciprocal);
    SetRawElement(1, 2, (a02 * a10 - a00 * a12) * reciprocal);
    SetRawElement(2, 0, (a10 * a21 - a11 * a20) * reciprocal);
    SetRawElement(2, 1, (a01 * a20 - a00 * a21) * reciprocal);
    SetRawElement(2, 2, (a00 * a11 - a01 * a10) * reciprocal);
    return true;
}

} // namespace kelvo
