#ifndef KELVO_TRANSFORMATIONS_TCOMPOSITEAFFTRANSFORM_H
#define KELVO_TRANSFORMATIONS_TCOMPOSITEAFFTRANSFORM_H

#include <cstddef>
#include <deque>
#include <memory>

#include "transformations/tvaffinetransformation.h"

namespace kelvo {

// Owns one affine transformation, or nothing. Built from a transformation it stores a Clone
// of it (a null pointer stays empty); a copy clones the pointee; destruction deletes it.
class TAffineTransformWrapper {
public:
    // Empty.
    TAffineTransformWrapper() = default;
    // Holds a clone of the transformation; empty for a null pointer. The argument stays the
    // caller's.
    explicit TAffineTransformWrapper(const TAAffineTransformation* transformation);
    TAffineTransformWrapper(const TAffineTransformWrapper& other);
    TAffineTransformWrapper(TAffineTransformWrapper&& other) noexcept = default;
    TAffineTransformWrapper& operator=(const TAffineTransformWrapper& other);
    TAffineTransformWrapper& operator=(TAffineTransformWrapper&& other) noexcept = default;
    virtual ~TAffineTransformWrapper() = default;

    // The held transformation, or null when empty. The pointer does not pass ownership: it
    // stays valid while the wrapper lives and holds it.
    const TAAffineTransformation* GetTransformation() const { return fTransformation.get(); }
    TAAffineTransformation* GetTransformation() { return fTransformation.get(); }
    bool IsEmpty() const { return fTransformation == nullptr; }

private:
    std::unique_ptr<TAAffineTransformation> fTransformation;
};

// A chain of affine transformations applied from the front of the list to the back. Append
// puts the newest transformation at the front, so a chain built as ((A o B) o C) holds
// [C, B, A] and applies C first. The composite's flag is that of the transformation appended
// last (or of the wrapped one for the one-wrapper constructor).
//
// TransformPosition and TransformOrientation of an undefined or empty composite return false;
// TransformVector returns true in that case. Otherwise each slot walks the list with the same
// slot on a copy of its argument and stops at the first transformation that refuses; the
// argument is replaced only when every transformation acted, so a refusal (false) leaves it
// as it was. An empty wrapper inside the list refuses.
class TCompositeAffTransform : public TAAffineTransformation {
public:
    // Empty list, flag 0.
    TCompositeAffTransform() = default;
    // A list holding that wrapper; the flag is that of the wrapped transformation (0 when the
    // wrapper is empty).
    explicit TCompositeAffTransform(TAffineTransformWrapper wrapper);
    // The source's list, wrapper by wrapper in order (each cloned), and its flag.
    TCompositeAffTransform(const TCompositeAffTransform& other) = default;
    TCompositeAffTransform& operator=(const TCompositeAffTransform& other) = default;
    ~TCompositeAffTransform() override = default;

    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    // Reverses the list, then inverts every held transformation.
    void Invert() override;
    std::unique_ptr<TAAffineTransformation> Clone() const override;

    // A copy of this composite with other appended: the mathematical composition
    // this o other (other applies first). This composite is not changed.
    TCompositeAffTransform Compose(const TAAffineTransformation& other) const;
    // Puts a wrapper holding a clone of the transformation at the front of the list, then
    // takes that transformation's flag as the composite's flag.
    void Append(const TAAffineTransformation& transformation);

    // The number of wrappers in the list.
    std::size_t GetCount() const { return fTransformations.size(); }
    // The wrapper at this position from the front (0 is applied first); no range check.
    const TAffineTransformWrapper& GetWrapper(std::size_t index) const {
        return fTransformations[index];
    }

private:
    std::deque<TAffineTransformWrapper> fTransformations;
};

} // namespace kelvo

#endif
