#ifndef KELVO_FRAMES_TAGEOIDMODEL_H
#define KELVO_FRAMES_TAGEOIDMODEL_H

#include <string>

#include "numeric/tangle.h"
#include "numeric/tlength.h"

namespace kelvo {

class TGeodeticRefFrame;
class TReferenceEllipsoid;
class TSpatialPosition;
class TVReferenceFrame;

// A geoid model of the site area: for a spatial position, the geoid undulation (height of the
// geoid above the ellipsoid, metres) and two deflection angles of the vertical (radians).
// Every operation works on a copy of the position and never changes the caller's.
//
// The base model answers undefined values, null frames and id 5; SetId is ignored.
class TAGeoidModel {
public:
    TAGeoidModel(const TAGeoidModel&) = delete;
    TAGeoidModel& operator=(const TAGeoidModel&) = delete;

    virtual ~TAGeoidModel() = default;
    virtual void GetUndulation(TLength& out, const TSpatialPosition& position) const;
    virtual void GetDeflectionA(TAngle& out, const TSpatialPosition& position) const;
    virtual void GetDeflectionB(TAngle& out, const TSpatialPosition& position) const;
    // GetDeflectionA times tan(alpha).
    virtual void GetDeflectionATan(TAngle& out, const TSpatialPosition& position,
                                   const TAngle& alpha) const;
    // GetDeflectionA times tan(latitude), the latitude of the position in the model's
    // geodetic frame.
    virtual void GetDeflectionATanLatitude(TAngle& out, const TSpatialPosition& position) const;
    virtual std::string GetName() const = 0;
    // The geodetic frame in which latitudes are taken, its ellipsoid, and the plane site frame
    // in which the model is defined; non-owning.
    virtual TGeodeticRefFrame* GetGeodeticFrame() const { return nullptr; }
    virtual const TReferenceEllipsoid* GetEllipsoid() const { return nullptr; }
    virtual TVReferenceFrame* GetLocalFrame() const { return nullptr; }
    virtual void SetId(int /*id*/) {}
    virtual int GetId() const { return 5; }
    // Whether the model answers for the position without leaving its valid area (a model
    // without one answers everywhere). A query outside the area may end the program
    // (TZelmGridGeoid): ask this first where a position may lie outside.
    virtual bool Covers(const TSpatialPosition& /*position*/) const { return true; }

protected:
    TAGeoidModel() = default;

    // A copy of position carried into frame (no conversion when it is already there).
    static TSpatialPosition ConvertedTo(const TSpatialPosition& position, TVReferenceFrame* frame);
    // x and y of a position, metres: components 0 and 1 of the position read as Cartesian
    // (kind 0) through its own frame, or, in a plane frame that answers only kind 2, of the
    // position read in kind 2.
    static void PlaneXY(const TSpatialPosition& position, double& x, double& y);
    // The latitude (radians) of position in frame (a geodetic frame).
    static double LatitudeIn(const TSpatialPosition& position, TGeodeticRefFrame* frame);
};

} // namespace kelvo

#endif
