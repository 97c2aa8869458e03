#ifndef KELVO_NUMERIC_TACOORDSYSVECTOR_H
#define KELVO_NUMERIC_TACOORDSYSVECTOR_H

#include "numeric/tangle.h"
#include "numeric/tanumericvalue.h"
#include "numeric/tlength.h"

namespace kelvo {

class T3DMatrix;
class TVCoordinateSystem;

// Three reals bound to a coordinate system, with the defined flag: the common part of
// TPositionVector and TFreeVector. The vector does not interpret its components; the bound
// system does (0: x, y, z in metres; 1: phi, lambda in radians and h in metres; 2: x, y, h;
// 3: x, y and an unused component 2), and the named accessors are forwarded to it.
//
// The system is a non-owning reference to one of the factory's systems. Only a freshly
// constructed base is unbound (every TPositionVector and TFreeVector constructor binds); an
// unbound vector reports GetCoordSysId -1, its named getters give undefined zero values, its
// named setters store nothing and return false, and it is Cartesian in no system. Copying an
// unbound vector gives an unbound vector.
class TACoordSysVector : public TANumericValue {
public:
    // A 3x3 matrix bound to this vector's system, flag 0, zero except row 0, which receives
    // components 0, 1, 2 through the system's element write (so it stays zero in the systems
    // that refuse the write). Include "numeric/t3dmatrix.h" to use it.
    virtual T3DMatrix AsRowMatrix() const;

    // Raw access, index 0..2 (not checked); the flag is not changed.
    double GetComponent(int index) const { return fComponents[index]; }
    void SetComponent(int index, double value) { fComponents[index] = value; }

    // The bound system, or nullptr when unbound.
    const TVCoordinateSystem* GetCoordSys() const { return fCoordSys; }
    // The bound system's id; -1 when unbound.
    int GetCoordSysId() const;
    // Binds to the factory's system of this id; an id the factory does not hold ends the
    // program with exit code 1.
    void SetCoordSys(int id);
    // True when this vector's system id equals id and id is 0 or 3 (a Cartesian system).
    bool IsCartesianIn(int id) const;

    // Forwarded to the system; see TVCoordinateSystem. Setters return the system's answer.
    TLength GetX() const;
    TLength GetY() const;
    TLength GetZ() const;
    bool SetX(const TLength& x);
    bool SetY(const TLength& y);
    bool SetZ(const TLength& z);

protected:
    // All components 0.0, unbound, flag 0.
    TACoordSysVector() = default;
    // Components and flag, bound anew to the factory's system of the source's id.
    TACoordSysVector(const TACoordSysVector& other);
    // Copies the components (unless other is this object), then, also for self-assignment,
    // takes other's flag and binds anew to the factory's system of other's id.
    TACoordSysVector& operator=(const TACoordSysVector& other);
    ~TACoordSysVector() = default;

    // Gives this vector the binding of the model: the same system, or none.
    void BindLike(const TACoordSysVector& model);

private:
    double fComponents[3] = {0.0, 0.0, 0.0};
    const TVCoordinateSystem* fCoordSys = nullptr;
};

} // namespace kelvo

#endif
