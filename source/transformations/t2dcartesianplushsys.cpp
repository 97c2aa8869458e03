/*
 * Maps x, y and h of a plane vector with height to components 0, 1 and 2, wrapping each read in a
 * TLength, with every setter returning true. General matrix element reads and writes go straight
 * to the matrix's raw element access.
 */
#include "transformations/t2dcartesianplushsys.h"

#include "numeric/tacoordsysmatrix.h"
#include "numeric/tacoordsysvector.h"

namespace kelvo {

// The height takes component 2, the slot that the plain two-dimensional system leaves unused.
TLength T2DCartesianPlusHSys::GetH(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(2));
}

TLength T2DCartesianPlusHSys::GetX(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(0));
}

TLength T2DCartesianPlusHSys::GetY(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(1));
}

bool T2DCartesianPlusHSys::SetH(TACoordSysVector& vector, const TLength& h) const {
    vector.SetComponent(2, h.GetValue());
    return true;
}

bool T2DCartesianPlusHSys::SetX(TACoordSysVector& vector, const TLength& x) const {
    vector.SetComponent(0, x.GetValue());
    return true;
}

bool T2DCartesianPlusHSys::SetY(TACoordSysVector& vector, const TLength& y) const {
    vector.SetComponent(1, y.GetValue());
    return true;
}

bool T2DCartesianPlusHSys::SetElement(TACoordSysMatrix& matrix, int row, int col,
                                      double value) const {
    // No row or column check happens here; the indices go to SetRawElement as given.
    matrix.SetRawElement(row, col, value);
    return true;
}

double T2DCartesianPlusHSys::GetElement(const TACoordSysMatrix& matrix, int row, int col) const {
    return matrix.GetRawElement(row, col);
}

} // namespace kelvo
