#ifndef KELVO_TRANSFORMATIONS_TX0Y0HE2XYHETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TX0Y0HE2XYHETRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TX0Y0HeProjection;

// Plane coordinates reduced to the ellipsoid (X0Y0He frame F) to those of its XYHe frame:
// the offsets from the tangent point scaled by k = (R_alpha + h) / R_alpha
// (TTangentSphere::ScaledPoint), so x becomes X0 + k dx and y becomes Y0 + k dy; h unchanged.
class TX0Y0He2XYHeTransformation : public TAProjectionFrameTransformation {
public:
    explicit TX0Y0He2XYHeTransformation(TX0Y0HeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TXYHe2X0Y0HeTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TX0Y0HeProjection* frame);
    TX0Y0HeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TX0Y0HeProjection* fFrame = nullptr;
};

// The inverse: k = R_alpha / (R_alpha + h).
class TXYHe2X0Y0HeTransformation : public TAProjectionFrameTransformation {
public:
    explicit TXYHe2X0Y0HeTransformation(TX0Y0HeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TX0Y0He2XYHeTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TX0Y0HeProjection* frame);
    TX0Y0HeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TX0Y0HeProjection* fFrame = nullptr;
};

} // namespace kelvo

#endif
