#ifndef KELVO_FRAMES_TMODIFIEDLOCALASTRONOMICALRF_H
#define KELVO_FRAMES_TMODIFIEDLOCALASTRONOMICALRF_H

#include <memory>
#include <mutex>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "points/tspatialposition.h"

namespace kelvo {

class TARefFrameTransformation;

// A modified local astronomical frame made on demand at a point of the site (frame codes 1
// and 2 of the point files). Its axis angles come from a geoid model at the origin
// (deflections A and B, and A times the tangent of the latitude, radians); its orientation
// turns its second axis into a horizontal direction given by two angles (first: the
// horizontal direction, second: the vertical angle, radians, measured in "ZCS").
//
// It is not a graph frame: it reaches the frame graph through its anchor, "ZGRFSphere" for
// geoid id 6 and "ZGRF" otherwise, which is also its base frame. Its own transformation
// (modified local astronomical to geocentric, owned) is made on the first request.
//
// Construction asks the registry for the anchor, the geoid, "ZCS" and "LA P0"; an unknown
// geoid id ends the program with the registry's message, and a grid geoid ends it when the
// origin lies outside its grid.
class TModifiedLocalAstronomicalRF : public TAModifiedLocalAstronomicalRF {
public:
    TModifiedLocalAstronomicalRF(const std::string& name, int geoidId,
                                 const TSpatialPosition& origin, const TFreeVector& vector,
                                 const TAngle& firstAngle, const TAngle& secondAngle);
    ~TModifiedLocalAstronomicalRF() override;

    // A TMLA2GCTransformation of this frame with its geoid, made once and kept.
    TVRefFrameTransformation* GetOwnTransformation() override;
    // The anchor frame.
    TVReferenceFrame* GetBaseFrame() override { return fAnchor; }
    // The origin, expressed in the anchor frame.
    void GetOrigin(TSpatialPosition& out) const override { out = fOrigin; }
    void GetFirstAngle(TAngle& out) const override { out = fFirstAngle; }
    void GetSecondAngle(TAngle& out) const override { out = fSecondAngle; }
    bool IsGraphFrame() const override { return false; }
    // Own transformation into the anchor, then the graph's route from the anchor to the
    // target. False when the own transformation refuses (the attribute left as it was), or
    // when no route exists or a step of it refuses (the attribute left in the anchor frame).
    bool ConvertVector(TSpatialVector& attribute, TVReferenceFrame* target) override;
    bool ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) override;
    void GetFrameOrientation(TSpatialOrientation& out) const override { out = fOrientation; }
    void GetAxisAngleX(TAngle& out) const override { out = fAngleX; }
    void GetAxisAngleY(TAngle& out) const override { out = fAngleY; }
    void GetAxisAngleZ(TAngle& out) const override { out = fAngleZ; }

    int GetGeoidId() const { return fGeoidId; }

private:
    template <class Attribute, class Vector>
    bool ConvertFromHere(Attribute& attribute, TVReferenceFrame* target);

    TSpatialPosition fOrigin;
    TSpatialOrientation fOrientation;
    TAngle fAngleX;
    TAngle fAngleY;
    TAngle fAngleZ;
    int fGeoidId;
    TAngle fFirstAngle;
    TAngle fSecondAngle;
    TVReferenceFrame* fAnchor;
    // Made on first use, once, also when several threads ask at the same time.
    std::once_flag fOwnTransformationMade;
    std::unique_ptr<TARefFrameTransformation> fOwnTransformation;
};

} // namespace kelvo

#endif
