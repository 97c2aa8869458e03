/*
 * Forwards orientations, vectors and positions to an owned affine chain, and asks the subclass's
 * Rebuild for a new chain whenever a frame setter leaves the object ready.
 */
#include "transformations/taaffinerefframetransformation.h"

namespace kelvo {

// The chain is copy-constructed, so each copy owns its own; the frame pointers are shared and
// non-owning.
TAAffineRefFrameTransformation::TAAffineRefFrameTransformation(
    const TAAffineRefFrameTransformation& other)
    : TARefFrameTransformation(other), fSource(other.fSource), fTarget(other.fTarget),
      fHeld(other.fHeld ? std::make_unique<TCompositeAffTransform>(*other.fHeld) : nullptr) {}

bool TAAffineRefFrameTransformation::TransformOrientation(TRotationMatrix& matrix) const {
    // Usable is tested first, so a null chain is never dereferenced.
    return Usable() && fHeld->TransformOrientation(matrix);
}

bool TAAffineRefFrameTransformation::TransformVector(TFreeVector& vector) const {
    return Usable() && fHeld->TransformVector(vector);
}

bool TAAffineRefFrameTransformation::TransformPosition(TPositionVector& position) const {
    return Usable() && fHeld->TransformPosition(position);
}

void TAAffineRefFrameTransformation::SetSourceFrame(TVReferenceFrame* frame) {
    fSource = frame;
    // The first setter called while the other frame is still null rebuilds nothing.
    RebuildIfReady();
}

void TAAffineRefFrameTransformation::SetTargetFrame(TVReferenceFrame* frame) {
    fTarget = frame;
    RebuildIfReady();
}

void TAAffineRefFrameTransformation::RebuildIfReady() {
    if (IsReady()) {
        Rebuild();
    }
}

} // namespace kelvo
