#ifndef KELVO_TRANSFORMATIONS_TXYHE2MLATRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TXYHE2MLATRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TXYHeProjection;

// Plane coordinates with ellipsoidal height H (XYHe frame F, kind 2) to the Cartesian local
// frame beneath it (kind 0): x, y unchanged, z that of the height H over the tangent sphere of
// radius R_alpha (TTangentSphere::ZOverSphere, with psi = asin(d / (R_alpha + H)) and the
// tangent plane at Z0 - h0). Throws "incorrect value" when d / (R_alpha + H) lies outside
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

// The inverse (kind 0 to kind 2): the height over the tangent sphere of radius R_alpha of the
// point at z (TTangentSphere::HeightOverSphere).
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
