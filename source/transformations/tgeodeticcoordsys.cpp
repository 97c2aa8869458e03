/*
 * Maps geodetic quantities onto raw vector components: phi is component 0, lambda component 1 and
 * h component 2, with the angles stored in radians. Every setter writes unconditionally and
 * reports success, and matrix element access goes straight to the raw storage.
 */
#include "transformations/tgeodeticcoordsys.h"

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tacoordsysvector.h"

namespace kelvo {

TLength TGeodeticCoordSys::GetH(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(2));
}

TAngle TGeodeticCoordSys::GetLambda(const TACoordSysVector& vector) const {
    return TAngle(vector.GetComponent(1));
}

TAngle TGeodeticCoordSys::GetPhi(const TACoordSysVector& vector) const {
    return TAngle(vector.GetComponent(0));
}

bool TGeodeticCoordSys::SetH(TACoordSysVector& vector, const TLength& h) const {
    vector.SetComponent(2, h.GetValue());
    return true;
}

bool TGeodeticCoordSys::SetLambda(TACoordSysVector& vector, const TAngle& lambda) const {
    // GetRadians is stored so that GetLambda, which builds a TAngle from the raw component, reads
    // back the same unit; SetPhi does the same for component 0.
    vector.SetComponent(1, lambda.GetRadians());
    return true;
}

bool TGeodeticCoordSys::SetPhi(TACoordSysVector& vector, const TAngle& phi) const {
    vector.SetComponent(0, phi.GetRadians());
    return true;
}

bool TGeodeticCoordSys::SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const {
    matrix.SetRawElement(row, col, value);
    return true;
}

double TGeodeticCoordSys::GetElement(const TACoordSysMatrix& matrix, int row, int col) const {
    return matrix.GetRawElement(row, col);
}

} // namespace kelvo
