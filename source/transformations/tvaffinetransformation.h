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
    // and, only when the transformation acted (true) and the result is defined, hands it back
    // to the frame. A frame that cannot give the value in kind 0 (a projection frame, which
    // answers in kind 2 only) makes the operation refuse. False writes nothing back.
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
// Every concrete class follows two rules: while its own flag is 0 the transformation does
// nothing, neither in slots 0 to 2 (which return false; the composite's TransformVector
// returns true) nor in Invert; and a result that comes out undefined (an undefined argument,
// one bound to a coordinate system the transformation cannot work in, an undefined part of
// the transformation) is a refusal too: false, and the argument is left as it was.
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
    // Stores result into value and returns true when the result is defined; otherwise leaves
    // value as it was and returns false.
    template <class TValue> static bool Accept(TValue& value, const TValue& result) {
        if (result.IsUndefined()) {
            return false;
        }
        value = result;
        return true;
    }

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
