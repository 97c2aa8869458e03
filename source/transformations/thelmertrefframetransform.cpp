/*
 * Frame-to-frame Helmert transformation kept as a one-element TCompositeAffTransform in the base's
 * held affine. The constructor builds the THelmertTransformation and the wrapper clones it into
 * the chain; IsReady also requires that chain to be present. CreateInverse exchanges the frames
 * and installs an inverted copy of the chain.
 */
#include "transformations/thelmertrefframetransform.h"

#include "transformations/thelmerttransformation.h"

namespace kelvo {

THelmertRefFrameTransform::THelmertRefFrameTransform()
    : TAAffineRefFrameTransformation(nullptr, nullptr) {}

THelmertRefFrameTransform::THelmertRefFrameTransform(TVReferenceFrame* source,
                                                     TVReferenceFrame* target,
                                                     const TEnlargement& scale,
                                                     const TRotation& rotation,
                                                     const TTranslation& translation)
    : TAAffineRefFrameTransformation(source, target) {
    // The local can go out of scope because TAffineTransformWrapper stores its own Clone of it.
    const THelmertTransformation helmert(scale, rotation, translation);
    SetHeldAffine(std::make_unique<TCompositeAffTransform>(TAffineTransformWrapper(&helmert)));
}

bool THelmertRefFrameTransform::IsReady() const {
    return TAAffineRefFrameTransformation::IsReady() && GetHeldAffine() != nullptr;
}

std::unique_ptr<TARefFrameTransformation> THelmertRefFrameTransform::Clone() const {
    return std::make_unique<THelmertRefFrameTransform>(*this);
}

std::unique_ptr<TARefFrameTransformation> THelmertRefFrameTransform::CreateInverse() const {
    auto inverse = std::make_unique<THelmertRefFrameTransform>();
    inverse->SetSourceFrame(GetTargetFrame());
    inverse->SetTargetFrame(GetSourceFrame());
    // A default object has no chain, so its inverse also has none and is not ready.
    if (GetHeldAffine() != nullptr) {
        auto chain = std::make_unique<TCompositeAffTransform>(*GetHeldAffine());
        chain->Invert();
        inverse->SetHeldAffine(std::move(chain));
    }
    return inverse;
}

} // namespace kelvo
