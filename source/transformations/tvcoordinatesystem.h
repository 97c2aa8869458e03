#ifndef KELVO_TRANSFORMATIONS_TVCOORDINATESYSTEM_H
#define KELVO_TRANSFORMATIONS_TVCOORDINATESYSTEM_H

#include "numeric/tangle.h"
#include "numeric/tangletriple.h"
#include "numeric/tlength.h"

namespace kelvo {

class TACoordSysMatrix;
class TACoordSysVector;

// How the three reals of a coordinate vector and the nine reals of a 3x3 matrix are read.
// Vectors and matrices do not interpret their numbers: their named accessors come here,
// passing the vector or matrix. Four systems exist, each once, held by TCoordSysFactory
// under their id: 0 three-dimensional Cartesian (x, y, z), 1 geodetic (phi, lambda, h),
// 2 plane with height (x, y, h), 3 plane (x, y).
//
// Getters return a new value, defined when the system has that coordinate and otherwise the
// undefined 0.0 of the type. Setters use only the stored real of their argument, leave the
// vector's flag alone and return false, storing nothing, when the system lacks that
// coordinate. Refused matrix operations set the matrix's flag to 0 and return false.
class TVCoordinateSystem {
public:
    // Lengths in metres, angles in radians (phi, lambda).
    virtual TLength GetH(const TACoordSysVector& vector) const = 0;
    virtual TAngle GetLambda(const TACoordSysVector& vector) const = 0;
    virtual TAngle GetPhi(const TACoordSysVector& vector) const = 0;
    virtual TLength GetX(const TACoordSysVector& vector) const = 0;
    virtual TLength GetY(const TACoordSysVector& vector) const = 0;
    virtual TLength GetZ(const TACoordSysVector& vector) const = 0;
    virtual bool SetH(TACoordSysVector& vector, const TLength& h) const = 0;
    virtual bool SetLambda(TACoordSysVector& vector, const TAngle& lambda) const = 0;
    virtual bool SetPhi(TACoordSysVector& vector, const TAngle& phi) const = 0;
    virtual bool SetX(TACoordSysVector& vector, const TLength& x) const = 0;
    virtual bool SetY(TACoordSysVector& vector, const TLength& y) const = 0;
    virtual bool SetZ(TACoordSysVector& vector, const TLength& z) const = 0;

    // Writes the rotation matrix of the angles a, b, c (radians) in the given convention
    // (see T3DCartesianCoordSys); the matrix's flag is left to the caller.
    virtual bool BuildRotationMatrix(TACoordSysMatrix& matrix, int convention, double a, double b,
                                     double c) const = 0;
    // The angles a rotation matrix was built from (see T3DCartesianCoordSys).
    virtual TAngleTriple ExtractAngles(const TACoordSysMatrix& matrix, int convention) const = 0;
    // Identity elements, then flag 1.
    virtual bool SetIdentity(TACoordSysMatrix& matrix) const = 0;
    // Element write, row and col in 0..2 (not checked).
    virtual bool SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const = 0;
    // Element read of a rotation matrix, and of a general 3x3 matrix; 0.0 where refused.
    virtual double GetRotationElement(const TACoordSysMatrix& matrix, int row, int col) const = 0;
    virtual double GetElement(const TACoordSysMatrix& matrix, int row, int col) const = 0;

    virtual int GetId() const = 0;
    virtual void SetId(int id) = 0;

protected:
    TVCoordinateSystem() = default;
    ~TVCoordinateSystem() = default;
};

// The part every system shares: the id, and the answers of a system that has none of the
// coordinates and refuses every matrix operation. The four systems override what they have.
class TACoordinateSystem : public TVCoordinateSystem {
public:
    TACoordinateSystem(const TACoordinateSystem&) = delete;
    TACoordinateSystem& operator=(const TACoordinateSystem&) = delete;

    TLength GetH(const TACoordSysVector& vector) const override;
    TAngle GetLambda(const TACoordSysVector& vector) const override;
    TAngle GetPhi(const TACoordSysVector& vector) const override;
    TLength GetX(const TACoordSysVector& vector) const override;
    TLength GetY(const TACoordSysVector& vector) const override;
    TLength GetZ(const TACoordSysVector& vector) const override;
    bool SetH(TACoordSysVector& vector, const TLength& h) const override;
    bool SetLambda(TACoordSysVector& vector, const TAngle& lambda) const override;
    bool SetPhi(TACoordSysVector& vector, const TAngle& phi) const override;
    bool SetX(TACoordSysVector& vector, const TLength& x) const override;
    bool SetY(TACoordSysVector& vector, const TLength& y) const override;
    bool SetZ(TACoordSysVector& vector, const TLength& z) const override;

    bool BuildRotationMatrix(TACoordSysMatrix& matrix, int convention, double a, double b,
                             double c) const override;
    TAngleTriple ExtractAngles(const TACoordSysMatrix& matrix, int convention) const override;
    bool SetIdentity(TACoordSysMatrix& matrix) const override;
    bool SetElement(TACoordSysMatrix& matrix, int row, int col, double value) const override;
    double GetRotationElement(const TACoordSysMatrix& matrix, int row, int col) const override;
    double GetElement(const TACoordSysMatrix& matrix, int row, int col) const override;

    int GetId() const override { return fId; }
    void SetId(int id) override { fId = id; }

protected:
    TACoordinateSystem() = default;
    ~TACoordinateSystem() = default;

private:
    // -1 until the factory numbers the system.
    int fId = -1;
};

} // namespace kelvo

#endif
