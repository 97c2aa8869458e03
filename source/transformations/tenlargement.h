#ifndef KELVO_TRANSFORMATIONS_TENLARGEMENT_H
#define KELVO_TRANSFORMATIONS_TENLARGEMENT_H

#include "numeric/tdouble.h"
#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// Scaling about the origin by a factor s: positions become p * s (the TDouble product),
// free vectors v * s (the real product), orientations are unchanged. An undefined
// enlargement refuses, and so does one whose product comes out undefined (an undefined
// argument or scale), leaving the argument as it was.
class TEnlargement : public TAAffineTransformation {
public:
    // Scale 1.0 (defined), transformation flag 0.
    TEnlargement();
    // Scale s, flag 1.
    explicit TEnlargement(double scale);
    TEnlargement(const TEnlargement& other) = default;
    TEnlargement& operator=(const TEnlargement& other) = default;
    ~TEnlargement() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // Scale becomes 1.0 / scale, keeping the scale's flag; no test for 0 (which gives an
    // infinite scale).
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    TDouble GetScale() const { return fScale; }

private:
    TDouble fScale;
};

} // namespace kelvo

#endif
