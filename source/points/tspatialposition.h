#ifndef KELVO_POINTS_TSPATIALPOSITION_H
#define KELVO_POINTS_TSPATIALPOSITION_H

#include "numeric/tpositionvector.h"
#include "points/taspatialattribute.h"

namespace kelvo {

// The position of a spatial point: a position vector held on behalf of a reference frame.
// The frame stores the vector in its own coordinate kind (for example Cartesian X, Y, Z) and
// answers for it in any kind it supports.
class TSpatialPosition : public TASpatialAttribute {
public:
    // An undefined vector of coordinate kind 0, status kind 0.
    explicit TSpatialPosition(TVReferenceFrame* frame);
    // The vector (c0, c1, c2) bound to the coordinate system of the given kind, stored as it
    // is; status kind 2.
    TSpatialPosition(TVReferenceFrame* frame, double c0, double c1, double c2, int kind);
    // A deep copy with a fresh status of the source's kind.
    TSpatialPosition(const TSpatialPosition& other) = default;
    // The source's frame, vector and status (a shared status stays shared).
    TSpatialPosition(TSpatialPosition&& other) = default;
    TSpatialPosition& operator=(const TSpatialPosition& other) = default;
    ~TSpatialPosition() override = default;

    // The stored vector, in whatever kind the frame stored it.
    void GetVector(TPositionVector& out) const { out = fVector; }
    const TPositionVector& GetVector() const { return fVector; }
    // Replaces the stored vector. An undefined vector makes the status kind 0; a defined one
    // turns status kind 0 into 2 and keeps any other kind.
    void SetVector(const TPositionVector& vector);

    // The value in the given coordinate kind, as the frame answers it. Without a frame: an
    // undefined vector of kind 0.
    void ToVector(TPositionVector& out, int kind) const;
    // Hands a value of any kind to the frame to store. An undefined vector is not stored: the
    // status kind becomes 0. Without a frame the vector is stored as it is.
    void FromVector(const TPositionVector& vector);
    // Carries the position into the target frame through its own frame's ConvertPosition
    // (nothing to do, and true, when it is already there). False, with nothing changed, when
    // the target is null or the position has no frame; false when no route exists, the
    // position then being wherever the frame left it.
    bool ConvertTo(TVReferenceFrame* target);

private:
    TPositionVector fVector;
};

} // namespace kelvo

#endif
