/*
 * Builds the affine chains between a local astronomical frame and the local geodetic frame it
 * rests on. BuildChain reads the frame's three axis angles, its orientation and its free vector
 * and appends them as composite parts. The forward class derives its chain from its source frame;
 * the backward class builds the same chain from its target frame and inverts it. Both take their
 * frames from the one astronomical frame, and each CreateInverse hands that frame to the other
 * class.
 */
#include "transformations/tla2lgtransformation.h"

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tmodifiedlocalgeodeticrf.h"
#include "transformations/tlocalframechain.h"

namespace kelvo {

namespace {

// Null in, null out, so a null astronomical frame gives a transformation with two null frames.
TVReferenceFrame* GeodeticFrameOf(TGraphLocalAstronomicalRF* frame) {
    return frame != nullptr ? frame->GetGeodeticFrame() : nullptr;
}

} // namespace

std::unique_ptr<TCompositeAffTransform>
TLA2LGTransformation::BuildChain(TGraphLocalAstronomicalRF& frame) {
    TAngle a1;
    TAngle a2;
    TAngle a3;
    // The frame overwrites these objects through out-parameters; their initial values only serve
    // to construct them.
    frame.GetAxisAngleX(a1);
    frame.GetAxisAngleY(a2);
    frame.GetAxisAngleZ(a3);
    TSpatialOrientation orientation(nullptr);
    frame.GetFrameOrientation(orientation);
    TFreeVector vector(0);
    frame.GetFrameVector(vector);

    auto chain = std::make_unique<TCompositeAffTransform>();
    // Parts are appended in the left-to-right order of the header chain; since Append puts each
    // new part at the front, the translation by v_A ends up applied first.
    localframechain::AppendAstronomical(*chain, a1, a2, a3);
    localframechain::AppendOrientation(*chain, orientation.GetVector());
    localframechain::AppendTranslation(*chain, vector, false);
    return chain;
}

TLA2LGTransformation::TLA2LGTransformation(TGraphLocalAstronomicalRF* astronomicalFrame)
    : TAAffineRefFrameTransformation(astronomicalFrame, GeodeticFrameOf(astronomicalFrame)) {
    RebuildIfReady();
}

void TLA2LGTransformation::Rebuild() {
    auto* frame = dynamic_cast<TGraphLocalAstronomicalRF*>(GetSourceFrame());
    // A source frame of another type, or no source frame, clears the held chain.
    SetHeldAffine(frame != nullptr ? BuildChain(*frame) : nullptr);
}

std::unique_ptr<TARefFrameTransformation> TLA2LGTransformation::Clone() const {
    return std::make_unique<TLA2LGTransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TLA2LGTransformation::CreateInverse() const {
    // The dynamic_cast gives null when the source is not astronomical, which yields a
    // transformation with no frames.
    return std::make_unique<TLG2LATransformation>(
        dynamic_cast<TGraphLocalAstronomicalRF*>(GetSourceFrame()));
}

TLG2LATransformation::TLG2LATransformation(TGraphLocalAstronomicalRF* astronomicalFrame)
    : TAAffineRefFrameTransformation(GeodeticFrameOf(astronomicalFrame), astronomicalFrame) {
    RebuildIfReady();
}

void TLG2LATransformation::Rebuild() {
    auto* frame = dynamic_cast<TGraphLocalAstronomicalRF*>(GetTargetFrame());
    std::unique_ptr<TCompositeAffTransform> chain;
    if (frame != nullptr) {
        // Inverting the forward chain reverses its parts and inverts each one, so this direction
        // undoes the other exactly for the same frame.
        chain = TLA2LGTransformation::BuildChain(*frame);
        chain->Invert();
    }
    SetHeldAffine(std::move(chain));
}

std::unique_ptr<TARefFrameTransformation> TLG2LATransformation::Clone() const {
    return std::make_unique<TLG2LATransformation>(*this);
}

std::unique_ptr<TARefFrameTransformation> TLG2LATransformation::CreateInverse() const {
    return std::make_unique<TLA2LGTransformation>(
        dynamic_cast<TGraphLocalAstronomicalRF*>(GetTargetFrame()));
}

} // namespace kelvo
