/*
 * An orientation kept as a rotation matrix. Reading it in a coordinate kind, or storing a new
 * value, goes through its frame. Without a frame it reads as a default matrix and stores the value
 * directly.
 */
#include "points/tspatialorientation.h"

#include "frames/tvreferenceframe.h"

namespace kelvo {

TSpatialOrientation::TSpatialOrientation(TVReferenceFrame* frame) : TASpatialAttribute(frame) {}

TSpatialOrientation::TSpatialOrientation(int rotationOrder, const TAngle& first,
                                         const TAngle& second, const TAngle& third,
                                         TVReferenceFrame* frame)
    : TASpatialAttribute(frame),
      fMatrix(rotationOrder, first.GetRadians(), second.GetRadians(), third.GetRadians()) {
    // Only the angle-built matrix sets status kind 2.
    SetStatusKind(2);
}

void TSpatialOrientation::ToVector(TRotationMatrix& out, int kind) const {
    if (GetFrame() == nullptr) {
        out = TRotationMatrix();
        return;
    }
    // The frame computes the answer from this attribute and the requested kind.
    GetFrame()->GetOrientationMatrix(out, *this, kind);
}

void TSpatialOrientation::FromVector(const TRotationMatrix& matrix) {
    if (GetFrame() == nullptr) {
        SetVector(matrix);
    } else {
        // The frame decides how the matrix is stored back into this attribute.
        GetFrame()->SetOrientationMatrix(*this, matrix);
    }
}

} // namespace kelvo
