/*
 * Fallback answers for a system that lacks a coordinate or has no matrix support: getters return
 * default-constructed values, setters return false without touching the vector, matrix writes go
 * through Refuse, and element reads give 0.0. Each concrete system overrides only what it
 * supports, and everything else falls through to these.
 */
#include "transformations/tvcoordinatesystem.h"

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tacoordsysvector.h"

namespace kelvo {

namespace {

// The answer of every refused matrix operation.
bool Refuse(TACoordSysMatrix& matrix) {
    // Clearing the flag lets a caller that ignores the false return still see that the matrix
    // holds nothing usable.
    matrix.SetDefined(0);
    return false;
}

} // namespace

TLength TACoordinateSystem::GetH(const TACoordSysVector&) const {
    return TLength();
}
TAngle TACoordinateSystem::GetLambda(const TACoordSysVector&) const {
    return TAngle();
}
TAngle TACoordinateSystem::GetPhi(const TACoordSysVector&) const {
    return TAngle();
}
TLength TACoordinateSystem::GetX(const TACoordSysVector&) const {
    return TLength();
}
TLength TACoordinateSystem::GetY(const TACoordSysVector&) const {
    return TLength();
}
TLength TACoordinateSystem::GetZ(const TACoordSysVector&) const {
    return TLength();
}

// The vector is not touched, so its reals and flag stay as they were.
bool TACoordinateSystem::SetH(TACoordSysVector&, const TLength&) const {
    return false;
}
bool TACoordinateSystem::SetLambda(TACoordSysVector&, const TAngle&) const {
    return false;
}
bool TACoordinateSystem::SetPhi(TACoordSysVector&, const TAngle&) const {
    return false;
}
bool TACoordinateSystem::SetX(TACoordSysVector&, const TLength&) const {
    return false;
}
bool TACoordinateSystem::SetY(TACoordSysVector&, const TLength&) const {
    return false;
}
bool TACoordinateSystem::SetZ(TACoordSysVector&, const TLength&) const {
    return false;
}

// The convention and angles are ignored, and whatever the matrix held before is marked undefined.
bool TACoordinateSystem::BuildRotationMatrix(TACoordSysMatrix& matrix, int, double, double,
                                             double) const {
    return Refuse(matrix);
}

TAngleTriple TACoordinateSystem::ExtractAngles(const TACoordSysMatrix&, int) const {
    return TAngleTriple();
}

bool TACoordinateSystem::SetIdentity(TACoordSysMatrix& matrix) const {
    return Refuse(matrix);
}

bool TACoordinateSystem::SetElement(TACoordSysMatrix& matrix, int, int, double) const {
    return Refuse(matrix);
}

// A genuine zero element reads the same, so 0.0 alone does not show a refusal.
double TACoordinateSystem::GetRotationElement(const TACoordSysMatrix&, int, int) const {
    return 0.0;
}

double TACoordinateSystem::GetElement(const TACoordSysMatrix&, int, int) const {
    return 0.0;
}

} // namespace kelvo
