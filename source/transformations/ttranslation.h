#ifndef KELVO_TRANSFORMATIONS_TTRANSLATION_H
#define KELVO_TRANSFORMATIONS_TTRANSLATION_H

#include "numeric/tfreevector.h"
#include "numeric/tlength.h"
#include "transformations/tcompositeafftransform.h"
#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// A shift by a free vector t: positions become p + t; free vectors and orientations are
// unchanged. An undefined translation refuses, and so does one whose sum comes out undefined
// (an undefined vector or position, a position bound to another system than the vector's or
// to a non-Cartesian one), leaving the position as it was.
class TTranslation : public TAAffineTransformation {
public:
    // The zero vector of system 0 (undefined), flag 0.
    TTranslation();
    // The zero vector of system 0 with SetX(x), SetY(y), SetZ(z) through the system; vector
    // flag 1, transformation flag 1.
    TTranslation(TLength x, TLength y, TLength z);
    // That vector (bound to its system, with its flag); transformation flag 1 whatever the
    // vector's flag (an undefined vector makes every sum undefined, so the translation
    // refuses to act).
    explicit TTranslation(TFreeVector vector);
    TTranslation(const TTranslation& other) = default;
    TTranslation& operator=(const TTranslation& other) = default;
    ~TTranslation() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // The vector's flag is set to 1, then the vector is negated in its own coordinate system,
    // so that the inverse of a translation works where the translation does (a 2D one too).
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    // this o other: a composite that applies other first, then this translation.
    TCompositeAffTransform Compose(const TAAffineTransformation& other) const;

    TFreeVector GetTranslationVector() const { return fVector; }

private:
    TFreeVector fVector;
};

} // namespace kelvo

#endif
