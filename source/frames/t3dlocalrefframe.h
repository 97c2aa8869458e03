#ifndef KELVO_FRAMES_T3DLOCALREFFRAME_H
#define KELVO_FRAMES_T3DLOCALREFFRAME_H

#include "frames/ta3deuclideanrefframe.h"

namespace kelvo {

// A plain three-dimensional Cartesian frame without defining parameters: the frame of the
// local coordinates ("Local Reference Frame") that the registry makes on demand. It is not a
// node of the frame graph and reaches it through "ZGRF" by its own transformation, which
// changes nothing.
class T3DLocalRefFrame : public TA3DEuclideanRefFrame {
public:
    explicit T3DLocalRefFrame(const std::string& name) : TA3DEuclideanRefFrame(name) {}
};

} // namespace kelvo

#endif
