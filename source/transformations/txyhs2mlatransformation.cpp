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
    SetReferences(frame, local, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TXYHs2MLATransformation::TransformPosition(TPositionVector& position) const {
    const TLength x = position.GetX();
    const TLength y = position.GetY();
    const TLength h = position.GetH();
    if (!IsReady() || x.IsUndefined() || y.IsUndefined() || h.IsUndefined()) {
        return false;
    }
    double dx = 0.0;
    double dy = 0.0;
    double d = 0.0;
    PlaneOffsets(x.GetValue(), y.GetValue(), dx, dy, d);
    const double height = h.GetValue();
    const double s = d * kSphereRadius / (kSphereRadius + height);
    const double theta = std::asin(s / kSphereRadius);
    const double z = height * std::cos(theta) + kZcsHeightOffset - s * std::tan(theta / 2.0);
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
    SetReferences(local, frame, local, frame != nullptr ? frame->GetEllipsoid() : nullptr);
}

bool TMLA2XYHsTransformation::TransformPosition(TPositionVector& position) const {
    const TLength x = position.GetX();
    const TLength y = position.GetY();
    const TLength z = position.GetZ();
    if (!IsReady() || x.IsUndefined() || y.IsUndefined() || z.IsUndefined()) {
        return false;
    }
    double dx = 0.0;
    double dy = 0.0;
    double d = 0.0;
    PlaneOffsets(x.GetValue(), y.GetValue(), dx, dy, d);
    const double height = fH0 + (z.GetValue() - fZ0);
    const double theta = std::atan(d / (TXYHs2MLATransformation::kSphereRadius + height));
    const double s = std::cos(theta) * d * TXYHs2MLATransformation::kSphereRadius /
                     (TXYHs2MLATransformation::kSphereRadius + height);
    const double hs = (height + s * std::tan(theta / 2.0)) / std::cos(theta);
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
