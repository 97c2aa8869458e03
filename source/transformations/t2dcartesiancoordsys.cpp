/*
 * Maps x and y of a plane vector to components 0 and 1, wrapping each stored double in a TLength;
 * the setters always return true.
 */
#include "transformations/t2dcartesiancoordsys.h"

#include "numeric/tacoordsysvector.h"

namespace kelvo {

TLength T2DCartesianCoordSys::GetX(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(0));
}

TLength T2DCartesianCoordSys::GetY(const TACoordSysVector& vector) const {
    return TLength(vector.GetComponent(1));
}

bool T2DCartesianCoordSys::SetX(TACoordSysVector& vector, const TLength& x) const {
    // Only the value of x is passed on, not whether it is defined.
    vector.SetComponent(0, x.GetValue());
    return true;
}

bool T2DCartesianCoordSys::SetY(TACoordSysVector& vector, const TLength& y) const {
    vector.SetComponent(1, y.GetValue());
    return true;
}

} // namespace kelvo
