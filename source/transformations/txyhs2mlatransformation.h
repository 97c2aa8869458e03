#ifndef KELVO_TRANSFORMATIONS_TXYHS2MLATRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TXYHS2MLATRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TXYHeProjection;

// Plane coordinates with heights above the sphere of radius R_s = 6371000.0 m (the XYHs
// frame F, kind 2) to the Cartesian local frame beneath it (kind 0): x, y unchanged,
// z = H cos(theta) + 2000.00079 - s tan(theta/2) with s = d R_s / (R_s + H) and
// theta = asin(s / R_s). The constant 2000.00079 m is Z0 - h0 of "ZCS". No azimuth enters and
// the arc sine is not range-checked (NaN beyond the sphere).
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

// The inverse (kind 0 to kind 2): H = h0 + (z - Z0), theta = atan(d / (R_s + H)),
// s = cos(theta) d R_s / (R_s + H), height (H + s tan(theta/2)) / cos(theta).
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
