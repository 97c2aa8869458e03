#ifndef KELVO_NUMERIC_TACOORDSYSMATRIX_H
#define KELVO_NUMERIC_TACOORDSYSMATRIX_H

#include "numeric/tanumericvalue.h"

namespace kelvo {

class TACoordSysVector;
class TVCoordinateSystem;

// Nine reals, row-major, bound to a coordinate system, with the defined flag: the common part
// of TRotationMatrix and T3DMatrix. Element (row, col) has row and col in 0..2 (not checked).
//
// Two ways to the elements: the raw access, and the access through the bound system, which
// is the raw access in the 3D Cartesian system (id 0), also in the geodetic (1) and plane
// with height (2) systems for general matrices, and refused in the others (the write sets the
// flag to 0 and returns false, the read gives 0.0). An unbound matrix refuses like that and
// reports GetCoordSysId -1. Copies take the source's elements and flag and bind anew to the
// factory's system of the source's id (an unbound source gives an unbound copy).
class TACoordSysMatrix : public TANumericValue {
public:
    double GetRawElement(int row, int col) const { return fElements[3 * row + col]; }
    void SetRawElement(int row, int col, double value) { fElements[3 * row + col] = value; }

    // Through the bound system: the general element read and the element write.
    double GetElement(int row, int col) const;
    bool SetElement(int row, int col, double value);

    // The bound system, or nullptr when unbound.
    const TVCoordinateSystem* GetCoordSys() const { return fCoordSys; }
    // The bound system's id; -1 when unbound.
    int GetCoordSysId() const;

protected:
    // All elements 0.0, unbound, flag 0.
    TACoordSysMatrix() = default;
    TACoordSysMatrix(const TACoordSysMatrix& other);
    TACoordSysMatrix& operator=(const TACoordSysMatrix& other);
    ~TACoordSysMatrix() = default;

    // Id 0 binds to the 3D Cartesian system. Any other id sets all nine elements to 0.0 and
    // the flag to 0 and leaves the matrix unbound. Used by rotation matrices.
    void SetCoordSys(int id);
    // Binds to the system of this id, whatever it is; an id the factory does not hold ends
    // the program with exit code 1.
    void BindTo(int id);
    // Takes the model's binding: the same system, or none.
    void BindLike(const TACoordSysMatrix& model) { fCoordSys = model.fCoordSys; }

    // The arithmetic of the products, without any test or flag: the callers check the
    // operands and set the result's flag.
    // result(i, j) = sum over k of left(i, k) * right(k, j), accumulated from 0.0 in rising k,
    // on the raw elements.
    static void MultiplyInto(const TACoordSysMatrix& left, const TACoordSysMatrix& right,
                             TACoordSysMatrix& result);
    // Component i of result = x * m(i, 0) + y * m(i, 1) + z * m(i, 2) in TLength arithmetic,
    // x, y, z being the vector's GetX, GetY, GetZ, written with SetX, SetY, SetZ.
    static void MultiplyInto(const TACoordSysMatrix& matrix, const TACoordSysVector& vector,
                             TACoordSysVector& result);

private:
    double fElements[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const TVCoordinateSystem* fCoordSys = nullptr;
};

} // namespace kelvo

#endif
