/*
 * Scaling about the origin by a TDouble factor: positions and free vectors are multiplied by it
 * and the product is handed to Accept, orientations pass unchanged when the enlargement is
 * defined, and Invert swaps the scale for its reciprocal.
 */
#include "transformations/tenlargement.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

// Unlike the other constructor, this one passes no flag to the base, so the scale is usable but
// the enlargement refuses.
TEnlargement::TEnlargement() : fScale(1.0) {}

TEnlargement::TEnlargement(double scale) : TAAffineTransformation(1), fScale(scale) {}

bool TEnlargement::TransformOrientation(TRotationMatrix& /*matrix*/) const {
    return IsDefined() != 0;
}

bool TEnlargement::TransformVector(TFreeVector& vector) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(vector, vector * fScale.GetValue());
}

bool TEnlargement::TransformPosition(TPositionVector& position) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(position, position * fScale);
}

void TEnlargement::Invert() {
    if (IsUndefined()) {
        return;
    }
    // The scale's flag is saved first and restored afterwards, so the reciprocal of an undefined
    // scale stays undefined.
    const int flag = fScale.IsDefined();
    fScale = TDouble(1.0 / fScale.GetValue());
    fScale.SetDefined(flag);
}

std::unique_ptr<TAAffineTransformation> TEnlargement::Clone() const {
    return std::make_unique<TEnlargement>(*this);
}

} // namespace kelvo
