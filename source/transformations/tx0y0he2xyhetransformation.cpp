/*
 * Two opposite edges between an X0Y0He frame F and its XYHe frame. Each constructor goes through
 * SetProjectionFrame, which stores F, derives the XYHe frame, local frame and ellipsoid through
 * References, and passes them to SetReferences with source and target swapped between the two
 * classes. TransformPosition gets the plane offsets through PlaneOffsets, refuses without writing
 * when that fails, and otherwise rescales x and y through Scale. CreateInverse builds the partner
 * class on the same F.
 */
#include "transformations/tx0y0he2xyhetransformation.h"

#include "frames/ta2dplus1mapprojection.h"

namespace kelvo {

namespace {

// F's XYHe frame, the local frame beneath that and F's ellipsoid; null where F or its XYHe
// frame is.
struct TReferences {
    TXYHeProjection* xyhe = nullptr;
    TAModifiedLocalAstronomicalRF* local = nullptr;
    const TReferenceEllipsoid* ellipsoid = nullptr;
};

TReferences References(TX0Y0HeProjection* frame) {
    TReferences references;
    references.xyhe = frame != nullptr ? frame->GetXYHeFrame() : nullptr;
    references.local = references.xyhe != nullptr ? references.xyhe->GetLocalFrame() : nullptr;
    // The ellipsoid is taken from F itself, but only once F's XYHe frame exists, so a frame
    // without one yields all three null.
    references.ellipsoid = references.xyhe != nullptr ? frame->GetEllipsoid() : nullptr;
    return references;
}

// Moves position's x, y to X0 + k dx, Y0 + k dy, with k = (R_alpha + h) / R_alpha away from
// the ellipsoid (outward) or R_alpha / (R_alpha + h) onto it.
void Scale(const TTangentSphere& sphere, const TTangentSphere::TOffsets& offsets, double h,
           bool outward, TPositionVector& position) {
    const double r = sphere.NormalSectionRadius(offsets);
    double x = 0.0;
    double y = 0.0;
    // Example: r = 6,380,000 m and h = 100 m give an outward k of about 1.0000157, so dx = 10,000
    // m becomes about 10,000.157 m; the inward k of about 0.9999843 brings it back to 10,000 m.
    // Only x and y are written, and h stays.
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
    const TReferences references = References(frame);
    SetReferences(frame, references.xyhe, references.local, references.ellipsoid);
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
    const TReferences references = References(frame);
    // The same references as the forward class, with source and target exchanged: XYHe frame to F.
    SetReferences(references.xyhe, frame, references.local, references.ellipsoid);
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
