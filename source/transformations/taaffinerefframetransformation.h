#ifndef KELVO_TRANSFORMATIONS_TAAFFINEREFFRAMETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TAAFFINEREFFRAMETRANSFORMATION_H

#include <memory>

#include "transformations/tarefframetransformation.h"
#include "transformations/tcompositeafftransform.h"

namespace kelvo {

// A frame transformation that applies a held affine transformation (a chain of translations,
// rotations, reflections and scalings, owned) built from the defining quantities of its
// frames. The chain is built once, when the frames (and further references) are all set, so
// that applying the transformation is only the arithmetic of the chain.
//
// While not ready (a frame missing) or without a chain, TransformOrientation,
// TransformVector and TransformPosition leave their argument untouched and return false.
class TAAffineRefFrameTransformation : public TARefFrameTransformation {
public:
    bool TransformOrientation(TRotationMatrix& matrix) const override;
    bool TransformVector(TFreeVector& vector) const override;
    bool TransformPosition(TPositionVector& position) const override;
    TVReferenceFrame* GetSourceFrame() const override { return fSource; }
    TVReferenceFrame* GetTargetFrame() const override { return fTarget; }

    // Setting a frame rebuilds the chain as soon as everything is set. Frames are
    // non-owning.
    void SetSourceFrame(TVReferenceFrame* frame);
    void SetTargetFrame(TVReferenceFrame* frame);
    // Source and target (and the further references of a subclass) are set.
    virtual bool IsReady() const { return fSource != nullptr && fTarget != nullptr; }
    // The held chain; null until built.
    const TCompositeAffTransform* GetHeldAffine() const { return fHeld.get(); }

protected:
    TAAffineRefFrameTransformation(TVReferenceFrame* source, TVReferenceFrame* target)
        : fSource(source), fTarget(target) {}
    TAAffineRefFrameTransformation(const TAAffineRefFrameTransformation& other);

    // Discards the held chain and builds it anew from the frames; called only when ready.
    virtual void Rebuild() = 0;
    void RebuildIfReady();
    void SetHeldAffine(std::unique_ptr<TCompositeAffTransform> held) { fHeld = std::move(held); }

private:
    bool Usable() const { return fHeld != nullptr && IsReady(); }

    TVReferenceFrame* fSource;
    TVReferenceFrame* fTarget;
    std::unique_ptr<TCompositeAffTransform> fHeld;
};

} // namespace kelvo

#endif
