/*
 * Implements the shared frame behaviour: lazily made defaults and the conversion of positions and
 * free vectors between frames. The defaults are an empty own transformation, its inverse and a
 * "NULL" geodetic base frame, each guarded by its own once_flag. ConvertPosition and ConvertVector
 * reject a null target and then run one Convert template. Convert picks one of three paths by
 * whether source and target are graph frames, and ApplyRoute walks the frame graph. The anchor
 * from AnchorOf, together with the own transformation or its inverse, crosses into or out of the
 * graph. The Read and Write methods are plain storage accessors for subclasses.
 */
#include "frames/tareferenceframe.h"

#include "frames/tgeodeticrefframe.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "registry/tgraph.h"
#include "registry/trefsystemfactory.h"
#include "transformations/thelmertrefframetransform.h"

namespace kelvo {

namespace {

// The one operation of a frame transformation that carries a vector of this type.
bool Apply(const TVRefFrameTransformation& step, TPositionVector& vector) {
    // These are overloads, not a template branch, so the Apply call in ApplyRoute resolves at
    // compile time to TransformPosition or TransformVector by the vector's type.
    return step.TransformPosition(vector);
}

bool Apply(const TVRefFrameTransformation& step, TFreeVector& vector) {
    return step.TransformVector(vector);
}

} // namespace

TAReferenceFrame::TAReferenceFrame(const std::string& name) : fName(name) {}

TAReferenceFrame::~TAReferenceFrame() = default;

bool TAReferenceFrame::IsRegistered() const {
    return TRefSystemFactory::Instance().ContainsFrame(this);
}

TVRefFrameTransformation* TAReferenceFrame::GetOwnTransformation() {
    // call_once builds the transformation only once even when several threads make the first call
    // together. If the lambda throws, the flag stays unset and a later call tries again.
    std::call_once(fEmptyOwnTransformationMade, [this] {
        fEmptyOwnTransformation = std::make_unique<THelmertRefFrameTransform>();
    });
    return fEmptyOwnTransformation.get();
}

TVReferenceFrame* TAReferenceFrame::GetBaseFrame() {
    std::call_once(fNullBaseFrameMade,
                   [this] { fNullBaseFrame = std::make_unique<TGeodeticRefFrame>("NULL"); });
    return fNullBaseFrame.get();
}

void TAReferenceFrame::GetOrigin(TSpatialPosition& out) const {
    out = TSpatialPosition(nullptr);
}

void TAReferenceFrame::GetFirstAngle(TAngle& out) const {
    out = TAngle(0.0);
}

void TAReferenceFrame::GetSecondAngle(TAngle& out) const {
    out = TAngle(0.0);
}

TVRefFrameTransformation* TAReferenceFrame::GetOwnInverseTransformation() {
    // GetOwnTransformation is virtual, so the inverse is that of the derived frame's
    // transformation as it stands at the first call. It is never rebuilt afterwards.
    std::call_once(fOwnInverseMade,
                   [this] { fOwnInverseTransformation = CreateInverseOf(GetOwnTransformation()); });
    return fOwnInverseTransformation.get();
}

TVReferenceFrame* TAReferenceFrame::AnchorOf(TVReferenceFrame* frame) {
    // frame must not be null. A base frame that is not a TGeodeticRefFrame, or one without an
    // ellipsoid, gives id 3. Only an ellipsoid named exactly "SphereGNT" gives 15.
    const auto* base = dynamic_cast<const TGeodeticRefFrame*>(frame->GetBaseFrame());
    const TReferenceEllipsoid* ellipsoid = base != nullptr ? base->GetEllipsoid() : nullptr;
    const bool onSphere = ellipsoid != nullptr && ellipsoid->GetName() == "SphereGNT";
    return TRefSystemFactory::Instance().AnchorFrameById(onSphere ? 15 : 3);
}

template <class Vector>
bool TAReferenceFrame::ApplyRoute(TVReferenceFrame* from, TVReferenceFrame* to, Vector& vector) {
    // The test compares object addresses, so two distinct frames with equal names still go to the
    // graph.
    if (from == to) {
        return true;
    }
    // The route is shared with the graph's memory: held here, it stays valid even if a step
    // asks the graph for another route.
    const std::shared_ptr<const TGraph::TRouteSteps> route =
        TGraph::GraphInstance().FindSteps(from, to);
    if (!route->fFound) {
        return false;
    }
    // A step that refuses (a value it cannot carry) leaves the vector as it was; going on
    // would hand the next steps a value of the wrong frame.
    for (const TVRefFrameTransformation* step : route->fSteps) {
        if (!Apply(*step, vector)) {
            return false;
        }
    }
    return true;
}

// These are explicit instantiations for the two vector types. The template body lives only in this
// file, so another vector type would fail to link.
template bool TAReferenceFrame::ApplyRoute(TVReferenceFrame*, TVReferenceFrame*, TPositionVector&);
template bool TAReferenceFrame::ApplyRoute(TVReferenceFrame*, TVReferenceFrame*, TFreeVector&);

template <class Attribute, class Vector>
bool TAReferenceFrame::Convert(Attribute& attribute, TVReferenceFrame* target) {
    // The vector is a working copy. The attribute changes only through SetFrame and SetVector,
    // after a stage has succeeded.
    Vector vector = attribute.GetVector();
    const bool sourceInGraph = IsGraphFrame();
    const bool targetInGraph = target->IsGraphFrame();
    // This is the path out of the graph: the route from this frame to the target's anchor, then
    // the inverse of the target's own transformation. For example, a target whose base ellipsoid
    // is "SphereGNT" is reached through id 15.
    if (sourceInGraph && !targetInGraph) {
        TVReferenceFrame* anchor = AnchorOf(target);
        if (!ApplyRoute(this, anchor, vector)) {
            return false;
        }
        // The value is stored before the inverse step, so a refusal there leaves the attribute
        // valid in the anchor frame.
        attribute.SetFrame(anchor);
        attribute.SetVector(vector);
        // The inverse is kept by the target frame: made once, not once per conversion.
        auto* targetFrame = dynamic_cast<TAReferenceFrame*>(target);
        std::unique_ptr<TARefFrameTransformation> madeHere;
        TVRefFrameTransformation* inverse = nullptr;
        // A target that is not a TAReferenceFrame has no kept inverse, so one is made for this
        // call alone. It is freed when Convert returns.
        if (targetFrame != nullptr) {
            inverse = targetFrame->GetOwnInverseTransformation();
        } else {
            madeHere = CreateInverseOf(target->GetOwnTransformation());
            inverse = madeHere.get();
        }
        if (inverse == nullptr || !Apply(*inverse, vector)) {
            return false;
        }
        attribute.SetFrame(target);
        attribute.SetVector(vector);
        return true;
    }
    // This is the path into the graph: the own transformation to this frame's anchor, then the
    // route from that anchor to the target.
    if (!sourceInGraph && targetInGraph) {
        TVReferenceFrame* anchor = AnchorOf(this);
        if (!Apply(*GetOwnTransformation(), vector)) {
            return false;
        }
        attribute.SetFrame(anchor);
        attribute.SetVector(vector);
        if (!ApplyRoute(anchor, target, vector)) {
            return false;
        }
        attribute.SetFrame(target);
        attribute.SetVector(vector);
        return true;
    }
    // Either both frames are graph frames or neither is. No anchor is used, so the graph is asked
    // for the two frames directly.
    if (!ApplyRoute(this, target, vector)) {
        return false;
    }
    // When the target is this frame nothing is written, and the attribute keeps its value while
    // the call returns true.
    if (target != this) {
        attribute.SetFrame(target);
        attribute.SetVector(vector);
    }
    return true;
}

bool TAReferenceFrame::ConvertVector(TSpatialVector& attribute, TVReferenceFrame* target) {
    // Short-circuit evaluation returns false for a null target before Convert dereferences it.
    return target != nullptr && Convert<TSpatialVector, TFreeVector>(attribute, target);
}

bool TAReferenceFrame::ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) {
    return target != nullptr && Convert<TSpatialPosition, TPositionVector>(attribute, target);
}

void TAReferenceFrame::ReadPositionVector(TPositionVector& out,
                                          const TSpatialPosition& attribute) const {
    attribute.GetVector(out);
}

void TAReferenceFrame::ReadFreeVector(TFreeVector& out, const TSpatialVector& attribute) const {
    attribute.GetVector(out);
}

void TAReferenceFrame::ReadOrientationMatrix(TRotationMatrix& out,
                                             const TSpatialOrientation& attribute) const {
    attribute.GetVector(out);
}

void TAReferenceFrame::WritePositionVector(TSpatialPosition& attribute,
                                           const TPositionVector& vector) const {
    attribute.SetVector(vector);
}

void TAReferenceFrame::WriteFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const {
    attribute.SetVector(vector);
}

void TAReferenceFrame::WriteOrientationMatrix(TSpatialOrientation& attribute,
                                              const TRotationMatrix& matrix) const {
    attribute.SetVector(matrix);
}

} // namespace kelvo
