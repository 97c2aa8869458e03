/*
 * Implements the arithmetic and the geodetic accessors of positions. Each operator starts from
 * ZeroLike (zero components, flag 0, the model's binding), fills the components only when
 * CommonDefinition is not 0 (and, for + and -, both operands are bound to one Cartesian system),
 * and then sets the flag to that common value. The h, lambda and phi accessors forward to the
 * bound coordinate system and give a default value or false when no system is bound.
 */
#include "numeric/tpositionvector.h"

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

TPositionVector::TPositionVector(int coordSysId) {
    SetCoordSys(coordSysId);
}

TPositionVector::TPositionVector(const double& c0, const double& c1, const double& c2,
                                 int coordSysId) {
    SetComponent(0, c0);
    SetComponent(1, c1);
    SetComponent(2, c2);
    SetCoordSys(coordSysId);
    SetDefined(1);
}

TPositionVector TPositionVector::ZeroLike(const TACoordSysVector& model) {
    TPositionVector result;
    // Only the binding is taken from the model; the components stay 0.0 and the flag 0.
    result.BindLike(model);
    return result;
}

TPositionVector TPositionVector::operator+(const TFreeVector& other) const {
    TPositionVector result = ZeroLike(*this);
    // A result of 0 leaves the ZeroLike zeros and flag 0 in the result.
    const int common = CommonDefinition(other);
    // The other operand's id is checked against this position's binding, so the result is bound to
    // the left operand's system.
    if (common != 0 && IsCartesianIn(other.GetCoordSysId())) {
        // Example: (1, 2, 3) + (0.5, 0, -1) in system 0 gives (1.5, 2, 2) with the common flag.
        result.SetX(GetX() + other.GetX());
        result.SetY(GetY() + other.GetY());
        result.SetZ(GetZ() + other.GetZ());
        result.SetDefined(common);
    }
    return result;
}

TPositionVector& TPositionVector::operator+=(const TFreeVector& other) {
    *this = *this + other;
    return *this;
}

TFreeVector TPositionVector::operator-(const TPositionVector& other) const {
    // The difference is a free vector bound to this position's system.
    TFreeVector result = TFreeVector::ZeroLike(*this);
    const int common = CommonDefinition(other);
    if (common != 0 && IsCartesianIn(other.GetCoordSysId())) {
        result.SetX(GetX() - other.GetX());
        result.SetY(GetY() - other.GetY());
        result.SetZ(GetZ() - other.GetZ());
        result.SetDefined(common);
    }
    return result;
}

TPositionVector TPositionVector::operator*(const TDouble& factor) const {
    TPositionVector result = ZeroLike(*this);
    const int common = CommonDefinition(factor);
    if (common != 0) {
        for (int i = 0; i < 3; ++i) {
            result.SetComponent(i, GetComponent(i) * factor.GetValue());
        }
    }
    // Unlike + and -, the flag is written unconditionally; with common 0 this keeps the result
    // undefined. Example: (1, 2, 3) * 2 gives (2, 4, 6).
    result.SetDefined(common);
    return result;
}

TLength TPositionVector::GetH() const {
    return GetCoordSys() != nullptr ? GetCoordSys()->GetH(*this) : TLength();
}

TAngle TPositionVector::GetLambda() const {
    return GetCoordSys() != nullptr ? GetCoordSys()->GetLambda(*this) : TAngle();
}

TAngle TPositionVector::GetPhi() const {
    return GetCoordSys() != nullptr ? GetCoordSys()->GetPhi(*this) : TAngle();
}

bool TPositionVector::SetH(const TLength& h) {
    // Short-circuit: an unbound position returns false without calling any system.
    return GetCoordSys() != nullptr && GetCoordSys()->SetH(*this, h);
}

bool TPositionVector::SetLambda(const TAngle& lambda) {
    return GetCoordSys() != nullptr && GetCoordSys()->SetLambda(*this, lambda);
}

bool TPositionVector::SetPhi(const TAngle& phi) {
    return GetCoordSys() != nullptr && GetCoordSys()->SetPhi(*this, phi);
}

} // namespace kelvo
