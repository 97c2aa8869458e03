#ifndef KELVO_FRAMES_TAMODIFIEDLOCALASTRONOMICALRF_H
#define KELVO_FRAMES_TAMODIFIEDLOCALASTRONOMICALRF_H

#include "frames/ta3deuclideanrefframe.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {

class TModifiedLocalGeodeticRF;

// A modified local astronomical frame: a local Cartesian frame (metres) whose axes are turned
// from the local geodetic axes by three small angles (deflection of the vertical and a third
// angle, radians), with a free vector that offsets its coordinate origin and an orientation.
// The base class answers a zero free vector, an identity orientation and zero angles.
class TAModifiedLocalAstronomicalRF : public TA3DEuclideanRefFrame {
public:
    // The offset of the coordinate origin, metres, kind 0.
    virtual void GetFrameVector(TFreeVector& out) const;
    // The orientation of the axes.
    virtual void GetFrameOrientation(TSpatialOrientation& out) const;
    // Axis angles about X, Y and Z, radians.
    virtual void GetAxisAngleX(TAngle& out) const;
    virtual void GetAxisAngleY(TAngle& out) const;
    virtual void GetAxisAngleZ(TAngle& out) const;

protected:
    explicit TAModifiedLocalAstronomicalRF(const std::string& name);
    explicit TAModifiedLocalAstronomicalRF(const std::string& name, const TFreeVector& vector);

    TSpatialVector fFreeVector;
};

// The registered local astronomical frame ("LA P0"): the axes of a local geodetic frame L
// turned by three axis angles. Its origin is L's origin, its orientation the identity on L.
class TGraphLocalAstronomicalRF : public TAModifiedLocalAstronomicalRF {
public:
    // The local geodetic frame is non-owning.
    TGraphLocalAstronomicalRF(const std::string& name, const TAngle& angleX, const TAngle& angleY,
                              const TAngle& angleZ, TModifiedLocalGeodeticRF* geodeticFrame);

    // The base frame of its local geodetic frame.
    TVReferenceFrame* GetBaseFrame() override;
    void GetOrigin(TSpatialPosition& out) const override { out = fOrigin; }
    void GetFrameVector(TFreeVector& out) const override;
    void GetFrameOrientation(TSpatialOrientation& out) const override { out = fOrientation; }
    void GetAxisAngleX(TAngle& out) const override { out = fAngleX; }
    void GetAxisAngleY(TAngle& out) const override { out = fAngleY; }
    void GetAxisAngleZ(TAngle& out) const override { out = fAngleZ; }
    virtual TModifiedLocalGeodeticRF* GetGeodeticFrame() const { return fGeodeticFrame; }

private:
    TSpatialPosition fOrigin;
    TSpatialOrientation fOrientation;
    TAngle fAngleX;
    TAngle fAngleY;
    TAngle fAngleZ;
    TModifiedLocalGeodeticRF* fGeodeticFrame;
};

// The registered modified local astronomical frame ("ZCS"): a local astronomical frame A
// with a free vector (metres) and an orientation built from three angles (convention 0,
// radians). Its origin is that of A's local geodetic frame; its axis angles are A's.
class TGraphMLARF : public TAModifiedLocalAstronomicalRF {
public:
    // The reference frame is non-owning.
    TGraphMLARF(const std::string& name, const TFreeVector& vector,
                TGraphLocalAstronomicalRF* referenceFrame, const TAngle& angle1,
                const TAngle& angle2, const TAngle& angle3);

    // The base frame of its reference frame.
    TVReferenceFrame* GetBaseFrame() override;
    void GetOrigin(TSpatialPosition& out) const override { out = fOrigin; }
    void GetFrameVector(TFreeVector& out) const override;
    void GetFrameOrientation(TSpatialOrientation& out) const override { out = fOrientation; }
    void GetAxisAngleX(TAngle& out) const override;
    void GetAxisAngleY(TAngle& out) const override;
    void GetAxisAngleZ(TAngle& out) const override;
    // The local geodetic frame of its reference frame.
    virtual TModifiedLocalGeodeticRF* GetGeodeticFrame() const;

private:
    TSpatialPosition fOrigin;
    TSpatialOrientation fOrientation;
    TGraphLocalAstronomicalRF* fReferenceFrame;
};

} // namespace kelvo

#endif
