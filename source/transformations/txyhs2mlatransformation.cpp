/*
 * Converts positions between plane coordinates with a height over a sphere of radius kSphereRadius
 * (coordinate system 2) and the Cartesian local frame (system 0), one class per direction.
 * SetProjectionFrame binds each direction's references from the projection frame's local frame and
 * ellipsoid, or binds null references when the frame is null. TransformPosition first asks
 * PlaneOffsets for the horizontal distance d and returns false if that fails; otherwise it
 * rewrites only the vertical component and the system id. Each CreateInverse builds the other
 * class on the same frame.
 */
#include "transformations/txyhs2mlatransformation.h"

#include <cmath>

#include "frames/ta2dplus1mapprojection.h"
#include "frames/tamodifiedlocalastronomicalrf.h"

namespace kelvo {

namespace {

// Z0 - h0 of "ZCS", metres.
constexpr double kZcsHeightOffset = 2000.00079;

} // namespace

TXYHs2MLATransformation::TXYHs2MLATransformation(TXYHeProjection* frame) {
    SetProjectionFrame(frame);
}

void TXYHs2MLATransformation::SetProjectionFrame(TXYHeProjection* frame) {
    fFrame = frame;
    TAModifiedLocalAstronomicalRF* local = frame != nullptr ? frame->GetLocalFrame() : nullptr;
    // The same local frame is passed twice; the backward direction swaps only the first two
    // arguments.
    SetReferences(frame, local, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TXYHs2MLATransformation::TransformPosition(TPositionVector& position) const {
    const TLength h = position.GetH();
    TTangentSphere::TOffsets offsets;
    // On failure the vertical component and system id are not rewritten.
    if (!PlaneOffsets(position, h, offsets)) {
        return false;
    }
    const double height = h.GetValue();
    const double s = TTangentSphere::FootDistance(offsets.d, kSphereRadius, height);
    const double theta = std::asin(s / kSphereRadius);
    const double z = TTangentSphere::ZOverSphere(height, theta, s, kZcsHeightOffset);
    position.SetCoordSys(0);
    position.SetZ(TLength(z));
    return true;
}

std::unique_ptr<TARefFrameTransformation> TXYHs2MLATransformation::Clone() const {
    return std::make_unique<TXYHs2MLATransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TXYHs2MLATransformation::CreateInverse() const {
    return std::make_unique<TMLA2XYHsTransformation>(fFrame);
}

TMLA2XYHsTransformation::TMLA2XYHsTransformation(TXYHeProjection* frame) {
    SetProjectionFrame(frame);
}

void TMLA2XYHsTransformation::SetProjectionFrame(TXYHeProjection* frame) {
    fFrame = frame;
    TAModifiedLocalAstronomicalRF* local = frame != nullptr ? frame->GetLocalFrame() : nullptr;
    // The first two references are the forward direction's, swapped, since this class runs from
    // the local frame back to the projection.
    SetReferences(local, frame, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TMLA2XYHsTransformation::TransformPosition(TPositionVector& position) const {
    const TLength z = position.GetZ();
    TTangentSphere::TOffsets offsets;
    if (!PlaneOffsets(position, z, offsets)) {
        return false;
    }
    const double hs = TTangentSphere::HeightOverSphere(
        offsets.d, TXYHs2MLATransformation::kSphereRadius, Sphere().HeightAbovePlane(z.GetValue()));
    position.SetCoordSys(2);
    position.SetH(TLength(hs));
    return true;
}

std::unique_ptr<TARefFrameTransformation> TMLA2XYHsTransformation::Clone() const {
    return std::make_unique<TMLA2XYHsTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TMLA2XYHsTransformation::CreateInverse() const {
    return std::make_unique<TXYHs2MLATransformation>(fFrame);
}

} // namespace kelvo
