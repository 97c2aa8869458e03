/*
 * Converts between geodetic coordinates on the datum's ellipsoid and geocentric Cartesian
 * coordinates, and builds the local east-north-up frame. Both conversions derive the squared
 * eccentricity from the flattening and use the prime-vertical radius N at the latitude. ToGeodetic
 * iterates the latitude until it settles, then recomputes N for the height.
 */
#include "crs/tdatumellipsoid.h"

#include <cmath>

namespace kelvo {

void TDatumEllipsoid::ToGeocentric(double longitude, double latitude, double height,
                                   double (&out)[3]) const {
    // e^2 = f(2 - f); with the default f = 1/298.257222101 this is about 0.0066944.
    const double e2 = fF * (2.0 - fF);
    const double sinLatitude = std::sin(latitude);
    // N is a at the equator and grows toward the poles, where sin(latitude) is 1.
    const double n = fA / std::sqrt(1.0 - e2 * sinLatitude * sinLatitude);
    out[0] = (n + height) * std::cos(latitude) * std::cos(longitude);
    out[1] = (n + height) * std::cos(latitude) * std::sin(longitude);
    // The z term takes N(1 - e^2) because the ellipsoid is flattened along the polar axis.
    out[2] = (n * (1.0 - e2) + height) * sinLatitude;
}

void TDatumEllipsoid::ToGeodetic(const double (&geocentric)[3], double& longitude, double& latitude,
                                 double& height) const {
    const double e2 = fF * (2.0 - fF);
    const double x = geocentric[0];
    const double y = geocentric[1];
    const double z = geocentric[2];
    const double p = std::hypot(x, y);
    longitude = std::atan2(y, x);
    // This start is exact for a point on the ellipsoid (height 0), so surface points settle after
    // one step.
    latitude = std::atan2(z, p * (1.0 - e2));
    double n = fA;
    // At most 20 steps; if the change never drops below 1e-14 the latitude of the last step is
    // kept.
    for (int i = 0; i < 20; ++i) {
        const double sinLatitude = std::sin(latitude);
        n = fA / std::sqrt(1.0 - e2 * sinLatitude * sinLatitude);
        const double next = std::atan2(z + e2 * n * sinLatitude, p);
        const bool settled = std::fabs(next - latitude) < 1e-14;
        latitude = next;
        if (settled) {
            break;
        }
    }
    const double sinLatitude = std::sin(latitude);
    // The loop's N belongs to the latitude before its final step, so it is recomputed at the final
    // latitude.
    n = fA / std::sqrt(1.0 - e2 * sinLatitude * sinLatitude);
    // p cos(lat) + z sin(lat) - a^2 / N: well conditioned at every latitude.
    height = p * std::cos(latitude) + z * sinLatitude - fA * fA / n;
}

void TDatumEllipsoid::EastNorthUp(double longitude, double latitude, double (&rows)[3][3]) {
    const double sinLongitude = std::sin(longitude);
    const double cosLongitude = std::cos(longitude);
    const double sinLatitude = std::sin(latitude);
    const double cosLatitude = std::cos(latitude);
    rows[0][0] = -sinLongitude;
    rows[0][1] = cosLongitude;
    rows[0][2] = 0.0;
    rows[1][0] = -sinLatitude * cosLongitude;
    rows[1][1] = -sinLatitude * sinLongitude;
    rows[1][2] = cosLatitude;
    rows[2][0] = cosLatitude * cosLongitude;
    rows[2][1] = cosLatitude * sinLongitude;
    rows[2][2] = sinLatitude;
}

} // namespace kelvo
