#include "transformations/thelmerttransformation.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

THelmertTransformation::THelmertTransformation(const TEnlargement& enlargement,
                                               const TRotation& rotation,
                                               const TTranslation& translation)
    : fEnlargement(enlargement), fRotation(rotation), fTranslation(translation) {
    // A part whose content is undefined (a translation of an undefined vector, a rotation of
    // an undefined matrix) makes the whole undefined, as an undefined part does.
    const bool allDefined =
        enlargement.IsDefined() != 0 && rotation.IsDefined() != 0 && translation.IsDefined() != 0 &&
        enlargement.GetScale().IsDefined() != 0 && rotation.GetMatrix().IsDefined() != 0 &&
        translation.GetTranslationVector().IsDefined() != 0;
    SetDefined(allDefined ? 1 : 0);
}

namespace {

// The three parts in their order on a copy of value, which is replaced only when all three
// acted: a refusal leaves value as it was.
template <class TValue, class TSlot>
bool ApplyParts(const TEnlargement& enlargement, const TRotation& rotation,
                const TTranslation& translation, TValue& value, TSlot slot) {
    TValue work(value);
    if (!(rotation.*slot)(work) || !(enlargement.*slot)(work) || !(translation.*slot)(work)) {
        return false;
    }
    value = work;
    return true;
}

} // namespace

bool THelmertTransformation::TransformOrientation(TRotationMatrix& matrix) const {
    return IsDefined() != 0 && ApplyParts(fEnlargement, fRotation, fTranslation, matrix,
                                          &TAAffineTransformation::TransformOrientation);
}

bool THelmertTransformation::TransformVector(TFreeVector& vector) const {
    return IsDefined() != 0 && ApplyParts(fEnlargement, fRotation, fTranslation, vector,
                                          &TAAffineTransformation::TransformVector);
}

bool THelmertTransformation::TransformPosition(TPositionVector& position) const {
    return IsDefined() != 0 && ApplyParts(fEnlargement, fRotation, fTranslation, position,
                                          &TAAffineTransformation::TransformPosition);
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
