#ifndef KELVO_TRANSFORMATIONS_THELMERTTRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_THELMERTTRANSFORMATION_H

#include "transformations/tenlargement.h"
#include "transformations/trotation.h"
#include "transformations/ttranslation.h"
#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// The seven-parameter similarity p' = t + s R p: a rotation R (convention 0 of the rotation
// matrix: R = R3(kappa) R2(phi) R1(omega)), a scale s and a translation t, applied in that
// fixed order of roles (rotate, scale, translate). Free vectors get s R v, orientations R M.
// Each slot applies the three parts in that order and stops at the first refusal.
//
// Defined only when all three parts and their contents (scale, matrix, translation vector)
// are; an undefined Helmert transformation refuses and leaves its argument unchanged. So does
// a defined one when a part refuses (an argument it cannot carry: undefined, or bound to a
// non-Cartesian system): the argument is replaced only when all three parts acted.
class THelmertTransformation : public TAAffineTransformation {
public:
    // Copies of the three parts; flag 1 when all three and their contents are defined,
    // otherwise 0.
    THelmertTransformation(const TEnlargement& enlargement, const TRotation& rotation,
                           const TTranslation& translation);
    THelmertTransformation(const THelmertTransformation& other) = default;
    THelmertTransformation& operator=(const THelmertTransformation& other) = default;
    ~THelmertTransformation() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // The exact inverse p = s' R' (p' - t) with s' = 1 / s and R' = R transposed, held in the
    // same roles: the translation becomes (R' t') s' with t' = -t. The flag is unchanged.
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    TEnlargement GetEnlargement() const { return fEnlargement; }
    TRotation GetRotation() const { return fRotation; }
    TTranslation GetTranslation() const { return fTranslation; }

private:
    TEnlargement fEnlargement;
    TRotation fRotation;
    TTranslation fTranslation;
};

} // namespace kelvo

#endif
