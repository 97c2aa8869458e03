#ifndef KELVO_TRANSFORMATIONS_THELMERTREFFRAMETRANSFORM_H
#define KELVO_TRANSFORMATIONS_THELMERTREFFRAMETRANSFORM_H

#include "transformations/taaffinerefframetransformation.h"

namespace kelvo {

class TEnlargement;
class TRotation;
class TTranslation;

// A seven-parameter similarity between two frames: p' = t + s R p (rotation, then scale, then
// translation), held as a chain of one Helmert transformation.
//
// The default object has no frames and no parameters: it is not ready and changes nothing
// (it is the own transformation of frames that rest on nothing).
class THelmertRefFrameTransform : public TAAffineRefFrameTransformation {
public:
    THelmertRefFrameTransform();
    // Frames are non-owning; the parameters are copied.
    THelmertRefFrameTransform(TVReferenceFrame* source, TVReferenceFrame* target,
                              const TEnlargement& scale, const TRotation& rotation,
                              const TTranslation& translation);

    bool IsReady() const override;
    // The same frames and a copy of the chain.
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // Source and target exchanged, the chain inverted: p = s' R' (p' - t). A default object
    // gives another default object.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

protected:
    // The chain is given, not derived from the frames: nothing to rebuild.
    void Rebuild() override {}
};

} // namespace kelvo

#endif
