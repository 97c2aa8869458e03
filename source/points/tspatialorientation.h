#ifndef KELVO_POINTS_TSPATIALORIENTATION_H
#define KELVO_POINTS_TSPATIALORIENTATION_H

#include "numeric/tangle.h"
#include "numeric/trotationmatrix.h"
#include "points/taspatialattribute.h"

namespace kelvo {

// An orientation (a rotation matrix) held on behalf of a reference frame.
class TSpatialOrientation : public TASpatialAttribute {
public:
    // A default (undefined identity) rotation matrix, status kind 0.
    explicit TSpatialOrientation(TVReferenceFrame* frame);
    // The rotation matrix of the given rotation order built from three angles; status kind 2.
    TSpatialOrientation(int rotationOrder, const TAngle& first, const TAngle& second,
                        const TAngle& third, TVReferenceFrame* frame);
    TSpatialOrientation(const TSpatialOrientation& other) = default;
    TSpatialOrientation& operator=(const TSpatialOrientation& other) = default;
    ~TSpatialOrientation() override = default;

    void GetVector(TRotationMatrix& out) const { out = fMatrix; }
    const TRotationMatrix& GetVector() const { return fMatrix; }
    // Replaces the stored matrix; the status kind is kept.
    void SetVector(const TRotationMatrix& matrix) { fMatrix = matrix; }

    // The value in the given coordinate kind, as the frame answers it. Without a frame: a
    // default rotation matrix.
    void ToVector(TRotationMatrix& out, int kind) const;
    // Hands the value to the frame to store; without a frame it is stored as it is.
    void FromVector(const TRotationMatrix& matrix);

private:
    TRotationMatrix fMatrix;
};

} // namespace kelvo

#endif
