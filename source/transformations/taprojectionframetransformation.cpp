/*
 * Keeps the source, target, local frame and ellipsoid of a plane-to-local projection and derives
 * the tangent-sphere data once all four are present. It also turns a position's x and y into
 * offsets for subclasses.
 */
#include "transformations/taprojectionframetransformation.h"

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/treferenceellipsoid.h"

namespace kelvo {

void TAProjectionFrameTransformation::SetReferences(TVReferenceFrame* source,
                                                    TVReferenceFrame* target,
                                                    TAModifiedLocalAstronomicalRF* localFrame,
                                                    const TReferenceEllipsoid* ellipsoid) {
    fSource = source;
    fTarget = target;
    fLocalFrame = localFrame;
    fEllipsoid = ellipsoid;
    // The references are stored even when some are null. fReady is then false and fSphere keeps
    // whatever it held, which PlaneOffsets does not read.
    fReady =
        source != nullptr && target != nullptr && localFrame != nullptr && ellipsoid != nullptr;
    if (fReady) {
        fSphere.Set(*localFrame, *ellipsoid);
    }
}

bool TAProjectionFrameTransformation::PlaneOffsets(const TPositionVector& position,
                                                   const TLength& third,
                                                   TTangentSphere::TOffsets& offsets) const {
    const TLength x = position.GetX();
    const TLength y = position.GetY();
    // `third` is only checked for being defined; the offsets use x and y alone.
    if (!fReady || x.IsUndefined() || y.IsUndefined() || third.IsUndefined()) {
        return false;
    }
    offsets = fSphere.Offsets(x.GetValue(), y.GetValue());
    return true;
}

} // namespace kelvo
