#ifndef KELVO_APP_CRS_TDATUMELLIPSOID_H
#define KELVO_APP_CRS_TDATUMELLIPSOID_H

namespace kelvo {

// The ellipsoid of a geodetic datum (semi-major axis a in metres, flattening f) and the
// conversions between its geodetic coordinates (longitude, latitude in radians, ellipsoidal
// height in metres) and the geocentric Cartesian coordinates of the datum.
struct TDatumEllipsoid {
    double fA = 6378137.0;
    double fF = 1.0 / 298.257222101;

    void ToGeocentric(double longitude, double latitude, double height, double (&out)[3]) const;
    // The inverse, by the fixed-point iteration of the latitude (Bowring's start), to 1e-14
    // radians in a few steps at any height from the centre outwards (the height from the
    // form valid at the poles too).
    void ToGeodetic(const double (&geocentric)[3], double& longitude, double& latitude,
                    double& height) const;
    // The unit vectors east, north and up (the ellipsoid's normal) at the longitude and
    // latitude, in geocentric components, as rows.
    static void EastNorthUp(double longitude, double latitude, double (&rows)[3][3]);
};

} // namespace kelvo

#endif
