/*
 * Chooses and applies the Cartesian frame of the computation. Choose averages the new points into
 * an origin, takes east-north-up rows at the geodetic longitude and latitude of that origin, and
 * picks the identity (geocentric) or a shift and rotation (local) by how far the points spread.
 * ToFrame, FromFrame, DirectionToFrame and Plan all read that shared state, so Choose must run
 * before any of them.
 */
#include "crs/tcomputationframe.h"

#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

// Each output component is the dot product of one row with the input, so the result is the input's
// components along east, north and up.
void Rotate(const double (&axes)[3][3], const double (&in)[3], double (&out)[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = axes[i][0] * in[0] + axes[i][1] * in[1] + axes[i][2] * in[2];
    }
}

// Multiplies by the transposed rows. This undoes Rotate only while the rows are orthonormal, and
// FromFrame relies on that.
void RotateBack(const double (&axes)[3][3], const double (&in)[3], double (&out)[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = axes[0][i] * in[0] + axes[1][i] * in[1] + axes[2][i] * in[2];
    }
}

} // namespace

void TComputationFrame::Choose(const std::vector<std::array<double, 3>>& newPoints,
                               const TDatumEllipsoid& ellipsoid, bool geocentricCrs) {
    for (double& c : fOrigin) {
        c = 0.0;
    }
    for (const std::array<double, 3>& point : newPoints) {
        for (int c = 0; c < 3; ++c) {
            fOrigin[c] += point[static_cast<std::size_t>(c)];
        }
    }
    // An empty list divides by 1 and leaves the origin at 0, 0, 0.
    const double count = newPoints.empty() ? 1.0 : static_cast<double>(newPoints.size());
    for (double& c : fOrigin) {
        c /= count;
    }
    double height = 0.0;
    // The height is dropped: only the longitude and latitude of the origin's foot set the axes.
    ellipsoid.ToGeodetic(fOrigin, fLongitude, fLatitude, height);
    TDatumEllipsoid::EastNorthUp(fLongitude, fLatitude, fAxes);
    double radius = 0.0;
    for (const std::array<double, 3>& point : newPoints) {
        // The radius is the largest distance of a point from the centroid. Points 15 km on either
        // side of it give 15000, which is not above kLocalRadius, so the frame is local.
        radius = std::max(radius, std::sqrt((point[0] - fOrigin[0]) * (point[0] - fOrigin[0]) +
                                            (point[1] - fOrigin[1]) * (point[1] - fOrigin[1]) +
                                            (point[2] - fOrigin[2]) * (point[2] - fOrigin[2])));
    }
    fKind = geocentricCrs || radius > kLocalRadius ? TKind::kGeocentric : TKind::kLocal;
}

void TComputationFrame::ToFrame(const double (&geocentric)[3], double (&out)[3]) const {
    if (fKind == TKind::kGeocentric) {
        for (int c = 0; c < 3; ++c) {
            out[c] = geocentric[c];
        }
        return;
    }
    // Shift first and rotate second. FromFrame undoes these two steps in the reverse order.
    const double shifted[3] = {geocentric[0] - fOrigin[0], geocentric[1] - fOrigin[1],
                               geocentric[2] - fOrigin[2]};
    Rotate(fAxes, shifted, out);
}

void TComputationFrame::FromFrame(const double (&position)[3], double (&geocentric)[3]) const {
    if (fKind == TKind::kGeocentric) {
        for (int c = 0; c < 3; ++c) {
            geocentric[c] = position[c];
        }
        return;
    }
    // Unrotates before adding the origin back, mirroring the order in ToFrame.
    RotateBack(fAxes, position, geocentric);
    for (int c = 0; c < 3; ++c) {
        geocentric[c] += fOrigin[c];
    }
}

void TComputationFrame::DirectionToFrame(const double (&direction)[3], double (&out)[3]) const {
    if (fKind == TKind::kGeocentric) {
        for (int c = 0; c < 3; ++c) {
            out[c] = direction[c];
        }
        return;
    }
    // A direction is a free vector, so it is only rotated and never shifted by the origin.
    Rotate(fAxes, direction, out);
}

void TComputationFrame::Plan(const double (&position)[3], double (&out)[3]) const {
    // In a local frame a position already is east, north and up about the origin. A geocentric
    // position gets the same shift and rotation that ToFrame applies in a local frame.
    if (fKind == TKind::kLocal) {
        for (int c = 0; c < 3; ++c) {
            out[c] = position[c];
        }
        return;
    }
    const double shifted[3] = {position[0] - fOrigin[0], position[1] - fOrigin[1],
                               position[2] - fOrigin[2]};
    Rotate(fAxes, shifted, out);
}

} // namespace kelvo
