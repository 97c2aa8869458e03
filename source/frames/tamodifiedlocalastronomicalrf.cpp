/*
 * Builds the modified local astronomical frames. The base class keeps a free vector that has the
 * frame itself as its frame, and it answers zero angles and a zero-angle orientation.
 * TGraphLocalAstronomicalRF stores three axis angles and takes its origin from a local geodetic
 * frame. TGraphMLARF adds its own free vector and orientation, and it passes requests for axis
 * angles, geodetic frame and base frame to a TGraphLocalAstronomicalRF. Both registered frames fix
 * their origin once, in the constructor, by wrapping the geodetic frame's origin vector in the
 * base frame.
 */
#include "frames/tamodifiedlocalastronomicalrf.h"

#include "frames/tmodifiedlocalgeodeticrf.h"

namespace kelvo {

namespace {

// A spatial position in frame holding the vector of position.
TSpatialPosition PositionIn(TVReferenceFrame* frame, const TSpatialPosition& position) {
    // Only the stored vector is moved over, with no conversion between the two frames. The result
    // takes frame as its frame.
    TSpatialPosition result(frame);
    result.SetVector(position.GetVector());
    return result;
}

} // namespace

TAModifiedLocalAstronomicalRF::TAModifiedLocalAstronomicalRF(const std::string& name)
    : TAModifiedLocalAstronomicalRF(name, TFreeVector(0.0, 0.0, 0.0, 0)) {}

TAModifiedLocalAstronomicalRF::TAModifiedLocalAstronomicalRF(const std::string& name,
                                                             const TFreeVector& vector)
    : TA3DEuclideanRefFrame(name), fFreeVector(this) {
    fFreeVector.SetVector(vector);
}

void TAModifiedLocalAstronomicalRF::GetFrameVector(TFreeVector& out) const {
    fFreeVector.GetVector(out);
}

void TAModifiedLocalAstronomicalRF::GetFrameOrientation(TSpatialOrientation& out) const {
    // The const_cast is needed because the orientation keeps a non-const frame pointer while this
    // method is const.
    out = TSpatialOrientation(0, TAngle(0.0), TAngle(0.0), TAngle(0.0),
                              const_cast<TAModifiedLocalAstronomicalRF*>(this));
}

void TAModifiedLocalAstronomicalRF::GetAxisAngleX(TAngle& out) const {
    out = TAngle(0.0);
}

void TAModifiedLocalAstronomicalRF::GetAxisAngleY(TAngle& out) const {
    out = TAngle(0.0);
}

void TAModifiedLocalAstronomicalRF::GetAxisAngleZ(TAngle& out) const {
    out = TAngle(0.0);
}

TGraphLocalAstronomicalRF::TGraphLocalAstronomicalRF(const std::string& name, const TAngle& angleX,
                                                     const TAngle& angleY, const TAngle& angleZ,
                                                     TModifiedLocalGeodeticRF* geodeticFrame)
    : TAModifiedLocalAstronomicalRF(name), fOrigin(nullptr),
      fOrientation(0, TAngle(0.0), TAngle(0.0), TAngle(0.0), geodeticFrame), fAngleX(angleX),
      fAngleY(angleY), fAngleZ(angleZ), fGeodeticFrame(geodeticFrame) {
    // The position starts without a frame and is filled by the geodetic frame, so geodeticFrame
    // must not be null.
    TSpatialPosition origin(nullptr);
    geodeticFrame->GetOrigin(origin);
    fOrigin = PositionIn(geodeticFrame->GetBaseFrame(), origin);
}

TVReferenceFrame* TGraphLocalAstronomicalRF::GetBaseFrame() {
    return fGeodeticFrame->GetBaseFrame();
}

void TGraphLocalAstronomicalRF::GetFrameVector(TFreeVector& out) const {
    // This only forwards to the base class, so the frame vector is the zero vector from the
    // one-argument constructor.
    TAModifiedLocalAstronomicalRF::GetFrameVector(out);
}

// referenceFrame must not be null, because the initialiser list already asks it for its base
// frame. The orientation angles are set on that base frame, not on referenceFrame.
TGraphMLARF::TGraphMLARF(const std::string& name, const TFreeVector& vector,
                         TGraphLocalAstronomicalRF* referenceFrame, const TAngle& angle1,
                         const TAngle& angle2, const TAngle& angle3)
    : TAModifiedLocalAstronomicalRF(name, vector), fOrigin(nullptr),
      fOrientation(0, angle1, angle2, angle3, referenceFrame->GetBaseFrame()),
      fReferenceFrame(referenceFrame) {
    TSpatialPosition origin(nullptr);
    referenceFrame->GetGeodeticFrame()->GetOrigin(origin);
    // The origin is read from the reference frame's geodetic frame and wrapped in the same base
    // frame, so it matches the origin of the reference frame.
    fOrigin = PositionIn(referenceFrame->GetBaseFrame(), origin);
}

TVReferenceFrame* TGraphMLARF::GetBaseFrame() {
    return fReferenceFrame->GetBaseFrame();
}

void TGraphMLARF::GetFrameVector(TFreeVector& out) const {
    TAModifiedLocalAstronomicalRF::GetFrameVector(out);
}

void TGraphMLARF::GetAxisAngleX(TAngle& out) const {
    // The angles are read from the reference frame at each call, not copied into this frame.
    fReferenceFrame->GetAxisAngleX(out);
}

void TGraphMLARF::GetAxisAngleY(TAngle& out) const {
    fReferenceFrame->GetAxisAngleY(out);
}

void TGraphMLARF::GetAxisAngleZ(TAngle& out) const {
    fReferenceFrame->GetAxisAngleZ(out);
}

TModifiedLocalGeodeticRF* TGraphMLARF::GetGeodeticFrame() const {
    return fReferenceFrame->GetGeodeticFrame();
}

} // namespace kelvo
