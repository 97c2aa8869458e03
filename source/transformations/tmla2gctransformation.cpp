/*
 * Builds the affine chain that takes a modified local astronomical frame to its geodetic base
 * frame, and the inverse of that chain. Both classes build it through ChainOf, which checks the
 * local frame's type and the geoid's ellipsoid, calls BuildChain and inverts the result for the
 * base-to-local direction. In that direction the local frame is the target rather than the source.
 * The constructors and SetGeoid go through RebuildIfReady, and IsReady also requires a geoid, so
 * no chain is attempted while fGeoid is null.
 */
#include "transformations/tmla2gctransformation.h"

#include "frames/tageoidmodel.h"
#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tgeodeticrefframe.h"
#include "transformations/tlocalframechain.h"

namespace kelvo {

namespace {

TVReferenceFrame* BaseFrameOf(TAModifiedLocalAstronomicalRF* frame) {
    return frame != nullptr ? frame->GetBaseFrame() : nullptr;
}

// Returns null, which Rebuild passes on to SetHeldAffine, when the frame is not a
// TAModifiedLocalAstronomicalRF, the geoid is null or it has no ellipsoid. BuildChain dereferences
// the ellipsoid, so these checks must come first.
std::unique_ptr<TCompositeAffTransform> ChainOf(TVReferenceFrame* frame, const TAGeoidModel* geoid,
                                                bool inverted) {
    auto* local = dynamic_cast<TAModifiedLocalAstronomicalRF*>(frame);
    if (local == nullptr || geoid == nullptr || geoid->GetEllipsoid() == nullptr) {
        return nullptr;
    }
    auto chain = TMLA2GCTransformation::BuildChain(*local, *geoid);
    if (inverted) {
        chain->Invert();
    }
    return chain;
}

} // namespace

std::unique_ptr<TCompositeAffTransform>
TMLA2GCTransformation::BuildChain(TAModifiedLocalAstronomicalRF& frame, const TAGeoidModel& geoid) {
    // The origin is read as Cartesian coordinates in system 0 and then converted to geodetic ones
    // on the geoid's ellipsoid. Components 0 and 1 of the result are passed on as latitude and
    // longitude.
    TSpatialPosition origin(nullptr);
    frame.GetOrigin(origin);
    TPositionVector cartesian(0);
    origin.ToVector(cartesian, 0);
    const TPositionVector geodetic =
        TGeodeticRefFrame::CartesianToGeodetic(cartesian, *geoid.GetEllipsoid());
    TAngle a1;
    TAngle a2;
    TAngle a3;
    frame.GetAxisAngleX(a1);
    frame.GetAxisAngleY(a2);
    frame.GetAxisAngleZ(a3);
    TSpatialOrientation orientation(nullptr);
    frame.GetFrameOrientation(orientation);
    TFreeVector vector(0);
    frame.GetFrameVector(vector);

    // The parts are appended left to right as written, so the negated frame vector, appended last,
    // acts first on a point.
    auto chain = std::make_unique<TCompositeAffTransform>();
    localframechain::AppendGeocentric(*chain, cartesian, geodetic.GetComponent(0),
                                      geodetic.GetComponent(1));
    localframechain::AppendAstronomical(*chain, a1, a2, a3);
    localframechain::AppendOrientation(*chain, orientation.GetVector());
    localframechain::AppendTranslation(*chain, vector, true);
    return chain;
}

TMLA2GCTransformation::TMLA2GCTransformation(TAModifiedLocalAstronomicalRF* frame,
                                             TAGeoidModel* geoid)
    : TAAffineRefFrameTransformation(frame, BaseFrameOf(frame)), fGeoid(geoid) {
    RebuildIfReady();
}

bool TMLA2GCTransformation::IsReady() const {
    return TAAffineRefFrameTransformation::IsReady() && fGeoid != nullptr;
}

void TMLA2GCTransformation::SetGeoid(TAGeoidModel* geoid) {
    fGeoid = geoid;
    RebuildIfReady();
}

void TMLA2GCTransformation::Rebuild() {
    SetHeldAffine(ChainOf(GetSourceFrame(), fGeoid, false));
}

std::unique_ptr<TARefFrameTransformation> TMLA2GCTransformation::Clone() const {
    return std::make_unique<TMLA2GCTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TMLA2GCTransformation::CreateInverse() const {
    // The source frame is cast back to the local type. If it is not one, the inverse receives a
    // null frame and so a null base frame too.
    return std::make_unique<TGC2MLATransformation>(
        dynamic_cast<TAModifiedLocalAstronomicalRF*>(GetSourceFrame()), fGeoid);
}

TGC2MLATransformation::TGC2MLATransformation(TAModifiedLocalAstronomicalRF* frame,
                                             TAGeoidModel* geoid)
    : TAAffineRefFrameTransformation(BaseFrameOf(frame), frame), fGeoid(geoid) {
    RebuildIfReady();
}

bool TGC2MLATransformation::IsReady() const {
    return TAAffineRefFrameTransformation::IsReady() && fGeoid != nullptr;
}

void TGC2MLATransformation::SetGeoid(TAGeoidModel* geoid) {
    fGeoid = geoid;
    RebuildIfReady();
}

void TGC2MLATransformation::Rebuild() {
    // The chain is built in the local-to-base direction from the target frame and then inverted as
    // a whole.
    SetHeldAffine(ChainOf(GetTargetFrame(), fGeoid, true));
}

std::unique_ptr<TARefFrameTransformation> TGC2MLATransformation::Clone() const {
    return std::make_unique<TGC2MLATransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TGC2MLATransformation::CreateInverse() const {
    return std::make_unique<TMLA2GCTransformation>(
        dynamic_cast<TAModifiedLocalAstronomicalRF*>(GetTargetFrame()), fGeoid);
}

} // namespace kelvo
