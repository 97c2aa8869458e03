#ifndef KELVO_TRANSFORMATIONS_TCOORDSYSFACTORY_H
#define KELVO_TRANSFORMATIONS_TCOORDSYSFACTORY_H

#include <cstddef>
#include <vector>

#include "transformations/t2dcartesiancoordsys.h"
#include "transformations/t2dcartesianplushsys.h"
#include "transformations/t3dcartesiancoordsys.h"
#include "transformations/tgeodeticcoordsys.h"

namespace kelvo {

// The process-wide holder of the four coordinate systems, created on first use of Instance
// (a function-local static: safe when threads first use it at the same time) and never
// changed afterwards, so any thread may use it. Its list holds them in the order
// 0 (3D Cartesian), 1 (geodetic), 3 (2D Cartesian), 2 (2D plus height).
//
// The factory and its systems are never released: vectors and matrices with static storage
// anywhere in the program may still use their system while static objects are destroyed.
class TCoordSysFactory {
public:
    static TCoordSysFactory& Instance();

    TCoordSysFactory(const TCoordSysFactory&) = delete;
    TCoordSysFactory& operator=(const TCoordSysFactory&) = delete;
    virtual ~TCoordSysFactory() = default;

    // The first system in the list whose GetId equals id (looked up by id: every vector that
    // is made binds to its system through here). An id that is not there is fatal:
    // "Error : Id. not in CoordSysList" goes to standard error without a line end and the
    // program ends with exit code 1.
    const TVCoordinateSystem& FindCoordSys(int id) const;

    // The list, in its order; index must be below GetCount (not checked).
    std::size_t GetCount() const { return fCoordSysList.size(); }
    const TVCoordinateSystem& GetAt(std::size_t index) const { return *fCoordSysList[index]; }

private:
    TCoordSysFactory();

    T3DCartesianCoordSys f3DCartesian;
    TGeodeticCoordSys fGeodetic;
    T2DCartesianCoordSys f2DCartesian;
    T2DCartesianPlusHSys f2DCartesianPlusH;
    std::vector<TACoordinateSystem*> fCoordSysList;
    // The list's systems by their ids 0 to 3.
    static constexpr int kIds = 4;
    const TACoordinateSystem* fById[kIds] = {};
};

} // namespace kelvo

#endif
