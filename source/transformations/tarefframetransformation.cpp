/*
 * Default bodies for reference-frame transformations: the three transform slots refuse with false
 * and leave their argument alone, Clone and CreateInverse give null, and CreateInverseOf forwards
 * to CreateInverse when the interface pointer is really a TARefFrameTransformation.
 */
#include "transformations/tarefframetransformation.h"

namespace kelvo {

bool TARefFrameTransformation::TransformOrientation(TRotationMatrix& /*matrix*/) const {
    return false;
}

bool TARefFrameTransformation::TransformVector(TFreeVector& /*vector*/) const {
    return false;
}

bool TARefFrameTransformation::TransformPosition(TPositionVector& /*position*/) const {
    return false;
}

std::unique_ptr<TARefFrameTransformation> TARefFrameTransformation::Clone() const {
    return nullptr;
}

std::unique_ptr<TARefFrameTransformation> TARefFrameTransformation::CreateInverse() const {
    return nullptr;
}

std::unique_ptr<TARefFrameTransformation>
CreateInverseOf(const TVRefFrameTransformation* transformation) {
    // dynamic_cast yields null both for a null argument and for another implementation of the
    // interface, so both cases give a null result.
    const auto* owned = dynamic_cast<const TARefFrameTransformation*>(transformation);
    return owned != nullptr ? owned->CreateInverse() : nullptr;
}

} // namespace kelvo
