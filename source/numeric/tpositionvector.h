#ifndef KELVO_NUMERIC_TPOSITIONVECTOR_H
#define KELVO_NUMERIC_TPOSITIONVECTOR_H

#include "numeric/tacoordsysvector.h"
#include "numeric/tangle.h"
#include "numeric/tdouble.h"
#include "numeric/tfreevector.h"
#include "numeric/tlength.h"

namespace kelvo {

// A location: three components bound to a coordinate system. Position + free vector gives a
// position and position - position a free vector; both are formed through the named
// accessors and defined only when both operands are defined and bound to the same Cartesian
// system (id 0 or 3). Results are bound to the left operand's system; refused results are
// undefined with zero components. No operation throws.
class TPositionVector : public TACoordSysVector {
public:
    // Zero components, bound to the system of this id, flag 0. An id the factory does not hold
    // ends the program.
    explicit TPositionVector(int coordSysId);
    // These components, bound to the system of this id, flag 1.
    TPositionVector(const double& c0, const double& c1, const double& c2, int coordSysId);
    TPositionVector(const TPositionVector& other) = default;
    TPositionVector& operator=(const TPositionVector& other) = default;
    virtual ~TPositionVector() = default;

    // Zero components, flag 0, bound to the model's system (unbound for an unbound model):
    // the start of every result computed from the model.
    static TPositionVector ZeroLike(const TACoordSysVector& model);

    // Result SetX(left x + right x), then y, then z, in TLength arithmetic. In the 2D system z
    // is undefined and not stored, so component 2 of the result stays 0.0.
    TPositionVector operator+(const TFreeVector& other) const;
    TPositionVector& operator+=(const TFreeVector& other);
    TFreeVector operator-(const TPositionVector& other) const;

    // Every component times the factor's real (scaling about the origin); defined only when
    // both are defined.
    TPositionVector operator*(const TDouble& factor) const;

    // Forwarded to the system like GetX and SetX; h in metres, lambda and phi in radians.
    TLength GetH() const;
    TAngle GetLambda() const;
    TAngle GetPhi() const;
    bool SetH(const TLength& h);
    bool SetLambda(const TAngle& lambda);
    bool SetPhi(const TAngle& phi);

private:
    TPositionVector() = default;
};

} // namespace kelvo

#endif
