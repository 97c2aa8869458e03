#include "transformations/thelmerttransformation.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

THelmertTransformation::THelmertTransformation(const TEnlargement& enlargement,
                                               const TRotation& rotation,
                                               const TTranslation& translation)
    : fEnlargement(enlargement), fRotation(rotation), fTranslation(translation) {
    const bool allDefined =
        enlargement.IsDefined() != 0 && rotation.IsDefined() != 0 && translation.IsDefined() != 0;
    SetDefined(allDefined ? 1 : 0);
}

bool THelmertTransformation::TransformOrientation(TRotationMatrix& matrix) const {
    return IsDefined() != 0 && fRotation.TransformOrientation(matrix) &&
           fEnlargement.TransformOrientation(matrix) && fTranslation.TransformOrientation(matrix);
}

bool THelmertTransformation::TransformVector(TFreeVector& vector) const {
    return IsDefined() != 0 && fRotation.TransformVector(vector) &&
           fEnlargement.TransformVector(vector) && fTranslation.TransformVector(vector);
}

bool THelmertTransformation::TransformPosition(TPositionVector& position) const {
    return IsDefined() != 0 && fRotation.TransformPosition(position) &&
           fEnlargement.TransformPosition(position) && fTranslation.TransformPosition(position);
}

void THelmertTransformation::Invert() {
    if (IsUndefined()) {
        return;
    }
    fEnlargement.Invert();
    fRotation.Invert();
    fTranslation.Invert();
    const TFreeVector rotated = fRotation.GetMatrix() * fTranslation.GetTranslationVector();
    fTranslation = TTranslation(rotated * fEnlargement.GetScale());
}

std::unique_ptr<TAAffineTransformation> THelmertTransformation::Clone() const {
    return std::make_unique<THelmertTransformation>(*this);
}

} // namespace kelvo
