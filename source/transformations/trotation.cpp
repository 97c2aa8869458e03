/*
 * Holds a rotation matrix and applies it by left multiplication to positions, free vectors and
 * orientations, refusing while undefined. The axis classes differ only in which of the three
 * convention-0 angles they fill. Invert transposes the stored matrix in place.
 */
#include "transformations/trotation.h"

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

// Defaulted, so the base and the matrix take their default states: flag 0, with the undefined
// identity described in the header.
TRotation::TRotation() = default;

TRotation::TRotation(int convention, double a, double b, double c)
    : TAAffineTransformation(1), fMatrix(convention, a, b, c) {}

TRotation::TRotation(TRotationMatrix matrix) : TAAffineTransformation(1), fMatrix(matrix) {}

bool TRotation::TransformOrientation(TRotationMatrix& matrix) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(matrix, fMatrix * matrix);
}

bool TRotation::TransformVector(TFreeVector& vector) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(vector, fMatrix * vector);
}

bool TRotation::TransformPosition(TPositionVector& position) const {
    if (IsUndefined()) {
        return false;
    }
    return Accept(position, fMatrix * position);
}

void TRotation::Invert() {
    if (IsUndefined()) {
        return;
    }
    // The transpose of a rotation matrix is its inverse, so no general inversion is needed. An
    // undefined rotation is left as it is.
    fMatrix = fMatrix.Transpose();
}

std::unique_ptr<TAAffineTransformation> TRotation::Clone() const {
    return std::make_unique<TRotation>(*this);
}

TCompositeAffTransform TRotation::Compose(const TAAffineTransformation& other) const {
    return TCompositeAffTransform(TAffineTransformWrapper(this)).Compose(other);
}

// The angle goes into the first slot of convention 0 and the other two stay zero. For example,
// Rx(a1) in the astronomical chain becomes TRotation(0, a1, 0, 0).
TXAxisRotation::TXAxisRotation(const double& angle) : TRotation(0, angle, 0.0, 0.0) {}

std::unique_ptr<TAAffineTransformation> TXAxisRotation::Clone() const {
    return std::make_unique<TXAxisRotation>(*this);
}

TYAxisRotation::TYAxisRotation(const double& angle) : TRotation(0, 0.0, angle, 0.0) {}

std::unique_ptr<TAAffineTransformation> TYAxisRotation::Clone() const {
    return std::make_unique<TYAxisRotation>(*this);
}

// The geocentric chain uses this class with pi - lambda0 and with pi/2, in each case only as the
// third angle of convention 0.
TZAxisRotation::TZAxisRotation(const double& angle) : TRotation(0, 0.0, 0.0, angle) {}

std::unique_ptr<TAAffineTransformation> TZAxisRotation::Clone() const {
    return std::make_unique<TZAxisRotation>(*this);
}

} // namespace kelvo
