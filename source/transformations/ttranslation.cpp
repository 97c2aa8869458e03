#include "transformations/ttranslation.h"

#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

TTranslation::TTranslation() : fVector(0) {}

TTranslation::TTranslation(TLength x, TLength y, TLength z)
    : TAAffineTransformation(1), fVector(0) {
    fVector.SetX(x);
    fVector.SetY(y);
    fVector.SetZ(z);
    fVector.SetDefined(1);
}

TTranslation::TTranslation(TFreeVector vector) : TAAffineTransformation(1), fVector(vector) {}

bool TTranslation::TransformOrientation(TRotationMatrix& /*matrix*/) const {
    return IsDefined() != 0;
}

bool TTranslation::TransformVector(TFreeVector& /*vector*/) const {
    return IsDefined() != 0;
}

bool TTranslation::TransformPosition(TPositionVector& position) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(position, position + fVector);
}

void TTranslation::Invert() {
    if (IsUndefined()) {
        return;
    }
    // Component by component, as 0 - t: the sum of free vectors is only formed in Cartesian
    // systems, and a zero vector of system 0 would not match a vector of another system.
    for (int c = 0; c < 3; ++c) {
        fVector.SetComponent(c, 0.0 - fVector.GetComponent(c));
    }
    fVector.SetDefined(1);
}

std::unique_ptr<TAAffineTransformation> TTranslation::Clone() const {
    return std::make_unique<TTranslation>(*this);
}

TCompositeAffTransform TTranslation::Compose(const TAAffineTransformation& other) const {
    return TCompositeAffTransform(TAffineTransformWrapper(this)).Compose(other);
}

} // namespace kelvo
