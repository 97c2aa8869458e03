#ifndef KELVO_TRANSFORMATIONS_TXYHE2MLATRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TXYHE2MLATRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TXYHeProjection;

// Plane coordinates with ellipsoidal height (XYHe frame F, kind 2) to the Cartesian local
// frame beneath it (kind 0): x, y unchanged, z = H cos(psi) + (Z0 - h0) - s tan(psi/2) with
// s = d R_alpha / (R_alpha + H) and psi = asin(d / (R_alpha + H)), the height H measured on
// the sphere of radius R_alpha. Throws "incorrect value" when d / (R_alpha + H) lies outside
// [-1, 1].
class TXYHe2MLATransformation : public TAProjectionFrameTransformation {
public:
    explicit TXYHe2MLATransformation(TXYHeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TMLA2XYHeTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TXYHeProjection* frame);
    TXYHeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TXYHeProjection* fFrame = nullptr;
};

// The inverse (kind 0 to kind 2): H = h0 + (z - Z0), psi = atan(d / (R_alpha + H)),
// s = cos(psi) d R_alpha / (R_alpha + H), height (H + s tan(psi/2)) / cos(psi).
class TMLA2XYHeTransformation : public TAProjectionFrameTransformation {
public:
    explicit TMLA2XYHeTransformation(TXYHeProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TXYHe2MLATransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TXYHeProjection* frame);
    TXYHeProjection* GetProjectionFrame() const { return fFrame; }

private:
    TXYHeProjection* fFrame = nullptr;
};

} // namespace kelvo

#endif
