#ifndef KELVO_NUMERIC_TFREEVECTOR_H
#define KELVO_NUMERIC_TFREEVECTOR_H

#include "numeric/tacoordsysvector.h"
#include "numeric/tdouble.h"
#include "numeric/tlength.h"

namespace kelvo {

// A displacement: three components bound to a coordinate system (translations, differences
// of positions, residuals). Every operation returns a new vector bound to the left operand's
// system; mismatched or undefined operands give an undefined vector with zero components.
// No operation throws.
class TFreeVector : public TACoordSysVector {
public:
    // Zero components, bound to the system of this id, flag 0. An id the factory does not hold
    // ends the program.
    explicit TFreeVector(int coordSysId);
    // These components, bound to the system of this id, flag 1.
    TFreeVector(const double& c0, const double& c1, const double& c2, int coordSysId);
    TFreeVector(const TFreeVector& other) = default;
    TFreeVector& operator=(const TFreeVector& other) = default;
    virtual ~TFreeVector() = default;

    // Zero components, flag 0, bound to the model's system (unbound for an unbound model):
    // the start of every result computed from the model.
    static TFreeVector ZeroLike(const TACoordSysVector& model);

    // Component-wise sum; defined (with the common flag) only when both operands are defined
    // and bound to the same Cartesian system (id 0 or 3).
    virtual TFreeVector operator+(const TFreeVector& other) const;
    // Component-wise difference, under the same conditions as the sum.
    TFreeVector operator-(const TFreeVector& other) const;
    TFreeVector& operator+=(const TFreeVector& other);

    // Every component times the factor's real; defined only when both are defined.
    TFreeVector operator*(const TDouble& factor) const;
    // Every component times the factor when this vector is defined; the flag is this one's.
    TFreeVector operator*(const double& factor) const;

    // sqrt(x^2 + y^2 + z^2) of the system's GetX, GetY, GetZ, where undefined coordinates
    // count as 0.0: the planar length in the 2D system, 0.0 (but defined) in the geodetic
    // system. Undefined (0.0) for an undefined vector.
    TLength GetLength() const;

private:
    TFreeVector() = default;
};

} // namespace kelvo

#endif
