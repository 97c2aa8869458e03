#ifndef KELVO_FRAMES_TA3DEUCLIDEANREFFRAME_H
#define KELVO_FRAMES_TA3DEUCLIDEANREFFRAME_H

#include "frames/tareferenceframe.h"

namespace kelvo {

// A three-dimensional Cartesian frame: positions are stored as Cartesian X, Y, Z (coordinate
// kind 0), metres.
//
// Reading with kind 0 gives the stored value; any other kind gives an empty (undefined)
// position or free vector of kind 0, or a default rotation matrix. SetPositionVector stores
// only vectors of kind 0 and silently ignores others; SetOrientationMatrix and SetFreeVector
// store whatever they are given.
class TA3DEuclideanRefFrame : public TAReferenceFrame {
public:
    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override;
    void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                              int kind) const override;
    void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute, int kind) const override;
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override;
    void SetOrientationMatrix(TSpatialOrientation& attribute,
                              const TRotationMatrix& matrix) const override;
    void SetFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const override;

protected:
    explicit TA3DEuclideanRefFrame(const std::string& name) : TAReferenceFrame(name) {}
};

} // namespace kelvo

#endif
