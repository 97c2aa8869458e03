#include "numeric/tacoordsysvector.h"

#include "numeric/t3dmatrix.h"
#include "transformations/tcoordsysfactory.h"

namespace kelvo {

// A bound vector's system is always the factory's own system of its id (binding goes through
// the factory or copies such a reference), so a copy takes the reference as it is: looking
// the system up by id again would find the same one.
TACoordSysVector::TACoordSysVector(const TACoordSysVector& other)
    : TANumericValue(other), fComponents{other.fComponents[0], other.fComponents[1],
                                         other.fComponents[2]},
      fCoordSys(other.fCoordSys) {}

TACoordSysVector& TACoordSysVector::operator=(const TACoordSysVector& other) {
    if (this != &other) {
        for (int i = 0; i < 3; ++i) {
            fComponents[i] = other.fComponents[i];
        }
    }
    SetDefined(other.IsDefined());
    fCoordSys = other.fCoordSys;
    return *this;
}

void TACoordSysVector::BindLike(const TACoordSysVector& model) {
    fCoordSys = model.fCoordSys;
}

T3DMatrix TACoordSysVector::AsRowMatrix() const {
    T3DMatrix row = fCoordSys != nullptr ? T3DMatrix(fCoordSys->GetId()) : T3DMatrix();
    for (int col = 0; col < 3; ++col) {
        row.SetElement(0, col, fComponents[col]);
    }
    row.SetDefined(0);
    return row;
}

int TACoordSysVector::GetCoordSysId() const {
    return fCoordSys != nullptr ? fCoordSys->GetId() : -1;
}

void TACoordSysVector::SetCoordSys(int id) {
    fCoordSys = &TCoordSysFactory::Instance().FindCoordSys(id);
}

bool TACoordSysVector::IsCartesianIn(int id) const {
    return GetCoordSysId() == id && (id == 0 || id == 3);
}

TLength TACoordSysVector::GetX() const {
    return fCoordSys != nullptr ? fCoordSys->GetX(*this) : TLength();
}

TLength TACoordSysVector::GetY() const {
    return fCoordSys != nullptr ? fCoordSys->GetY(*this) : TLength();
}

TLength TACoordSysVector::GetZ() const {
    return fCoordSys != nullptr ? fCoordSys->GetZ(*this) : TLength();
}

bool TACoordSysVector::SetX(const TLength& x) {
    return fCoordSys != nullptr && fCoordSys->SetX(*this, x);
}

bool TACoordSysVector::SetY(const TLength& y) {
    return fCoordSys != nullptr && fCoordSys->SetY(*this, y);
}

bool TACoordSysVector::SetZ(const TLength& z) {
    return fCoordSys != nullptr && fCoordSys->SetZ(*this, z);
}

} // namespace kelvo
