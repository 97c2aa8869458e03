#ifndef KELVO_APP_CRS_TCRS_H
#define KELVO_APP_CRS_TCRS_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crs/tdatumellipsoid.h"
#include "crs/tprojobject.h"

namespace kelvo {

// A coordinate reference system that PROJ knows, and the conversion of its coordinates into
// the geocentric Cartesian coordinates of its own geodetic datum (no change of datum: that is
// what the run estimates).
//
// Its coordinates come in the order PROJ normalises them for visualisation: longitude and
// latitude in degrees (then the height), easting and northing (then the height) in the CRS's
// units, or geocentric X, Y, Z. A two-dimensional CRS (geographic or projected) is taken as
// its three-dimensional form, the third coordinate an ellipsoidal height. A CRS with a
// vertical part (a compound CRS: heights above a geoid) is converted with the operation PROJ
// ranks first for its heights, which must be usable: a grid it needs must be installed, and a
// "ballpark" operation (the heights taken as ellipsoidal ones) is refused.
//
// Conversions (ToGeocentric, FromGeocentric, GridAxes) may run on several threads at once:
// each call takes a copy of the operation in a context of its own from a pool (PROJ's objects
// serve one thread at a time) and gives it back.
class TCrs {
public:
    enum class TKind { kGeographic, kProjected, kGeocentric };

    TCrs();
    TCrs(const TCrs&) = delete;
    TCrs& operator=(const TCrs&) = delete;
    ~TCrs();

    // Reads the definition as PROJ takes it ("EPSG:25832+7837", a PROJ string with
    // +type=crs, WKT, PROJJSON) or, when it names a file, the definition in that file. False
    // with PROJ's reason (or what is wrong with the CRS: not a CRS, only vertical, a grid
    // missing, only a ballpark operation for its heights).
    bool Create(const std::string& definition, std::string& reason);

    TKind GetKind() const { return fKind; }
    // The definition as given, and PROJ's name of the CRS (UTF-8).
    const std::string& GetDefinition() const { return fDefinition; }
    const std::string& GetName() const { return fName; }
    // The CRS as given, as PROJJSON (UTF-8); empty when PROJ cannot write it.
    std::string GetProjJson() const;
    // The CRS as given, and in the three-dimensional form the run converts with, for exports.
    // Read only.
    const TProjObject& GetGivenObject() const { return fGiven; }
    const TProjObject& GetObject() const { return fCrs; }
    const TDatumEllipsoid& GetEllipsoid() const { return fEllipsoid; }
    // Whether the first two coordinates are degrees of longitude and latitude.
    bool IsGeographic() const { return fKind == TKind::kGeographic; }

    // The coordinates into the geocentric ones of the datum, and back. False, out
    // unspecified, with PROJ's reason (a point outside the projection's domain or a grid's
    // extent) or, for latitudes beyond 90 degrees and coordinates that are not finite, the
    // program's.
    bool ToGeocentric(const double (&in)[3], double (&out)[3], std::string& reason) const;
    bool FromGeocentric(const double (&in)[3], double (&out)[3], std::string& reason) const;
    // For a projected CRS: the ground directions of the grid's easting and northing at the
    // longitude and latitude (radians) and height, each as the unit vector (east, north) along
    // which it grows fastest. False when PROJ cannot convert there.
    bool GridAxes(double longitude, double latitude, double height, double (&axes)[2][2]) const;

private:
    // A copy of the operation in a context of its own.
    struct TWorker {
        TProjContext fContext;
        TProjObject fOperation;
    };
    // Takes a worker from the pool (a new copy when none waits); Release gives it back.
    std::unique_ptr<TWorker> Acquire() const;
    void Release(std::unique_ptr<TWorker> worker) const;
    // Runs the operation on one coordinate triple, forwards or backwards.
    bool Convert(bool forward, const double (&in)[3], double (&out)[3], std::string& reason) const;
    // The operation from the CRS into the geographic 3D CRS of its datum (see above).
    bool FindOperation(const TProjObject& geographic, std::string& reason);

    // The context of the objects below; used while Create runs and, under the pool's lock,
    // to copy the operation.
    TProjContext fContext;
    TProjObject fGiven;
    TProjObject fCrs;
    TProjObject fOperation; // null for a geocentric CRS
    TKind fKind = TKind::kGeographic;
    std::string fDefinition;
    std::string fName;
    TDatumEllipsoid fEllipsoid;
    mutable std::mutex fPoolMutex;
    mutable std::vector<std::unique_ptr<TWorker>> fPool;
};

} // namespace kelvo

#endif
