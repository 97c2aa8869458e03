/*
 * Displacement arithmetic: each operator starts from ZeroLike of the left operand, so the result
 * is bound to that operand's system with zero components and flag 0. It then fills the components
 * and sets the flag only when the operands qualify. The sum and difference need matching flags
 * and, through IsCartesianIn, the other operand's system; the TDouble product needs matching
 * flags; the plain-real product follows this vector's flag.
 */
#include "numeric/tfreevector.h"

#include <cmath>

namespace kelvo {

TFreeVector::TFreeVector(int coordSysId) {
    SetCoordSys(coordSysId);
}

TFreeVector::TFreeVector(const double& c0, const double& c1, const double& c2, int coordSysId) {
    SetComponent(0, c0);
    SetComponent(1, c1);
    SetComponent(2, c2);
    SetCoordSys(coordSysId);
    SetDefined(1);
}

TFreeVector TFreeVector::ZeroLike(const TACoordSysVector& model) {
    TFreeVector result;
    result.BindLike(model);
    return result;
}

TFreeVector TFreeVector::operator+(const TFreeVector& other) const {
    TFreeVector result = ZeroLike(*this);
    const int common = CommonDefinition(other);
    if (common != 0 && IsCartesianIn(other.GetCoordSysId())) {
        for (int i = 0; i < 3; ++i) {
            result.SetComponent(i, GetComponent(i) + other.GetComponent(i));
        }
        result.SetDefined(common);
    }
    return result;
}

TFreeVector TFreeVector::operator-(const TFreeVector& other) const {
    TFreeVector result = ZeroLike(*this);
    const int common = CommonDefinition(other);
    if (common != 0 && IsCartesianIn(other.GetCoordSysId())) {
        for (int i = 0; i < 3; ++i) {
            result.SetComponent(i, GetComponent(i) - other.GetComponent(i));
        }
        result.SetDefined(common);
    }
    return result;
}

TFreeVector& TFreeVector::operator+=(const TFreeVector& other) {
    *this = *this + other;
    return *this;
}

TFreeVector TFreeVector::operator*(const TDouble& factor) const {
    TFreeVector result = ZeroLike(*this);
    const int common = CommonDefinition(factor);
    if (common != 0) {
        for (int i = 0; i < 3; ++i) {
            result.SetComponent(i, GetComponent(i) * factor.GetValue());
        }
    }
    result.SetDefined(common);
    return result;
}

TFreeVector TFreeVector::operator*(const double& factor) const {
    TFreeVector result = ZeroLike(*this);
    if (IsDefined() != 0) {
        for (int i = 0; i < 3; ++i) {
            result.SetComponent(i, GetComponent(i) * factor);
        }
    }
    result.SetDefined(IsDefined());
    return result;
}

TLength TFreeVector::GetLength() const {
    // An undefined vector skips the coordinate reads and returns the default length: 0.0 with flag
    // 0.
    if (IsDefined() == 0) {
        return TLength();
    }
    // Squares as pow(x, 2.0) and the sum in the order x, y, z fix the rounding of the result.
    const double x = GetX().GetValue();
    const double y = GetY().GetValue();
    const double z = GetZ().GetValue();
    // For example, coordinates (3, 4, 0) give sqrt(9 + 16 + 0) = 5.
    TLength length(std::sqrt(std::pow(x, 2.0) + std::pow(y, 2.0) + std::pow(z, 2.0)));
    // The length constructor always sets flag 1, so this vector's own flag is copied over it.
    length.SetDefined(IsDefined());
    return length;
}

} // namespace kelvo
