#ifndef KELVO_TRANSFORMATIONS_TVREFFRAMETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TVREFFRAMETRANSFORMATION_H

#include "transformations/tvtransformation.h"

namespace kelvo {

class TVReferenceFrame;

// A frame transformation: carries orientations, free vectors and positions from its source
// frame into a neighbouring target frame. Each registered transformation is one directed edge
// of the frame graph. The frames are non-owning references (null when not set).
//
// Owners hold frame transformations through TARefFrameTransformation, which has the virtual
// destructor; this interface is what frames and routes hand around.
class TVRefFrameTransformation : public TVTransformation {
public:
    virtual TVReferenceFrame* GetSourceFrame() const = 0;
    virtual TVReferenceFrame* GetTargetFrame() const = 0;
    virtual int GetId() const = 0;
    virtual void SetId(int id) = 0;

protected:
    TVRefFrameTransformation() = default;
    TVRefFrameTransformation(const TVRefFrameTransformation&) = default;
    TVRefFrameTransformation& operator=(const TVRefFrameTransformation&) = default;
    ~TVRefFrameTransformation() = default;
};

} // namespace kelvo

#endif
