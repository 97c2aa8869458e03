#ifndef KELVO_TRANSFORMATIONS_TXYHG2XYHETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TXYHG2XYHETRANSFORMATION_H

#include "transformations/taprojectionframetransformation.h"

namespace kelvo {

class TAGeoidModel;
class TXYHgProjection;

// Heights above the geoid of an XYHg frame F to ellipsoidal heights of its XYHe frame:
// h becomes h + N, N the geoid undulation of F's geoid at (x, y) taken in the local frame
// beneath; x, y unchanged.
class TXYHg2XYHeTransformation : public TAProjectionFrameTransformation {
public:
    explicit TXYHg2XYHeTransformation(TXYHgProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TXYHe2XYHgTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    // Re-derives the target, the geoid, the ellipsoid and the local frame from F.
    void SetProjectionFrame(TXYHgProjection* frame);
    TXYHgProjection* GetProjectionFrame() const { return fFrame; }
    TAGeoidModel* GetGeoid() const { return fGeoid; }

private:
    TXYHgProjection* fFrame = nullptr;
    TAGeoidModel* fGeoid = nullptr;
};

// The inverse: ellipsoidal heights of F's XYHe frame to heights above F's geoid (h becomes
// h - N).
class TXYHe2XYHgTransformation : public TAProjectionFrameTransformation {
public:
    explicit TXYHe2XYHgTransformation(TXYHgProjection* frame);

    bool TransformPosition(TPositionVector& position) const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TXYHg2XYHeTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    void SetProjectionFrame(TXYHgProjection* frame);
    TXYHgProjection* GetProjectionFrame() const { return fFrame; }
    TAGeoidModel* GetGeoid() const { return fGeoid; }

private:
    TXYHgProjection* fFrame = nullptr;
    TAGeoidModel* fGeoid = nullptr;
};

} // namespace kelvo

#endif
