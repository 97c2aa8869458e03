#ifndef KELVO_TRANSFORMATIONS_T2DCARTESIANCOORDSYS_H
#define KELVO_TRANSFORMATIONS_T2DCARTESIANCOORDSYS_H

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

// Plane Cartesian system (id 3): components 0 and 1 are x and y in metres, component 2 is
// not used (z, h, phi and lambda are undefined and their setters store nothing). Every matrix
// operation is refused and every element read gives 0.0.
class T2DCartesianCoordSys final : public TACoordinateSystem {
public:
    T2DCartesianCoordSys() = default;

    TLength GetX(const TACoordSysVector& vector) const override;
    TLength GetY(const TACoordSysVector& vector) const override;
    bool SetX(TACoordSysVector& vector, const TLength& x) const override;
    bool SetY(TACoordSysVector& vector, const TLength& y) const override;
};

} // namespace kelvo

#endif
