#ifndef KELVO_FRAMES_TA2DPLUS1MAPPROJECTION_H
#define KELVO_FRAMES_TA2DPLUS1MAPPROJECTION_H

#include "frames/tareferenceframe.h"

namespace kelvo {

class TAGeoidModel;
class TAModifiedLocalAstronomicalRF;
class TReferenceEllipsoid;

// A plane site frame: plane coordinates x, y and a separate height h, all metres, stored as
// they are given and answered in coordinate kind 2 only. The frames compute nothing: every
// change of frame goes through the frame graph and its projection frame transformations.
//
// Reading with kind 2 gives the stored value; any other kind gives an empty (undefined)
// vector of kind 2, or a default rotation matrix. The setters store whatever they are given,
// of any kind.
class TA2DPlus1MapProjection : public TAReferenceFrame {
public:
    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override;
    void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                              int kind) const override;
    void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute, int kind) const override;
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override;
    void SetOrientationMatrix(TSpatialOrientation& attribute,
                              const TRotationMatrix& matrix) const override;
    void SetFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const override;
    ~TA2DPlus1MapProjection() override = default;

protected:
    explicit TA2DPlus1MapProjection(const std::string& name) : TAReferenceFrame(name) {}
};

// Plane coordinates of the local frame with ellipsoidal heights. References (non-owning):
// the ellipsoid and the local frame whose x, y the plane coordinates are ("ZCS").
class TXYHeProjection : public TA2DPlus1MapProjection {
public:
    TXYHeProjection(const std::string& name, const TReferenceEllipsoid* ellipsoid,
                    TAModifiedLocalAstronomicalRF* localFrame)
        : TA2DPlus1MapProjection(name), fEllipsoid(ellipsoid), fLocalFrame(localFrame) {}

    virtual TAModifiedLocalAstronomicalRF* GetLocalFrame() const { return fLocalFrame; }
    virtual const TReferenceEllipsoid* GetEllipsoid() const { return fEllipsoid; }

private:
    const TReferenceEllipsoid* fEllipsoid;
    TAModifiedLocalAstronomicalRF* fLocalFrame;
};

// Plane coordinates reduced to the ellipsoid, with ellipsoidal heights; rests on an XYHe
// frame (non-owning).
class TX0Y0HeProjection : public TA2DPlus1MapProjection {
public:
    TX0Y0HeProjection(const std::string& name, TXYHeProjection* xyheFrame)
        : TA2DPlus1MapProjection(name), fXYHeFrame(xyheFrame) {}

    virtual TXYHeProjection* GetXYHeFrame() const { return fXYHeFrame; }
    // The ellipsoid of the XYHe frame.
    virtual const TReferenceEllipsoid* GetEllipsoid() const { return fXYHeFrame->GetEllipsoid(); }

private:
    TXYHeProjection* fXYHeFrame;
};

// Plane coordinates of an XYHe frame with heights above a geoid model (both non-owning).
class TXYHgProjection : public TA2DPlus1MapProjection {
public:
    TXYHgProjection(const std::string& name, TAGeoidModel* geoid, TXYHeProjection* xyheFrame)
        : TA2DPlus1MapProjection(name), fGeoid(geoid), fXYHeFrame(xyheFrame) {}

    virtual TXYHeProjection* GetXYHeFrame() const { return fXYHeFrame; }
    virtual TAGeoidModel* GetGeoid() const { return fGeoid; }

private:
    TAGeoidModel* fGeoid;
    TXYHeProjection* fXYHeFrame;
};

} // namespace kelvo

#endif
