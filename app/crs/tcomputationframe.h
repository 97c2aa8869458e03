#ifndef KELVO_APP_CRS_TCOMPUTATIONFRAME_H
#define KELVO_APP_CRS_TCOMPUTATIONFRAME_H

#include <array>
#include <vector>

#include "crs/tdatumellipsoid.h"

namespace kelvo {

// The Cartesian frame in which a run in coordinate reference systems estimates the
// similarity: the points of both systems, each in the geocentric coordinates of its own
// datum, in one frame, through one rigid map (so that the similarity between them is the one
// between the two geocentric frames, only expressed in other axes).
//
// - Geocentric (the map is the identity) when a CRS is geocentric or the new points spread
//   more than kLocalRadius from their centroid: a national change of datum, whose published
//   parameters are geocentric and over whose extent no one set of axes is horizontal and
//   vertical everywhere.
// - Otherwise local east, north, up at the centroid of the new points (the axes of its foot
//   on the new datum's ellipsoid, the origin at the centroid): the site's own axes, in which
//   the listing's coordinates, residuals and parameters read as horizontal and vertical (at
//   20 km from the centroid the vertical turns by 0.18 degrees: 0.03 mm of a 10 mm height
//   residual shows in plan), and whose small coordinates keep the listing's columns.
// Either way the plan of the site (Plan) is east and north at the centroid.
class TComputationFrame {
public:
    enum class TKind { kGeocentric, kLocal };
    static constexpr double kLocalRadius = 20000.0;

    // From the geocentric positions of the new points (at least one) on the new datum's
    // ellipsoid; geocentric when a CRS of the run is.
    void Choose(const std::vector<std::array<double, 3>>& newPoints,
                const TDatumEllipsoid& ellipsoid, bool geocentricCrs);
    TKind GetKind() const { return fKind; }
    // The centroid of the new points (geocentric) and its foot's longitude and latitude
    // (radians).
    const double (&GetOrigin() const)[3] { return fOrigin; }
    double GetOriginLongitude() const { return fLongitude; }
    double GetOriginLatitude() const { return fLatitude; }

    void ToFrame(const double (&geocentric)[3], double (&out)[3]) const;
    void FromFrame(const double (&position)[3], double (&geocentric)[3]) const;
    // A direction given in geocentric components, in the frame's.
    void DirectionToFrame(const double (&direction)[3], double (&out)[3]) const;
    // East, north and up at the centroid, from it, of a position in the frame.
    void Plan(const double (&position)[3], double (&out)[3]) const;

private:
    TKind fKind = TKind::kGeocentric;
    double fOrigin[3] = {0.0, 0.0, 0.0};
    double fLongitude = 0.0;
    double fLatitude = 0.0;
    // East, north and up at the centroid, as rows.
    double fAxes[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

} // namespace kelvo

#endif
