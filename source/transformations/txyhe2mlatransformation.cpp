/*
 * Two opposite edges between an XYHe frame and the local Cartesian frame returned by its
 * GetLocalFrame, which serves both as one end and as the third SetReferences argument. The forward
 * edge turns H into z and relabels the position kind 0; the inverse turns z into H and relabels it
 * kind 2. Both leave x and y as they are, and both refuse, writing nothing, when PlaneOffsets
 * fails.
 */
#include "transformations/txyhe2mlatransformation.h"

#include "frames/ta2dplus1mapprojection.h"
#include "frames/tamodifiedlocalastronomicalrf.h"

namespace kelvo {

TXYHe2MLATransformation::TXYHe2MLATransformation(TXYHeProjection* frame) {
    SetProjectionFrame(frame);
}

void TXYHe2MLATransformation::SetProjectionFrame(TXYHeProjection* frame) {
    fFrame = frame;
    TAModifiedLocalAstronomicalRF* local = frame != nullptr ? frame->GetLocalFrame() : nullptr;
    SetReferences(frame, local, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TXYHe2MLATransformation::TransformPosition(TPositionVector& position) const {
    const TLength h = position.GetH();
    TTangentSphere::TOffsets offsets;
    if (!PlaneOffsets(position, h, offsets)) {
        return false;
    }
    const double r = Sphere().NormalSectionRadius(offsets);
    const double height = h.GetValue();
    const double s = TTangentSphere::FootDistance(offsets.d, r, height);
    // Example: r = 6,380,000 m, H = 0 and d = 10,000 m give a sine of about 0.001567 and a psi of
    // about 0.001567 rad.
    const double psi = TAngle::Asin(offsets.d / (r + height)).GetRadians();
    const double z = TTangentSphere::ZOverSphere(height, psi, s, Sphere().TangentPlaneZ());
    // The kind is switched before SetZ because the plane-with-height system has no z, and its
    // setter would refuse.
    position.SetCoordSys(0);
    position.SetZ(TLength(z));
    return true;
}

std::unique_ptr<TARefFrameTransformation> TXYHe2MLATransformation::Clone() const {
    return std::make_unique<TXYHe2MLATransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TXYHe2MLATransformation::CreateInverse() const {
    return std::make_unique<TMLA2XYHeTransformation>(fFrame);
}

TMLA2XYHeTransformation::TMLA2XYHeTransformation(TXYHeProjection* frame) {
    SetProjectionFrame(frame);
}

void TMLA2XYHeTransformation::SetProjectionFrame(TXYHeProjection* frame) {
    fFrame = frame;
    TAModifiedLocalAstronomicalRF* local = frame != nullptr ? frame->GetLocalFrame() : nullptr;
    SetReferences(local, frame, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TMLA2XYHeTransformation::TransformPosition(TPositionVector& position) const {
    // Here z takes the place of the height argument of PlaneOffsets.
    const TLength z = position.GetZ();
    TTangentSphere::TOffsets offsets;
    if (!PlaneOffsets(position, z, offsets)) {
        return false;
    }
    const double he = TTangentSphere::HeightOverSphere(
        offsets.d, Sphere().NormalSectionRadius(offsets), Sphere().HeightAbovePlane(z.GetValue()));
    // The kind is switched to 2 first because the Cartesian system has no h to set.
    position.SetCoordSys(2);
    position.SetH(TLength(he));
    return true;
}

std::unique_ptr<TARefFrameTransformation> TMLA2XYHeTransformation::Clone() const {
    return std::make_unique<TMLA2XYHeTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TMLA2XYHeTransformation::CreateInverse() const {
    return std::make_unique<TXYHe2MLATransformation>(fFrame);
}

} // namespace kelvo
