#ifndef KELVO_TRANSFORMATIONS_TXYHS2MLATRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TXYHS2MLATRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TXYHeProjection;

// Plane coordinates with heights above the sphere of radius R_s = 6371000.0 m (the XYHs
// frame F, kind 2) to the Cartesian local frame beneath it (kind 0): x, y unchanged, z that of
// the height H over the tangent sphere of radius R_s (TTangentSphere::ZOverSphere, with
// theta = asin(s / R_s) and the tangent plane at the constant 2000.00079 m, Z0 - h0 of
// "ZCS"). No azimuth enters and the arc sine is not range-checked (NaN beyond the sphere).
class TXYHs2MLATransformation : public TAProjectionFrameTransformation {
public:
    static constexpr double kSphereRadius = 6371000.0;

    explicit TXYHs2MLATransformation(TXYHeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TMLA2XYHsTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TXYHeProjection* frame);
    TXYHeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TXYHeProjection* fFrame = nullptr;
};

// The inverse (kind 0 to kind 2): the height over the tangent sphere of radius R_s of the
// point at z (TTangentSphere::HeightOverSphere, with Z0 and h0 taken from the frames).
class TMLA2XYHsTransformation : public TAProjectionFrameTransformation {
public:
    explicit TMLA2XYHsTransformation(TXYHeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TXYHs2MLATransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TXYHeProjection* frame);
    TXYHeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TXYHeProjection* fFrame = nullptr;
};

} // namespace kelvo

#endif
