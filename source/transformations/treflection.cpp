/*
 * Applies a fixed 3x3 matrix, chosen by the kind number, to positions and free vectors, and leaves
 * orientations unchanged. Copying and assignment never copy the matrix: they rebuild it from
 * fKind, so the kind and the matrix always agree. Compose wraps this object in a composite and
 * composes that with the other transformation.
 */
#include "transformations/treflection.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

// Starts from the identity. Kinds 1 to 3 negate one diagonal entry. Kinds 4 to 6 zero two diagonal
// entries and set the matching off-diagonal pair, which exchanges those two axes; for example,
// kind 5 maps (1, 2, 3) to (3, 2, 1). Any other kind keeps the identity.
T3DMatrix TReflection::BuildMatrix(int kind) {
    T3DMatrix matrix(0);
    matrix.SetDiagonal(1.0);
    switch (kind) {
    case 1:
        matrix.SetElement(0, 0, -1.0);
        break;
    case 2:
        matrix.SetElement(1, 1, -1.0);
        break;
    case 3:
        matrix.SetElement(2, 2, -1.0);
        break;
    case 4:
        matrix.SetElement(0, 0, 0.0);
        matrix.SetElement(1, 1, 0.0);
        matrix.SetElement(0, 1, 1.0);
        matrix.SetElement(1, 0, 1.0);
        break;
    case 5:
        matrix.SetElement(0, 0, 0.0);
        matrix.SetElement(2, 2, 0.0);
        matrix.SetElement(0, 2, 1.0);
        matrix.SetElement(2, 0, 1.0);
        break;
    case 6:
        matrix.SetElement(1, 1, 0.0);
        matrix.SetElement(2, 2, 0.0);
        matrix.SetElement(1, 2, 1.0);
        matrix.SetElement(2, 1, 1.0);
        break;
    default:
        break;
    }
    return matrix;
}

TReflection::TReflection(int kind)
    : TAAffineTransformation(1), fKind(kind), fMatrix(BuildMatrix(kind)) {}

TReflection::TReflection(const TReflection& other)
    : TAAffineTransformation(other), fKind(other.fKind), fMatrix(BuildMatrix(other.fKind)) {}

TReflection& TReflection::operator=(const TReflection& other) {
    if (this != &other) {
        TAAffineTransformation::operator=(other);
        fKind = other.fKind;
        fMatrix = BuildMatrix(other.fKind);
    }
    return *this;
}

// The orientation argument is never changed; the result only reports whether the reflection is
// defined.
bool TReflection::TransformOrientation(TRotationMatrix& /*matrix*/) const {
    return IsDefined() != 0;
}

bool TReflection::TransformVector(TFreeVector& vector) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(vector, fMatrix * vector);
}

bool TReflection::TransformPosition(TPositionVector& position) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(position, fMatrix * position);
}

// Nothing to do: every matrix BuildMatrix can produce squares to the identity, since each is
// either diagonal with entries of plus or minus 1 or swaps one pair of axes.
void TReflection::Invert() {}

std::unique_ptr<TAAffineTransformation> TReflection::Clone() const {
    return std::make_unique<TReflection>(*this);
}

TCompositeAffTransform TReflection::Compose(const TAAffineTransformation& other) const {
    return TCompositeAffTransform(TAffineTransformWrapper(this)).Compose(other);
}

} // namespace kelvo
