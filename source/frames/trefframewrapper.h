#ifndef KELVO_FRAMES_TREFFRAMEWRAPPER_H
#define KELVO_FRAMES_TREFFRAMEWRAPPER_H

#include <string>

#include "frames/tvreferenceframe.h"
#include "transformations/tvrefframetransformation.h"

namespace kelvo {

// A non-owning reference to a reference frame, null after default construction: the node key
// of the frame graph. Two wrappers are equal when the names of their frames are equal (two
// null wrappers are equal; a null one equals no frame).
class TRefFrameWrapper {
public:
    TRefFrameWrapper() = default;
    explicit TRefFrameWrapper(TVReferenceFrame* frame) : fFrame(frame) {}
    virtual ~TRefFrameWrapper() = default;
    TRefFrameWrapper(const TRefFrameWrapper&) = default;
    TRefFrameWrapper& operator=(const TRefFrameWrapper&) = default;

    void SetFrame(TVReferenceFrame* frame) { fFrame = frame; }
    TVReferenceFrame* GetFrame() const { return fFrame; }
    // The frame's name; empty for a null wrapper.
    std::string GetName() const { return fFrame != nullptr ? fFrame->GetName() : std::string(); }

    bool operator==(const TRefFrameWrapper& other) const;
    bool operator!=(const TRefFrameWrapper& other) const { return !(*this == other); }

private:
    TVReferenceFrame* fFrame = nullptr;
};

inline bool TRefFrameWrapper::operator==(const TRefFrameWrapper& other) const {
    if (fFrame == other.fFrame) {
        return true;
    }
    if (fFrame == nullptr || other.fFrame == nullptr) {
        return false;
    }
    return fFrame->GetName() == other.fFrame->GetName();
}

// A non-owning reference to a frame transformation, null after default construction: the
// edge payload of the frame graph.
class TTransformWrapper {
public:
    TTransformWrapper() = default;
    explicit TTransformWrapper(TVRefFrameTransformation* transformation)
        : fTransformation(transformation) {}
    virtual ~TTransformWrapper() = default;
    TTransformWrapper(const TTransformWrapper&) = default;
    TTransformWrapper& operator=(const TTransformWrapper&) = default;

    void SetTransformation(TVRefFrameTransformation* transformation) {
        fTransformation = transformation;
    }
    TVRefFrameTransformation* GetTransformation() const { return fTransformation; }

private:
    TVRefFrameTransformation* fTransformation = nullptr;
};

} // namespace kelvo

#endif
