/*
 * Defines the constructor of a local geodetic frame at a copied origin. The frame vector is zero
 * and the orientation has zero angles in the base frame.
 */
#include "frames/tmodifiedlocalgeodeticrf.h"

namespace kelvo {

TModifiedLocalGeodeticRF::TModifiedLocalGeodeticRF(const std::string& name,
                                                   const TSpatialPosition& origin,
                                                   TVReferenceFrame* baseFrame)
    : TA3DEuclideanRefFrame(name), fOrigin(origin), fBaseFrame(baseFrame), fFreeVector(this),
      fOrientation(0, TAngle(0.0), TAngle(0.0), TAngle(0.0), baseFrame) {
    // Stored in kind 0, so the frame vector reads as a Cartesian zero.
    fFreeVector.SetVector(TFreeVector(0.0, 0.0, 0.0, 0));
}

} // namespace kelvo
