#ifndef KELVO_POINTS_TSPATIALVECTOR_H
#define KELVO_POINTS_TSPATIALVECTOR_H

#include "numeric/tfreevector.h"
#include "points/taspatialattribute.h"

namespace kelvo {

// A free vector (a displacement) held on behalf of a reference frame.
class TSpatialVector : public TASpatialAttribute {
public:
    // An undefined zero vector of coordinate kind 0, status kind 0.
    explicit TSpatialVector(TVReferenceFrame* frame);
    TSpatialVector(const TSpatialVector& other) = default;
    TSpatialVector& operator=(const TSpatialVector& other) = default;
    ~TSpatialVector() override = default;

    void GetVector(TFreeVector& out) const { out = fVector; }
    const TFreeVector& GetVector() const { return fVector; }
    // Replaces the stored vector; status kinds as for a position.
    void SetVector(const TFreeVector& vector);

    // The value in the given coordinate kind, as the frame answers it. Without a frame: an
    // undefined vector of kind 0.
    void ToVector(TFreeVector& out, int kind) const;
    // Hands the value to the frame to store; without a frame it is stored as it is.
    void FromVector(const TFreeVector& vector);
    // Carries the vector into the target frame through its own frame's ConvertVector (nothing
    // to do, and true, when it is already there). False, with nothing changed, when the target
    // is null or the vector has no frame; false when no route exists.
    bool ConvertTo(TVReferenceFrame* target);

private:
    TFreeVector fVector;
};

} // namespace kelvo

#endif
