#ifndef KELVO_APP_CRS_TCRSRUN_H
#define KELVO_APP_CRS_TCRSRUN_H

#include <string>

#include "crs/tcomputationframe.h"
#include "crs/tcrs.h"

namespace kelvo {

class TSpatialPoint;

// A run in coordinate reference systems: the new and the old CRS and the Cartesian frame of
// the computation (TComputationFrame), with what the rest of the program asks of them once
// the points are in that frame:
// - the new CRS's coordinates of a position (Written), in the order of TCrs (longitude,
//   latitude, height; easting, northing, height; X, Y, Z);
// - the directions, at a position, of a CRS's axes (Axes): of its written coordinates (east
//   and north for longitude and latitude, the grid's for a projection, the up of the
//   ellipsoid's normal for a height; X, Y, Z for a geocentric CRS) or of its horizontal and
//   vertical ones (the same but for a geocentric CRS: east, north, up);
// - the covariance in the frame of standard deviations along the horizontal and vertical
//   axes of a point's CRS (Covariance), and a position's foot on the new ellipsoid (Foot).
// Everything reads the objects only (TCrs converts on several threads at once).
class TCrsRun {
public:
    enum class TAxes { kWritten, kHorizontal };

    // Reads both CRSs; false with a line for each that PROJ does not take:
    // `--crs-new "EPSG:99999": proj_create: crs not found` and a line feed.
    bool Create(const std::string& newDefinition, const std::string& oldDefinition,
                std::string& errorText);

    const TCrs& GetNew() const { return fNew; }
    const TCrs& GetOld() const { return fOld; }
    const TCrs& Get(bool newSystem) const { return newSystem ? fNew : fOld; }
    TComputationFrame& GetFrame() { return fFrame; }
    const TComputationFrame& GetFrame() const { return fFrame; }
    // "geocentric" or "local east-north-up".
    const char* FrameName() const;

    // A point of the CRS (its coordinates as TCrs takes them) in the frame, once it is chosen;
    // false with PROJ's reason.
    bool ToFrame(bool newSystem, const double (&coordinates)[3], double (&out)[3],
                 std::string& reason) const;
    // The new CRS's coordinates of a position of the new system in the frame; false when
    // PROJ cannot convert it.
    bool Written(const double (&position)[3], double (&out)[3]) const;
    // The unit vectors of the axes of the CRS of the new or old system at the position, in
    // the frame's components, as rows (see above). False when they cannot be had.
    bool Axes(bool newSystem, TAxes axes, const double (&position)[3], double (&rows)[3][3]) const;
    // G^-1 diag(sigma^2) G^-T, G the horizontal and vertical axes at the position: the
    // covariance in the frame of standard deviations (metres) along them. False when the
    // axes cannot be had.
    bool Covariance(bool newSystem, const double (&position)[3], const double (&sigma)[3],
                    double (&covariance)[3][3]) const;
    // The same for a point of the run's point files (its x, y, z are in the frame); false
    // also when it has no position.
    bool PointCovariance(const TSpatialPoint& point, bool newSystem, const double sigma[3],
                         double (&covariance)[3][3]) const;
    // G C G^T with G the axes at the position: a covariance of the frame along them.
    bool AlongAxes(bool newSystem, TAxes axes, const double (&position)[3],
                   const double (&covariance)[3][3], double (&out)[3][3]) const;
    // The position's foot on the new ellipsoid (height 0), in the frame.
    void Foot(const double (&position)[3], double (&out)[3]) const;

private:
    // The geodetic coordinates on the CRS's ellipsoid of a position of the frame (radians,
    // metres).
    void Geodetic(const TCrs& crs, const double (&position)[3], double& longitude, double& latitude,
                  double& height) const;

    TCrs fNew;
    TCrs fOld;
    TComputationFrame fFrame;
};

} // namespace kelvo

#endif
