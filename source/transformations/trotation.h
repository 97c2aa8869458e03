#ifndef KELVO_TRANSFORMATIONS_TROTATION_H
#define KELVO_TRANSFORMATIONS_TROTATION_H

#include "numeric/trotationmatrix.h"
#include "transformations/tcompositeafftransform.h"
#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// A rotation by a rotation matrix R: positions become R p, free vectors R v and orientations
// R M (the products of TRotationMatrix). An undefined rotation refuses, and so does one whose
// product comes out undefined (an undefined matrix or argument, an argument bound to a
// non-Cartesian system), leaving the argument as it was.
class TRotation : public TAAffineTransformation {
public:
    // The identity matrix (undefined), flag 0.
    TRotation();
    // The matrix TRotationMatrix(convention, a, b, c), angles in radians; flag 1. Convention
    // 0 is R = R3(c) R2(b) R1(a), that is (omega, phi, kappa) = (a, b, c).
    TRotation(int convention, double a, double b, double c);
    // That matrix, flag 1 (whatever the matrix's flag: an undefined matrix makes every
    // product undefined, so the rotation refuses to act).
    explicit TRotation(TRotationMatrix matrix);
    TRotation(const TRotation& other) = default;
    TRotation& operator=(const TRotation& other) = default;
    ~TRotation() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // The matrix becomes its transpose.
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    // this o other: a composite that applies other first, then this rotation.
    TCompositeAffTransform Compose(const TAAffineTransformation& other) const;

    TRotationMatrix GetMatrix() const { return fMatrix; }
    // The matrix's element (row, col), read through its coordinate system.
    double GetElement(int row, int col) const { return fMatrix.GetElement(row, col); }

private:
    TRotationMatrix fMatrix;
};

// Rotation about the x axis: TRotation(0, angle, 0, 0), that is R1(angle); radians.
class TXAxisRotation : public TRotation {
public:
    explicit TXAxisRotation(const double& angle);
    TXAxisRotation(const TXAxisRotation& other) = default;
    TXAxisRotation& operator=(const TXAxisRotation& other) = default;
    ~TXAxisRotation() override = default;

    std::unique_ptr<TAAffineTransformation> Clone() const override;
};

// Rotation about the y axis: TRotation(0, 0, angle, 0), that is R2(angle); radians.
class TYAxisRotation : public TRotation {
public:
    explicit TYAxisRotation(const double& angle);
    TYAxisRotation(const TYAxisRotation& other) = default;
    TYAxisRotation& operator=(const TYAxisRotation& other) = default;
    ~TYAxisRotation() override = default;

    std::unique_ptr<TAAffineTransformation> Clone() const override;
};

// Rotation about the z axis: TRotation(0, 0, 0, angle), that is R3(angle); radians.
class TZAxisRotation : public TRotation {
public:
    explicit TZAxisRotation(const double& angle);
    TZAxisRotation(const TZAxisRotation& other) = default;
    TZAxisRotation& operator=(const TZAxisRotation& other) = default;
    ~TZAxisRotation() override = default;

    std::unique_ptr<TAAffineTransformation> Clone() const override;
};

} // namespace kelvo

#endif
