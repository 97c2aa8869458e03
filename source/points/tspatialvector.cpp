/*
 * Keeps a free vector for its reference frame, routing reads, writes and frame changes through
 * that frame when there is one.
 */
#include "points/tspatialvector.h"

#include "frames/tvreferenceframe.h"

namespace kelvo {

TSpatialVector::TSpatialVector(TVReferenceFrame* frame) : TASpatialAttribute(frame), fVector(0) {}

void TSpatialVector::SetVector(const TFreeVector& vector) {
    fVector = vector;
    if (vector.IsUndefined()) {
        SetStatusKind(0);
    } else if (GetStatusKind() == 0) {
        SetStatusKind(2);
    }
}

void TSpatialVector::ToVector(TFreeVector& out, int kind) const {
    if (GetFrame() == nullptr) {
        out = TFreeVector(0);
        return;
    }
    GetFrame()->GetFreeVector(out, *this, kind);
}

void TSpatialVector::FromVector(const TFreeVector& vector) {
    // Unlike a position, there is no undefined check: an undefined vector goes to SetVector or the
    // frame like any other.
    if (GetFrame() == nullptr) {
        SetVector(vector);
    } else {
        GetFrame()->SetFreeVector(*this, vector);
    }
}

bool TSpatialVector::ConvertTo(TVReferenceFrame* target) {
    // Equal pointers count as done even when both are null, so a frameless vector sent to no frame
    // gives true.
    if (target == GetFrame()) {
        return true;
    }
    // A vector cannot be expressed in no frame; the frames' routing would dereference it.
    if (target == nullptr || GetFrame() == nullptr) {
        return false;
    }
    return GetFrame()->ConvertVector(*this, target);
}

} // namespace kelvo
