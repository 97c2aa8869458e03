#include "transformations/tx0y0he2xyhetransformation.h"

#include "frames/ta2dplus1mapprojection.h"

namespace kelvo {

namespace {

void References(TX0Y0HeProjection* frame, TXYHeProjection*& xyhe,
                TAModifiedLocalAstronomicalRF*& local, const TReferenceEllipsoid*& ellipsoid) {
    xyhe = frame != nullptr ? frame->GetXYHeFrame() : nullptr;
    local = xyhe != nullptr ? xyhe->GetLocalFrame() : nullptr;
    ellipsoid = xyhe != nullptr ? frame->GetEllipsoid() : nullptr;
}

// Moves position's x, y to X0 + k dx, Y0 + k dy, with k = (R_alpha + h) / R_alpha away from
// the ellipsoid (outward) or R_alpha / (R_alpha + h) onto it.
void Scale(const TTangentSphere& sphere, const TTangentSphere::TOffsets& offsets, double h,
           bool outward, TPositionVector& position) {
    const double r = sphere.NormalSectionRadius(offsets);
    double x = 0.0;
    double y = 0.0;
    sphere.ScaledPoint(offsets, outward ? (r + h) / r : r / (r + h), x, y);
    position.SetX(TLength(x));
    position.SetY(TLength(y));
}

} // namespace

TX0Y0He2XYHeTransformation::TX0Y0He2XYHeTransformation(TX0Y0HeProjection* frame) {
    SetProjectionFrame(frame);
}

void TX0Y0He2XYHeTransformation::SetProjectionFrame(TX0Y0HeProjection* frame) {
    fFrame = frame;
    TXYHeProjection* xyhe = nullptr;
    TAModifiedLocalAstronomicalRF* local = nullptr;
    const TReferenceEllipsoid* ellipsoid = nullptr;
    References(frame, xyhe, local, ellipsoid);
    SetReferences(frame, xyhe, local, ellipsoid);
}

bool TX0Y0He2XYHeTransformation::TransformPosition(TPositionVector& position) const {
    const TLength h = position.GetH();
    TTangentSphere::TOffsets offsets;
    if (!PlaneOffsets(position, h, offsets)) {
        return false;
    }
    Scale(Sphere(), offsets, h.GetValue(), true, position);
    return true;
}

std::unique_ptr<TARefFrameTransformation> TX0Y0He2XYHeTransformation::Clone() const {
    return std::make_unique<TX0Y0He2XYHeTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TX0Y0He2XYHeTransformation::CreateInverse() const {
    return std::make_unique<TXYHe2X0Y0HeTransformation>(fFrame);
}

TXYHe2X0Y0HeTransformation::TXYHe2X0Y0HeTransformation(TX0Y0HeProjection* frame) {
    SetProjectionFrame(frame);
}

void TXYHe2X0Y0HeTransformation::SetProjectionFrame(TX0Y0HeProjection* frame) {
    fFrame = frame;
    TXYHeProjection* xyhe = nullptr;
    TAModifiedLocalAstronomicalRF* local = nullptr;
    const TReferenceEllipsoid* ellipsoid = nullptr;
    References(frame, xyhe, local, ellipsoid);
    SetReferences(xyhe, frame, local, ellipsoid);
}

bool TXYHe2X0Y0HeTransformation::TransformPosition(TPositionVector& position) const {
    const TLength h = position.GetH();
    TTangentSphere::TOffsets offsets;
    if (!PlaneOffsets(position, h, offsets)) {
        return false;
    }
    Scale(Sphere(), offsets, h.GetValue(), false, position);
    return true;
}

std::unique_ptr<TARefFrameTransformation> TXYHe2X0Y0HeTransformation::Clone() const {
    return std::make_unique<TXYHe2X0Y0HeTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TXYHe2X0Y0HeTransformation::CreateInverse() const {
    return std::make_unique<TX0Y0He2XYHeTransformation>(fFrame);
}

} // namespace kelvo
