/*
 * Implements the coordinate access of the plane site frames: a read asked for in kind 2 goes to
 * the base frame's Read helpers and returns the stored value, any other kind yields an empty
 * kind-2 vector or a default rotation matrix without reading the attribute, and every setter
 * passes its value to the matching Write helper unchanged, whatever its kind.
 */
#include "frames/ta2dplus1mapprojection.h"

#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {

void TA2DPlus1MapProjection::GetPositionVector(TPositionVector& out,
                                               const TSpatialPosition& attribute, int kind) const {
    if (kind == 2) {
        ReadPositionVector(out, attribute);
    } else {
        out = TPositionVector(2);
    }
}

void TA2DPlus1MapProjection::GetOrientationMatrix(TRotationMatrix& out,
                                                  const TSpatialOrientation& attribute,
                                                  int kind) const {
    if (kind == 2) {
        ReadOrientationMatrix(out, attribute);
    } else {
        out = TRotationMatrix();
    }
}

void TA2DPlus1MapProjection::GetFreeVector(TFreeVector& out, const TSpatialVector& attribute,
                                           int kind) const {
    if (kind == 2) {
        // The value is read into a new kind-2 vector, and out is assigned only once that read has
        // finished.
        TFreeVector stored(2);
        ReadFreeVector(stored, attribute);
        out = stored;
    } else {
        out = TFreeVector(2);
    }
}

void TA2DPlus1MapProjection::SetPositionVector(TSpatialPosition& attribute,
                                               const TPositionVector& vector) const {
    // No kind check here: a vector of any kind is stored as given.
    WritePositionVector(attribute, vector);
}

void TA2DPlus1MapProjection::SetOrientationMatrix(TSpatialOrientation& attribute,
                                                  const TRotationMatrix& matrix) const {
    WriteOrientationMatrix(attribute, matrix);
}

void TA2DPlus1MapProjection::SetFreeVector(TSpatialVector& attribute,
                                           const TFreeVector& vector) const {
    WriteFreeVector(attribute, vector);
}

} // namespace kelvo
