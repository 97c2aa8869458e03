#include "transformations/txyhe2mlatransformation.h"

#include <cmath>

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
    const double r = NormalSectionRadius(dx, dy);
    const double height = h.GetValue();
    const double s = d * r / (r + height);
    const double psi = TAngle::Asin(d / (r + height)).GetRadians();
    const double z = height * std::cos(psi) + (fZ0 - fH0) - s * std::tan(psi / 2.0);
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
    const double r = NormalSectionRadius(dx, dy);
    const double height = fH0 + (z.GetValue() - fZ0);
    const double psi = std::atan(d / (r + height));
    const double s = std::cos(psi) * d * r / (r + height);
    const double he = (height + s * std::tan(psi / 2.0)) / std::cos(psi);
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
