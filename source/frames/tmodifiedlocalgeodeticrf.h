#ifndef KELVO_FRAMES_TMODIFIEDLOCALGEODETICRF_H
#define KELVO_FRAMES_TMODIFIEDLOCALGEODETICRF_H

#include "frames/ta3deuclideanrefframe.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {

// A local geodetic frame: Cartesian axes east, north and up (along the ellipsoid normal) at
// an origin given in a geodetic base frame, metres. It carries a free vector (zero) and an
// orientation (the identity in the base frame), which the local-to-geocentric frame
// transformation applies.
class TModifiedLocalGeodeticRF : public TA3DEuclideanRefFrame {
public:
    // Copies the origin; the base frame is non-owning.
    TModifiedLocalGeodeticRF(const std::string& name, const TSpatialPosition& origin,
                             TVReferenceFrame* baseFrame);

    TVReferenceFrame* GetBaseFrame() override { return fBaseFrame; }
    void GetOrigin(TSpatialPosition& out) const override { out = fOrigin; }

    void GetFrameVector(TFreeVector& out) const { fFreeVector.GetVector(out); }
    void GetFrameOrientation(TSpatialOrientation& out) const { out = fOrientation; }

private:
    TSpatialPosition fOrigin;
    TVReferenceFrame* fBaseFrame;
    TSpatialVector fFreeVector;
    TSpatialOrientation fOrientation;
};

} // namespace kelvo

#endif
