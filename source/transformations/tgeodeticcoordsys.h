#ifndef KELVO_TRANSFORMATIONS_TGEODETICCOORDSYS_H
#define KELVO_TRANSFORMATIONS_TGEODETICCOORDSYS_H

#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

// Geodetic system (id 1): component 0 latitude phi and component 1 longitude lambda, both in
// radians (read back as TAngle, so normalised to [-pi, pi]), component 2 height h in metres.
// x, y and z are undefined. Matrices: element write and general element read are the raw
// access; rotation-matrix operations are refused and the rotation element read gives 0.0.
class TGeodeticCoordSys final : public TACoordinateSystem {
public:
    TGeodeticCoordSys() = default;

    TLength GetH(const TACoordSysVector& vector) const override;
    TAngle GetLambda(const TACoordSysVector& vector) const override;
    TAngle GetPhi(const TACoordSysVector& vector) const override;
    bool SetH(TACoordSysVector& vector, const TLength& h) const override;
    bool SetLambda(TACoordSysVector& vector, const TAngle& lambda) const override;
    bool SetPhi(TACoordSysVector& vector, const TAngle& phi) const override;

    bool SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const override;
    double GetElement(const TACoordSysMatrix& matrix, int row, int col) const override;
};

} // namespace kelvo

#endif
