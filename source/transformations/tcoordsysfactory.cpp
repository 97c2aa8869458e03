#include "transformations/tcoordsysfactory.h"

#include "tprogramend.h"

namespace kelvo {

TCoordSysFactory& TCoordSysFactory::Instance() {
    // Deliberately never deleted, so the systems outlive every static vector and matrix.
    static TCoordSysFactory* const instance = new TCoordSysFactory();
    return *instance;
}

TCoordSysFactory::TCoordSysFactory() {
    f3DCartesian.SetId(0);
    fCoordSysList.push_back(&f3DCartesian);
    fGeodetic.SetId(1);
    fCoordSysList.push_back(&fGeodetic);
    f2DCartesian.SetId(3);
    fCoordSysList.push_back(&f2DCartesian);
    f2DCartesianPlusH.SetId(2);
    fCoordSysList.push_back(&f2DCartesianPlusH);
    for (const TACoordinateSystem* system : fCoordSysList) {
        fById[system->GetId()] = system; // the four ids differ
    }
}

const TVCoordinateSystem& TCoordSysFactory::FindCoordSys(int id) const {
    if (id >= 0 && id < kIds) {
        return *fById[id];
    }
    TProgramEnd::End(1, "Error : Id. not in CoordSysList");
}

} // namespace kelvo
