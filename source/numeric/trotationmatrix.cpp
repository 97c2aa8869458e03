/*
 * Builds 3 x 3 rotation matrices bound to system 0 and applies them to matrices and vectors. The
 * coordinate system object builds the elements, reads them and extracts angles. Each product
 * computes only when both operands share a definition and the same Cartesian system. A refused
 * vector product gives zeros bound like the vector, while a refused matrix product gives a default
 * matrix.
 */
#include "numeric/trotationmatrix.h"

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

namespace {

// Both bound to one system, and that system Cartesian (0 or 3).
bool SameCartesianSystem(const TACoordSysMatrix& matrix, const TACoordSysVector& vector) {
    return vector.IsCartesianIn(matrix.GetCoordSysId());
}

} // namespace

TRotationMatrix::TRotationMatrix() {
    SetCoordSys(0);
    // Identity elements, yet flag 0, so a default matrix does not count as defined in products.
    GetCoordSys()->SetIdentity(*this);
    SetDefined(0);
}

TRotationMatrix::TRotationMatrix(int convention, double a, double b, double c) {
    SetCoordSys(0);
    // The flag becomes 1 only when building succeeds.
    if (GetCoordSys()->BuildRotationMatrix(*this, convention, a, b, c)) {
        SetDefined(1);
    }
}

TRotationMatrix TRotationMatrix::Transpose() const {
    TRotationMatrix transposed(*this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Reading from *this rather than the copy means no element is overwritten before it
            // has been read.
            transposed.SetRawElement(row, col, GetRawElement(col, row));
        }
    }
    return transposed;
}

double TRotationMatrix::GetElement(int row, int col) const {
    // Unbound gives 0.0.
    return GetCoordSys() != nullptr ? GetCoordSys()->GetRotationElement(*this, row, col) : 0.0;
}

TAngleTriple TRotationMatrix::ExtractAngles(int convention) const {
    return GetCoordSys() != nullptr ? GetCoordSys()->ExtractAngles(*this, convention)
                                    : TAngleTriple();
}

TRotationMatrix TRotationMatrix::operator*(const TACoordSysMatrix& other) const {
    // A refused product returns this default: identity elements, flag 0, system 0, not zeros.
    TRotationMatrix result;
    const int common = CommonDefinition(other);
    const int id = GetCoordSysId();
    if (common != 0 && other.GetCoordSysId() == id && (id == 0 || id == 3)) {
        MultiplyInto(*this, other, result);
        result.SetDefined(common);
    }
    return result;
}

TFreeVector TRotationMatrix::operator*(const TFreeVector& vector) const {
    TFreeVector result = TFreeVector::ZeroLike(vector);
    const int common = CommonDefinition(vector);
    if (common != 0 && SameCartesianSystem(*this, vector)) {
        MultiplyInto(*this, vector, result);
        result.SetDefined(common);
    }
    return result;
}

TPositionVector TRotationMatrix::operator*(const TPositionVector& vector) const {
    TPositionVector result = TPositionVector::ZeroLike(vector);
    const int common = CommonDefinition(vector);
    if (common != 0 && SameCartesianSystem(*this, vector)) {
        MultiplyInto(*this, vector, result);
        result.SetDefined(common);
    }
    return result;
}

} // namespace kelvo
