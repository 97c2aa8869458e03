/*
 * Holds the element storage and system binding shared by the matrix classes. Copies rebind through
 * the factory by id, and element reads and writes go through the bound system. The MultiplyInto
 * helpers do the bare product arithmetic for T3DMatrix.
 */
#include "numeric/tacoordsysmatrix.h"

#include "numeric/tacoordsysvector.h"
#include "numeric/tlength.h"
#include "transformations/tcoordsysfactory.h"

namespace kelvo {

// The flag comes with the TANumericValue base copy; an unbound source leaves fCoordSys at its
// default nullptr.
TACoordSysMatrix::TACoordSysMatrix(const TACoordSysMatrix& other) : TANumericValue(other) {
    for (int i = 0; i < 9; ++i) {
        fElements[i] = other.fElements[i];
    }
    if (other.fCoordSys != nullptr) {
        BindTo(other.fCoordSys->GetId());
    }
}

TACoordSysMatrix& TACoordSysMatrix::operator=(const TACoordSysMatrix& other) {
    if (this != &other) {
        for (int i = 0; i < 9; ++i) {
            fElements[i] = other.fElements[i];
        }
        SetDefined(other.IsDefined());
        if (other.fCoordSys != nullptr) {
            BindTo(other.fCoordSys->GetId());
        } else {
            fCoordSys = nullptr;
        }
    }
    return *this;
}

double TACoordSysMatrix::GetElement(int row, int col) const {
    return fCoordSys != nullptr ? fCoordSys->GetElement(*this, row, col) : 0.0;
}

bool TACoordSysMatrix::SetElement(int row, int col, double value) {
    // An unbound matrix has no system to ask, so the write is refused the same way a refusing
    // system refuses it.
    if (fCoordSys == nullptr) {
        SetDefined(0);
        return false;
    }
    return fCoordSys->SetElement(*this, row, col, value);
}

int TACoordSysMatrix::GetCoordSysId() const {
    return fCoordSys != nullptr ? fCoordSys->GetId() : -1;
}

void TACoordSysMatrix::SetCoordSys(int id) {
    // Id 0 keeps the elements and the flag and only rebinds.
    if (id == 0) {
        BindTo(0);
        return;
    }
    for (double& element : fElements) {
        element = 0.0;
    }
    SetDefined(0);
    fCoordSys = nullptr;
}

void TACoordSysMatrix::MultiplyInto(const TACoordSysMatrix& left, const TACoordSysMatrix& right,
                                    TACoordSysMatrix& result) {
    // result must be a different object from left and right, since a sum written early would
    // otherwise be read by later sums.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += left.GetRawElement(row, k) * right.GetRawElement(k, col);
            }
            result.SetRawElement(row, col, sum);
        }
    }
}

void TACoordSysMatrix::MultiplyInto(const TACoordSysMatrix& matrix, const TACoordSysVector& vector,
                                    TACoordSysVector& result) {
    const TLength x = vector.GetX();
    const TLength y = vector.GetY();
    const TLength z = vector.GetZ();
    // All three rows are summed before any setter runs, so result may be the vector itself.
    TLength rows[3];
    for (int row = 0; row < 3; ++row) {
        rows[row] = x * matrix.GetRawElement(row, 0) + y * matrix.GetRawElement(row, 1) +
                    z * matrix.GetRawElement(row, 2);
    }
    result.SetX(rows[0]);
    result.SetY(rows[1]);
    result.SetZ(rows[2]);
}

void TACoordSysMatrix::BindTo(int id) {
    fCoordSys = &TCoordSysFactory::Instance().FindCoordSys(id);
}

} // namespace kelvo
