#ifndef KELVO_TRANSFORMATIONS_T2DCARTESIANPLUSHSYS_H
#define KELVO_TRANSFORMATIONS_T2DCARTESIANPLUSHSYS_H

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

// Plane system with a height (id 2): components x, y and h in metres; z, phi and lambda are
// undefined. Matrices: element write and general element read are the raw access;
// rotation-matrix operations are refused and the rotation element read gives 0.0.
class T2DCartesianPlusHSys final : public TACoordinateSystem {
public:
    T2DCartesianPlusHSys() = default;

    TLength GetH(const TACoordSysVector& vector) const override;
    TLength GetX(const TACoordSysVector& vector) const override;
    TLength GetY(const TACoordSysVector& vector) const override;
    bool SetH(TACoordSysVector& vector, const TLength& h) const override;
    bool SetX(TACoordSysVector& vector, const TLength& x) const override;
    bool SetY(TACoordSysVector& vector, const TLength& y) const override;

    bool SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const override;
    double GetElement(const TACoordSysMatrix& matrix, int row, int col) const override;
};

} // namespace kelvo

#endif
