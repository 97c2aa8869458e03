#ifndef KELVO_TRANSFORMATIONS_TAPROJECTIONFRAMETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TAPROJECTIONFRAMETRANSFORMATION_H

#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "transformations/tarefframetransformation.h"
#include "transformations/ttangentsphere.h"

namespace kelvo {

class TAModifiedLocalAstronomicalRF;
class TReferenceEllipsoid;

// The common part of the transformations between the plane site frames (x, y and a height,
// metres) and the local frame M beneath them ("ZCS"). Only positions are carried:
// TransformOrientation and TransformVector do nothing and return false. The geometry of M and
// the ellipsoid that every point needs (TTangentSphere) is derived once, when the frames are
// set.
//
// A position whose system lacks a coordinate the formula reads (for example a Cartesian
// vector given to a plane frame's transformation) is left untouched and the result is false.
class TAProjectionFrameTransformation : public TARefFrameTransformation {
public:
    TVReferenceFrame* GetSourceFrame() const override { return fSource; }
    TVReferenceFrame* GetTargetFrame() const override { return fTarget; }

    TAModifiedLocalAstronomicalRF* GetLocalFrame() const { return fLocalFrame; }
    const TReferenceEllipsoid* GetEllipsoid() const { return fEllipsoid; }
    // All references are set and M's quantities derived.
    bool IsReady() const { return fReady; }

protected:
    TAProjectionFrameTransformation() = default;
    TAProjectionFrameTransformation(const TAProjectionFrameTransformation&) = default;

    // Sets the references (non-owning) and derives M's quantities.
    void SetReferences(TVReferenceFrame* source, TVReferenceFrame* target,
                       TAModifiedLocalAstronomicalRF* localFrame,
                       const TReferenceEllipsoid* ellipsoid);

    // The offsets of position's x, y from M's free vector; false, offsets untouched, when the
    // references are not all set or x, y or `third` (the position's other coordinate that
    // the transformation reads) is undefined.
    bool PlaneOffsets(const TPositionVector& position, const TLength& third,
                      TTangentSphere::TOffsets& offsets) const;
    const TTangentSphere& Sphere() const { return fSphere; }

private:
    TVReferenceFrame* fSource = nullptr;
    TVReferenceFrame* fTarget = nullptr;
    TAModifiedLocalAstronomicalRF* fLocalFrame = nullptr;
    const TReferenceEllipsoid* fEllipsoid = nullptr;
    TTangentSphere fSphere;
    bool fReady = false;
};

} // namespace kelvo

#endif
