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

bool TAAffineTransformation::TransformOrientationAttribute(TSpatialOrientation& orientation) const {
    TRotationMatrix matrix;
    orientation.ToVector(matrix, 0);
    const bool acted = TransformOrientation(matrix);
    if (acted) {
        orientation.FromVector(matrix);
    }
    return acted;
}

bool TAAffineTransformation::TransformVectorAttribute(TSpatialVector& vector) const {
    TFreeVector value(0);
    vector.ToVector(value, 0);
    const bool acted = TransformVector(value);
    if (acted) {
        vector.FromVector(value);
    }
    return acted;
}

bool TAAffineTransformation::TransformPositionAttribute(TSpatialPosition& position) const {
    TPositionVector value(0);
    position.ToVector(value, 0);
    const bool acted = TransformPosition(value);
    if (acted) {
        position.FromVector(value);
    }
    return acted;
}

std::unique_ptr<TAAffineTransformation> TAAffineTransformation::Clone() const {
    return nullptr;
}

} // namespace kelvo
