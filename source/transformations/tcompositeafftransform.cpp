/*
 * Holds a chain of cloned affine transformations in a deque and applies it as one transformation.
 * TAffineTransformWrapper gives each element value semantics by cloning on construction and on
 * copy, so copying the composite deep-copies the chain. Append pushes onto the front, and the Walk
 * helper runs the list front to back on a scratch copy, so the argument changes only when every
 * element acted. Invert reverses the order and inverts each element, which undoes the composition
 * step by step.
 */
#include "transformations/tcompositeafftransform.h"

#include <algorithm>
#include <utility>

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

TAffineTransformWrapper::TAffineTransformWrapper(const TAAffineTransformation* transformation)
    : fTransformation(transformation != nullptr ? transformation->Clone() : nullptr) {}

TAffineTransformWrapper::TAffineTransformWrapper(const TAffineTransformWrapper& other)
    : TAffineTransformWrapper(other.fTransformation.get()) {}

// Self-assignment keeps the current pointee without cloning it again; a source that is empty
// empties this wrapper.
TAffineTransformWrapper& TAffineTransformWrapper::operator=(const TAffineTransformWrapper& other) {
    if (this != &other) {
        fTransformation =
            other.fTransformation != nullptr ? other.fTransformation->Clone() : nullptr;
    }
    return *this;
}

namespace {

// Applies every held transformation from the front to a copy of value, stopping at the first
// refusal; an empty wrapper refuses. Value is replaced only when all of them acted. The list
// is not empty.
template <class TValue, class TSlot>
bool Walk(const std::deque<TAffineTransformWrapper>& list, TValue& value, TSlot slot) {
    // Working on a copy means a refusal partway down the list leaves value untouched: with [C, B,
    // A], if B refuses, C's result is dropped as well.
    TValue work(value);
    for (const TAffineTransformWrapper& wrapper : list) {
        const TAAffineTransformation* transformation = wrapper.GetTransformation();
        if (transformation == nullptr || !(transformation->*slot)(work)) {
            return false;
        }
    }
    value = work;
    return true;
}

} // namespace

TCompositeAffTransform::TCompositeAffTransform(TAffineTransformWrapper wrapper) {
    const TAAffineTransformation* transformation = wrapper.GetTransformation();
    // An empty wrapper makes the composite undefined (flag 0) from the start.
    SetDefined(transformation != nullptr ? transformation->IsDefined() : 0);
    fTransformations.push_back(std::move(wrapper));
}

bool TCompositeAffTransform::TransformOrientation(TRotationMatrix& matrix) const {
    if (IsUndefined() || fTransformations.empty()) {
        return false;
    }
    return Walk(fTransformations, matrix, &TAAffineTransformation::TransformOrientation);
}

bool TCompositeAffTransform::TransformVector(TFreeVector& vector) const {
    if (IsUndefined() || fTransformations.empty()) {
        return true;
    }
    return Walk(fTransformations, vector, &TAAffineTransformation::TransformVector);
}

bool TCompositeAffTransform::TransformPosition(TPositionVector& position) const {
    if (IsUndefined() || fTransformations.empty()) {
        return false;
    }
    return Walk(fTransformations, position, &TAAffineTransformation::TransformPosition);
}

void TCompositeAffTransform::Invert() {
    if (IsUndefined()) {
        return;
    }
    // For [C, B, A] the inverse must run A⁻¹ first: reversing gives [A, B, C], then each element
    // is inverted in place, giving [A⁻¹, B⁻¹, C⁻¹].
    std::reverse(fTransformations.begin(), fTransformations.end());
    for (TAffineTransformWrapper& wrapper : fTransformations) {
        // Empty wrappers are skipped here and keep refusing in Walk.
        if (TAAffineTransformation* transformation = wrapper.GetTransformation()) {
            transformation->Invert();
        }
    }
}

std::unique_ptr<TAAffineTransformation> TCompositeAffTransform::Clone() const {
    return std::make_unique<TCompositeAffTransform>(*this);
}

TCompositeAffTransform TCompositeAffTransform::Compose(const TAAffineTransformation& other) const {
    TCompositeAffTransform result(*this);
    result.Append(other);
    return result;
}

void TCompositeAffTransform::Append(const TAAffineTransformation& transformation) {
    // The clone is made before the list changes, so appending a composite to itself is safe.
    const int flag = transformation.IsDefined();
    TAffineTransformWrapper wrapper(&transformation);
    fTransformations.push_front(std::move(wrapper));
    SetDefined(flag);
}

} // namespace kelvo
