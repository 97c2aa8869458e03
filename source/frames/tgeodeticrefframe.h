#ifndef KELVO_FRAMES_TGEODETICREFFRAME_H
#define KELVO_FRAMES_TGEODETICREFFRAME_H

#include "frames/ta3deuclideanrefframe.h"
#include "frames/treferenceellipsoid.h"

namespace kelvo {

// A geocentric frame based on a reference ellipsoid (non-owning; owned by the registry).
// Positions are stored as geocentric Cartesian X, Y, Z in metres and answered in kind 0 or as
// geodetic latitude, longitude (radians) and ellipsoidal height (metres) in kind 1. Kind 4 is
// kept as a synonym of kind 1 for reading. Other kinds read as an empty vector of kind 0; a
// stored vector of kind 1 (a position made directly in geodetic coordinates) is read in
// either kind as well.
//
// SetPositionVector stores kind 0 as it is and converts kind 1 to Cartesian; other kinds are
// ignored. A frame without an ellipsoid (the "NULL" base frame) answers and stores only
// kind 0.
class TGeodeticRefFrame : public TA3DEuclideanRefFrame {
public:
    TGeodeticRefFrame(const std::string& name, const TReferenceEllipsoid* ellipsoid)
        : TA3DEuclideanRefFrame(name), fEllipsoid(ellipsoid) {}
    // No ellipsoid: only the "NULL" base frame.
    explicit TGeodeticRefFrame(const std::string& name) : TA3DEuclideanRefFrame(name) {}

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override;
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override;

    // The frame's ellipsoid; null for the "NULL" base frame.
    virtual const TReferenceEllipsoid* GetEllipsoid() const { return fEllipsoid; }

    // Latitude, longitude (radians, kind-1 components 0 and 1) and ellipsoidal height (m) to
    // geocentric X, Y, Z (kind 0). Undefined input gives an undefined result.
    TPositionVector GeodeticToCartesian(const TPositionVector& geodetic) const;
    // Geocentric X, Y, Z to latitude, longitude and height (kind 1), iterated until the
    // latitude changes by at most 1e-14 rad and the height by at most 1e-7 m (at most 1000
    // rounds, a safety net). On the polar axis (X = Y = 0) there is no iteration: latitude
    // +-90 degrees, longitude 0, height |Z| - b. The longitude is atan2(Y, X), exact up to
    // +-180 degrees; above 45 degrees of latitude the height is taken as Z / sin(phi) -
    // N (1 - e2), which stays exact near the poles. Undefined or non-finite input gives an
    // undefined kind-1 vector.
    TPositionVector CartesianToGeodetic(const TPositionVector& cartesian) const;

    // The same conversions on any ellipsoid.
    static TPositionVector GeodeticToCartesian(const TPositionVector& geodetic,
                                               const TReferenceEllipsoid& ellipsoid);
    static TPositionVector CartesianToGeodetic(const TPositionVector& cartesian,
                                               const TReferenceEllipsoid& ellipsoid);

private:
    const TReferenceEllipsoid* fEllipsoid = nullptr;
};

} // namespace kelvo

#endif
