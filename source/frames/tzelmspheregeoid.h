/*
 * Answers every geoid query of TAGeoidModel with zero, so code that needs a geoid can be given one
 * over the sphere frames. The name, frames and ellipsoid passed in only come back through the
 * getters, and the id starts at 5 until SetId overwrites it.
 */
#ifndef KELVO_FRAMES_TZELMSPHEREGEOID_H
#define KELVO_FRAMES_TZELMSPHEREGEOID_H

#include "frames/tageoidmodel.h"

namespace kelvo {

// The geoid of the sphere frames: undulation and deflections are defined zeros everywhere;
// the position is not looked at. Frames and ellipsoid are non-owning.
class TZelmSphereGeoid : public TAGeoidModel {
public:
    TZelmSphereGeoid(const std::string& name, TGeodeticRefFrame* geodeticFrame,
                     const TReferenceEllipsoid* ellipsoid, TVReferenceFrame* localFrame)
        : fName(name), fGeodeticFrame(geodeticFrame), fEllipsoid(ellipsoid),
          fLocalFrame(localFrame) {}

    void GetUndulation(TLength& out, const TSpatialPosition& /*position*/) const override {
        out = TLength(0.0);
    }
    void GetDeflectionA(TAngle& out, const TSpatialPosition& /*position*/) const override {
        out = TAngle(0.0);
    }
    void GetDeflectionB(TAngle& out, const TSpatialPosition& /*position*/) const override {
        out = TAngle(0.0);
    }
    // alpha is ignored, so the result stays zero even where the tangent of alpha would be
    // unbounded.
    void GetDeflectionATan(TAngle& out, const TSpatialPosition& /*position*/,
                           const TAngle& /*alpha*/) const override {
        out = TAngle(0.0);
    }
    // No latitude is computed, so the geodetic frame is never consulted here.
    void GetDeflectionATanLatitude(TAngle& out,
                                   const TSpatialPosition& /*position*/) const override {
        out = TAngle(0.0);
    }
    std::string GetName() const override { return fName; }
    TGeodeticRefFrame* GetGeodeticFrame() const override { return fGeodeticFrame; }
    const TReferenceEllipsoid* GetEllipsoid() const override { return fEllipsoid; }
    TVReferenceFrame* GetLocalFrame() const override { return fLocalFrame; }
    void SetId(int id) override { fId = id; }
    int GetId() const override { return fId; }

private:
    std::string fName;
    // Non-owning, so the pointed objects must outlive any use of the getters' results.
    TGeodeticRefFrame* fGeodeticFrame;
    const TReferenceEllipsoid* fEllipsoid;
    TVReferenceFrame* fLocalFrame;
    int fId = 5;
};

} // namespace kelvo

#endif
