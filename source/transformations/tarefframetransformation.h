#ifndef KELVO_TRANSFORMATIONS_TAREFFRAMETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TAREFFRAMETRANSFORMATION_H

#include <memory>

#include "transformations/tvrefframetransformation.h"

namespace kelvo {

// The common part of every frame transformation: the id, and operations that do nothing.
// TransformOrientation, TransformVector and TransformPosition return false and leave their
// argument untouched unless a subclass overrides them; Clone and CreateInverse return null.
// Clone and CreateInverse hand the new object to the caller, who owns it.
class TARefFrameTransformation : public TVRefFrameTransformation {
public:
    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    int GetId() const override { return fId; }
    void SetId(int id) override { fId = id; }

    virtual ~TARefFrameTransformation() = default;
    // A new copy with the same frames (and further references).
    virtual std::unique_ptr<TARefFrameTransformation> Clone() const;
    // A new transformation of the opposite direction.
    virtual std::unique_ptr<TARefFrameTransformation> CreateInverse() const;
    virtual TVTransformation* AsTransformation() { return this; }

protected:
    TARefFrameTransformation() = default;
    TARefFrameTransformation(const TARefFrameTransformation&) = default;
    TARefFrameTransformation& operator=(const TARefFrameTransformation&) = default;

private:
    int fId = 0;
};

// The inverse of a frame transformation handed around through the interface: CreateInverse
// when it is a TARefFrameTransformation, null otherwise (or for a null argument).
std::unique_ptr<TARefFrameTransformation>
CreateInverseOf(const TVRefFrameTransformation* transformation);

} // namespace kelvo

#endif
