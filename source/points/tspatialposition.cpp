/*
 * Keeps a position vector for its reference frame, routing reads, writes and frame changes through
 * that frame when there is one, and keeping the status kind in step with whether the vector is
 * defined.
 */
#include "points/tspatialposition.h"

#include "frames/tvreferenceframe.h"

namespace kelvo {

TSpatialPosition::TSpatialPosition(TVReferenceFrame* frame)
    : TASpatialAttribute(frame), fVector(0) {}

TSpatialPosition::TSpatialPosition(TVReferenceFrame* frame, double c0, double c1, double c2,
                                   int kind)
    : TASpatialAttribute(frame), fVector(c0, c1, c2, kind) {
    SetStatusKind(2);
}

void TSpatialPosition::SetVector(const TPositionVector& vector) {
    fVector = vector;
    if (vector.IsUndefined()) {
        SetStatusKind(0);
    } else if (GetStatusKind() == 0) {
        SetStatusKind(2);
    }
}

void TSpatialPosition::ToVector(TPositionVector& out, int kind) const {
    if (GetFrame() == nullptr) {
        out = TPositionVector(0);
        return;
    }
    GetFrame()->GetPositionVector(out, *this, kind);
}

void TSpatialPosition::FromVector(const TPositionVector& vector) {
    // Unlike SetVector, this keeps the stored vector and only drops the status kind to 0.
    if (vector.IsUndefined()) {
        SetStatusKind(0);
    } else if (GetFrame() == nullptr) {
        // Going through SetVector applies the same status kind rules as a direct store.
        SetVector(vector);
    } else {
        GetFrame()->SetPositionVector(*this, vector);
    }
}

bool TSpatialPosition::ConvertTo(TVReferenceFrame* target) {
    if (target == GetFrame()) {
        return true;
    }
    // A position cannot be expressed in no frame; the frames' routing would dereference it.
    if (target == nullptr || GetFrame() == nullptr) {
        return false;
    }
    return GetFrame()->ConvertPosition(*this, target);
}

} // namespace kelvo
