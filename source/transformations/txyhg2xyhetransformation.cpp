/*
 * Two opposite edges between an XYHg frame F and its XYHe frame, differing only in the sign
 * ShiftHeight applies and in the source/target order given to SetReferences. SetProjectionFrame
 * caches F's geoid and takes the local frame and ellipsoid from the XYHe frame. TransformPosition
 * refuses unless IsReady holds and a geoid is bound, then delegates to ShiftHeight.
 */
#include "transformations/txyhg2xyhetransformation.h"

#include "frames/ta2dplus1mapprojection.h"
#include "frames/tageoidmodel.h"
#include "frames/tamodifiedlocalastronomicalrf.h"
#include "points/tspatialposition.h"

namespace kelvo {

namespace {

// Adds sign * N to the height of position, N the undulation of the geoid at (x, y) held in
// the local frame.
bool ShiftHeight(const TAGeoidModel& geoid, TAModifiedLocalAstronomicalRF* local,
                 TPositionVector& position, double sign) {
    const TLength x = position.GetX();
    const TLength y = position.GetY();
    const TLength h = position.GetH();
    // Any undefined part refuses before the geoid is consulted, leaving the position unchanged.
    if (x.IsUndefined() || y.IsUndefined() || h.IsUndefined()) {
        return false;
    }
    // The position's x, y, h and kind id are reused as a point of the local frame, and that point
    // is what the geoid is queried with.
    const TSpatialPosition there(local, x.GetValue(), y.GetValue(), h.GetValue(),
                                 position.GetCoordSysId());
    TLength undulation;
    geoid.GetUndulation(undulation, there);
    if (undulation.IsUndefined()) {
        return false;
    }
    // Example: h = 100 m and N = 40 m give 140 m forward; the inverse at the same x, y subtracts
    // 40 m and gives 100 m. The return value is whatever SetH reports.
    return position.SetH(TLength(h.GetValue() + sign * undulation.GetValue()));
}

} // namespace

TXYHg2XYHeTransformation::TXYHg2XYHeTransformation(TXYHgProjection* frame) {
    SetProjectionFrame(frame);
}

void TXYHg2XYHeTransformation::SetProjectionFrame(TXYHgProjection* frame) {
    fFrame = frame;
    // The geoid is cached when the frame is bound, and only rebinding through SetProjectionFrame
    // refreshes it.
    fGeoid = frame != nullptr ? frame->GetGeoid() : nullptr;
    TXYHeProjection* xyhe = frame != nullptr ? frame->GetXYHeFrame() : nullptr;
    SetReferences(frame, xyhe, xyhe != nullptr ? xyhe->GetLocalFrame() : nullptr,
                  xyhe != nullptr ? xyhe->GetEllipsoid() : nullptr);
}

bool TXYHg2XYHeTransformation::TransformPosition(TPositionVector& position) const {
    // The && order keeps ShiftHeight from ever being handed a null geoid.
    return IsReady() && fGeoid != nullptr && ShiftHeight(*fGeoid, GetLocalFrame(), position, 1.0);
}

std::unique_ptr<TARefFrameTransformation> TXYHg2XYHeTransformation::Clone() const {
    return std::make_unique<TXYHg2XYHeTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TXYHg2XYHeTransformation::CreateInverse() const {
    return std::make_unique<TXYHe2XYHgTransformation>(fFrame);
}

TXYHe2XYHgTransformation::TXYHe2XYHgTransformation(TXYHgProjection* frame) {
    SetProjectionFrame(frame);
}

void TXYHe2XYHgTransformation::SetProjectionFrame(TXYHgProjection* frame) {
    fFrame = frame;
    fGeoid = frame != nullptr ? frame->GetGeoid() : nullptr;
    TXYHeProjection* xyhe = frame != nullptr ? frame->GetXYHeFrame() : nullptr;
    SetReferences(xyhe, frame, xyhe != nullptr ? xyhe->GetLocalFrame() : nullptr,
                  xyhe != nullptr ? xyhe->GetEllipsoid() : nullptr);
}

bool TXYHe2XYHgTransformation::TransformPosition(TPositionVector& position) const {
    return IsReady() && fGeoid != nullptr && ShiftHeight(*fGeoid, GetLocalFrame(), position, -1.0);
}

std::unique_ptr<TARefFrameTransformation> TXYHe2XYHgTransformation::Clone() const {
    return std::make_unique<TXYHe2XYHgTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TXYHe2XYHgTransformation::CreateInverse() const {
    return std::make_unique<TXYHg2XYHeTransformation>(fFrame);
}

} // namespace kelvo
