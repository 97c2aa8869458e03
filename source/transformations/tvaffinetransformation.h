#ifndef KELVO_TRANSFORMATIONS_TVAFFINETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TVAFFINETRANSFORMATION_H

#include <memory>

#include "numeric/tanumericvalue.h"
#include "transformations/tvtransformation.h"

namespace kelvo {

class TAAffineTransformation;
class TSpatialOrientation;
class TSpatialPosition;
class TSpatialVector;

// An affine transformation: carries orientations, free vectors and positions (slots 0 to 2,
// from TVTransformation) and the spatial attributes that hold them (slots 3 to 5), inverts
// itself in place and clones itself. It is defined or not (the TVNumericValue part): an
// undefined transformation refuses to act.
//
// Slot order of the family: 0 TransformOrientation, 1 TransformVector, 2 TransformPosition,
// 3 TransformOrientationAttribute, 4 TransformVectorAttribute, 5 TransformPositionAttribute,
// 6 Invert, 7 destructor, 8 Clone.
class TVAffineTransformation : public TVTransformation, public TVNumericValue {
public:
    // Each reads the attribute's value in coordinate kind 0 through its frame, transforms it
    // and, only when the transformation acted (true), hands it back to the frame. The result
    // is that of the transformation; a refusal writes nothing back.
    virtual bool TransformOrientationAttribute(TSpatialOrientation& orientation) const = 0;
    virtual bool TransformVectorAttribute(TSpatialVector& vector) const = 0;
    virtual bool TransformPositionAttribute(TSpatialPosition& position) const = 0;
    // This becomes its own inverse.
    virtual void Invert() = 0;
    virtual ~TVAffineTransformation() = default;
    // A new heap copy of the same dynamic type, owned by the caller through the returned
    // std::unique_ptr; an empty pointer where the class has nothing to copy.
    virtual std::unique_ptr<TAAffineTransformation> Clone() const = 0;

protected:
    TVAffineTransformation() = default;
    TVAffineTransformation(const TVAffineTransformation&) = default;
    TVAffineTransformation& operator=(const TVAffineTransformation&) = default;
};

// The common part of the affine transformations: the defined flag (0 undefined, any other
// value defined) and the attribute operations. Slots 0 to 2 refuse (return false and change
// nothing) unless a subclass overrides them; Invert stays abstract; Clone gives an empty
// pointer unless overridden.
//
// Every concrete class follows one rule: while its own flag is 0 the transformation does
// nothing, neither in slots 0 to 2 (which return false; the composite's TransformVector
// returns true) nor in Invert.
class TAAffineTransformation : public TVAffineTransformation {
public:
    int IsDefined() const override { return fDefined; }
    void SetDefined(int flag) override { fDefined = flag; }
    bool IsUndefined() const override { return fDefined == 0; }

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;

    bool TransformOrientationAttribute(TSpatialOrientation& orientation) const override;
    bool TransformVectorAttribute(TSpatialVector& vector) const override;
    bool TransformPositionAttribute(TSpatialPosition& position) const override;

    std::unique_ptr<TAAffineTransformation> Clone() const override;

protected:
    // Flag 0.
    TAAffineTransformation() = default;
    explicit TAAffineTransformation(int flag) : fDefined(flag) {}
    TAAffineTransformation(const TAAffineTransformation&) = default;
    TAAffineTransformation& operator=(const TAAffineTransformation&) = default;

private:
    int fDefined = 0;
};

} // namespace kelvo

#endif
