#ifndef KELVO_FRAMES_TZELMPARABOLICGEOID_H
#define KELVO_FRAMES_TZELMPARABOLICGEOID_H

#include "frames/tageoidmodel.h"

namespace kelvo {

// A parabolic geoid surface over the site. With x, y (metres) of a position in the site frame
// and the kilometre offsets from the site origin du = (x - 2000.0)/1000,
// dv = (y - 2097.79265)/1000 turned by alpha1 = theta - 38.90742 gon into
// u = du cos(alpha1) - dv sin(alpha1), v = du sin(alpha1) + dv cos(alpha1):
//   undulation N = (a/2 u^2 + b/2 v^2) / 100 metres (the position taken in its own frame),
//   deflection A = (-a cos(alpha2) u - b sin(alpha2) v) / 100000 radians,
//   deflection B = (a sin(alpha2) u - b cos(alpha2) v) / 100000 radians,
// with alpha2 = theta - 1.12878 gon; the deflections take the position converted into the
// site frame. Frames and ellipsoid are non-owning.
class TZelmParabolicGeoid : public TAGeoidModel {
public:
    // theta in radians.
    TZelmParabolicGeoid(const std::string& name, double a, double b, double theta,
                        TGeodeticRefFrame* geodeticFrame, const TReferenceEllipsoid* ellipsoid,
                        TVReferenceFrame* localFrame);

    void GetUndulation(TLength& out, const TSpatialPosition& position) const override;
    void GetDeflectionA(TAngle& out, const TSpatialPosition& position) const override;
    void GetDeflectionB(TAngle& out, const TSpatialPosition& position) const override;
    void GetDeflectionATan(TAngle& out, const TSpatialPosition& position,
                           const TAngle& alpha) const override;
    void GetDeflectionATanLatitude(TAngle& out, const TSpatialPosition& position) const override;
    std::string GetName() const override { return fName; }
    TGeodeticRefFrame* GetGeodeticFrame() const override { return fGeodeticFrame; }
    const TReferenceEllipsoid* GetEllipsoid() const override { return fEllipsoid; }
    TVReferenceFrame* GetLocalFrame() const override { return fLocalFrame; }
    void SetId(int id) override { fId = id; }
    int GetId() const override { return fId; }

private:
    // u and v of a position taken in its own frame.
    void RotatedOffsets(const TSpatialPosition& position, double& u, double& v) const;
    double DeflectionA(const TSpatialPosition& local) const;

    std::string fName;
    double fA;
    double fB;
    double fTheta;
    double fC1;
    double fS1;
    double fC2;
    double fS2;
    TGeodeticRefFrame* fGeodeticFrame;
    const TReferenceEllipsoid* fEllipsoid;
    TVReferenceFrame* fLocalFrame;
    int fId = 5;
};

} // namespace kelvo

#endif
