#include "transformations/tvaffinetransformation.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {

bool TAAffineTransformation::TransformOrientation(TRotationMatrix& /*matrix*/) const {
    return false;
}

bool TAAffineTransformation::TransformVector(TFreeVector& /*vector*/) const {
    return false;
}

bool TAAffineTransformation::TransformPosition(TPositionVector& /*position*/) const {
    return false;
}

namespace {

// The attribute's value in kind 0, transformed by slot and handed back; nothing is handed
// back when the frame cannot give the value in kind 0 (it answers with an undefined value),
// when the transformation refuses or when the result is undefined.
template <class TAttribute, class TValue, class TSlot>
bool TransformAttribute(const TAAffineTransformation& transformation, TAttribute& attribute,
                        TValue value, TSlot slot) {
    attribute.ToVector(value, 0);
    if (value.IsUndefined() || !(transformation.*slot)(value) || value.IsUndefined()) {
        return false;
    }
    attribute.FromVector(value);
    return true;
}

} // namespace

bool TAAffineTransformation::TransformOrientationAttribute(TSpatialOrientation& orientation) const {
    return TransformAttribute(*this, orientation, TRotationMatrix(),
                              &TAAffineTransformation::TransformOrientation);
}

bool TAAffineTransformation::TransformVectorAttribute(TSpatialVector& vector) const {
    return TransformAttribute(*this, vector, TFreeVector(0),
                              &TAAffineTransformation::TransformVector);
}

bool TAAffineTransformation::TransformPositionAttribute(TSpatialPosition& position) const {
    return TransformAttribute(*this, position, TPositionVector(0),
                              &TAAffineTransformation::TransformPosition);
}

std::unique_ptr<TAAffineTransformation> TAAffineTransformation::Clone() const {
    return nullptr;
}

} // namespace kelvo
