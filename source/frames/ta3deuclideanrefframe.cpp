/*
 * Gives a Cartesian frame its read and write rules on top of the storage helpers of
 * TAReferenceFrame. Each getter either copies the stored value through a Read helper or hands back
 * a default-constructed value, and each setter passes its argument to a Write helper. No method
 * converts between coordinate kinds.
 */
#include "frames/ta3deuclideanrefframe.h"

#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {

void TA3DEuclideanRefFrame::GetPositionVector(TPositionVector& out,
                                              const TSpatialPosition& attribute, int kind) const {
    // No conversion is tried here, so a request for geodetic kind 1 on this frame gives an empty
    // kind-0 vector rather than latitude, longitude and height.
    if (kind == 0) {
        ReadPositionVector(out, attribute);
    } else {
        out = TPositionVector(0);
    }
}

void TA3DEuclideanRefFrame::GetOrientationMatrix(TRotationMatrix& out,
                                                 const TSpatialOrientation& attribute,
                                                 int kind) const {
    if (kind == 0) {
        ReadOrientationMatrix(out, attribute);
    } else {
        out = TRotationMatrix();
    }
}

void TA3DEuclideanRefFrame::GetFreeVector(TFreeVector& out, const TSpatialVector& attribute,
                                          int kind) const {
    if (kind == 0) {
        ReadFreeVector(out, attribute);
    } else {
        out = TFreeVector(0);
    }
}

void TA3DEuclideanRefFrame::SetPositionVector(TSpatialPosition& attribute,
                                              const TPositionVector& vector) const {
    // The test is on the incoming vector's own kind. A kind-1 vector leaves the attribute's
    // earlier value in place, and the caller gets no signal.
    if (vector.GetCoordSysId() == 0) {
        WritePositionVector(attribute, vector);
    }
}

void TA3DEuclideanRefFrame::SetOrientationMatrix(TSpatialOrientation& attribute,
                                                 const TRotationMatrix& matrix) const {
    // The matrix is stored with no kind or frame check.
    WriteOrientationMatrix(attribute, matrix);
}

void TA3DEuclideanRefFrame::SetFreeVector(TSpatialVector& attribute,
                                          const TFreeVector& vector) const {
    WriteFreeVector(attribute, vector);
}

} // namespace kelvo
