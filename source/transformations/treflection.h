#ifndef KELVO_TRANSFORMATIONS_TREFLECTION_H
#define KELVO_TRANSFORMATIONS_TREFLECTION_H

#include "numeric/t3dmatrix.h"
#include "transformations/tcompositeafftransform.h"
#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// A reflection (or exchange of two axes) by a fixed matrix bound to system 0. Kinds:
// 1 x -> -x; 2 y -> -y; 3 z -> -z; 4 x and y exchanged; 5 x and z exchanged; 6 y and z
// exchanged; any other kind the identity. Positions become M p and free vectors M v (the
// products of T3DMatrix); orientations are left unchanged. A reflection is its own inverse.
class TReflection : public TAAffineTransformation {
public:
    // The matrix of this kind, bound to system 0 and defined; transformation flag 1.
    explicit TReflection(int kind);
    // Rebuilds the matrix from the source's kind and takes the source's flag.
    TReflection(const TReflection& other);
    TReflection& operator=(const TReflection& other);
    ~TReflection() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // Nothing: the reflection is its own inverse.
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    // this o other: a composite that applies other first, then this reflection.
    TCompositeAffTransform Compose(const TAAffineTransformation& other) const;

    int GetType() const { return fKind; }

private:
    // The identity, then the change of the kind.
    static T3DMatrix BuildMatrix(int kind);

    int fKind;
    T3DMatrix fMatrix;
};

} // namespace kelvo

#endif
