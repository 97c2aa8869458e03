/*
 * Builds the affine chains between a modified local geodetic frame and its base frame. BuildChain
 * takes the frame origin both as geodetic (system 1) and as 3D Cartesian (system 0) coordinates,
 * then appends the geocentric part, the frame orientation and the frame's free vector.
 * TLG2GCTransformation uses that chain built from its source frame, while TGC2LGTransformation
 * builds it from its target frame and inverts it. Each CreateInverse makes the other class on the
 * same local frame.
 */
#include "transformations/tlg2gctransformation.h"

#include "frames/tmodifiedlocalgeodeticrf.h"
#include "transformations/tlocalframechain.h"

namespace kelvo {

std::unique_ptr<TCompositeAffTransform>
TLG2GCTransformation::BuildChain(TModifiedLocalGeodeticRF& frame) {
    TSpatialPosition origin(nullptr);
    frame.GetOrigin(origin);
    // Ids 1 and 0 are the geodetic and 3D Cartesian systems of TCoordSysFactory, so the same
    // origin is read out twice, once in each system.
    TPositionVector geodetic(1);
    origin.ToVector(geodetic, 1);
    TPositionVector cartesian(0);
    origin.ToVector(cartesian, 0);
    TSpatialOrientation orientation(nullptr);
    frame.GetFrameOrientation(orientation);
    TFreeVector vector(0);
    frame.GetFrameVector(vector);

    auto chain = std::make_unique<TCompositeAffTransform>();
    // In system 1, component 0 is latitude phi and component 1 longitude lambda, both in radians,
    // as TGeodeticCoordSys lays them out.
    localframechain::AppendGeocentric(*chain, cartesian, geodetic.GetComponent(0),
                                      geodetic.GetComponent(1));
    localframechain::AppendOrientation(*chain, orientation.GetVector());
    localframechain::AppendTranslation(*chain, vector, false);
    return chain;
}

TLG2GCTransformation::TLG2GCTransformation(TModifiedLocalGeodeticRF* localFrame)
    : TAAffineRefFrameTransformation(localFrame,
                                     localFrame != nullptr ? localFrame->GetBaseFrame() : nullptr) {
    RebuildIfReady();
}

void TLG2GCTransformation::Rebuild() {
    auto* frame = dynamic_cast<TModifiedLocalGeodeticRF*>(GetSourceFrame());
    // Any source that is not a TModifiedLocalGeodeticRF leaves no chain.
    SetHeldAffine(frame != nullptr ? BuildChain(*frame) : nullptr);
}

std::unique_ptr<TARefFrameTransformation> TLG2GCTransformation::Clone() const {
    return std::make_unique<TLG2GCTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TLG2GCTransformation::CreateInverse() const {
    // Passes the same local frame; the new object derives its base frame from it itself.
    return std::make_unique<TGC2LGTransformation>(
        dynamic_cast<TModifiedLocalGeodeticRF*>(GetSourceFrame()));
}

TGC2LGTransformation::TGC2LGTransformation(TModifiedLocalGeodeticRF* localFrame)
    : TAAffineRefFrameTransformation(localFrame != nullptr ? localFrame->GetBaseFrame() : nullptr,
                                     localFrame) {
    RebuildIfReady();
}

void TGC2LGTransformation::Rebuild() {
    auto* frame = dynamic_cast<TModifiedLocalGeodeticRF*>(GetTargetFrame());
    std::unique_ptr<TCompositeAffTransform> chain;
    if (frame != nullptr) {
        // Inverting reverses the part order and inverts each part, so this chain undoes the
        // forward chain built from the same frame.
        chain = TLG2GCTransformation::BuildChain(*frame);
        chain->Invert();
    }
    SetHeldAffine(std::move(chain));
}

std::unique_ptr<TARefFrameTransformation> TGC2LGTransformation::Clone() const {
    return std::make_unique<TGC2LGTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TGC2LGTransformation::CreateInverse() const {
    return std::make_unique<TLG2GCTransformation>(
        dynamic_cast<TModifiedLocalGeodeticRF*>(GetTargetFrame()));
}

} // namespace kelvo
