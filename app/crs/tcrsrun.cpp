/*
 * Pairs the new and old CRS with the computation frame and answers geometric questions about
 * positions in that frame. Most methods first take a frame position back to geocentric coordinates
 * with FromFrame, then read geodetic coordinates on a CRS's ellipsoid. From those they build axis
 * directions (Axes), which Covariance inverts and AlongAxes applies. Everything assumes the frame
 * was chosen before positions were put into it.
 */
#include "crs/tcrsrun.h"

#include <cmath>
#include <tuple>

#include "numeric/t3dmatrix.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"

namespace kelvo {

namespace {

// The inverse of the axes' matrix (the library's adjugate form); false when it is singular.
bool Invert(const double (&a)[3][3], double (&inverse)[3][3]) {
    // The entries are copied one by one, and the matrix is marked defined before it is inverted.
    T3DMatrix matrix(0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            matrix.SetRawElement(i, j, a[i][j]);
        }
    }
    matrix.SetDefined(1);
    if (!matrix.InvertInPlace()) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inverse[i][j] = matrix.GetRawElement(i, j);
        }
    }
    return true;
}

} // namespace

bool TCrsRun::Create(const std::string& newDefinition, const std::string& oldDefinition,
                     std::string& errorText) {
    bool created = true;
    // Both CRSs are always read, even when the first fails, so errorText gains one line for each
    // bad definition.
    for (const auto& [crs, option, definition] :
         {std::make_tuple(&fNew, "--crs-new", &newDefinition),
          std::make_tuple(&fOld, "--crs-old", &oldDefinition)}) {
        std::string reason;
        if (!crs->Create(*definition, reason)) {
            errorText += std::string(option) + " \"" + *definition + "\": " + reason + "\n";
            created = false;
        }
    }
    return created;
}

const char* TCrsRun::FrameName() const {
    return fFrame.GetKind() == TComputationFrame::TKind::kGeocentric ? "geocentric"
                                                                     : "local east-north-up";
}

bool TCrsRun::ToFrame(bool newSystem, const double (&coordinates)[3], double (&out)[3],
                      std::string& reason) const {
    double geocentric[3];
    // The conversion goes through the chosen CRS's own datum, then into the frame, which must
    // already be chosen.
    if (!Get(newSystem).ToGeocentric(coordinates, geocentric, reason)) {
        return false;
    }
    fFrame.ToFrame(geocentric, out);
    return true;
}

bool TCrsRun::Written(const double (&position)[3], double (&out)[3]) const {
    double geocentric[3];
    fFrame.FromFrame(position, geocentric);
    std::string reason;
    // PROJ's reason is discarded; only success is reported.
    return fNew.FromGeocentric(geocentric, out, reason);
}

void TCrsRun::Geodetic(const TCrs& crs, const double (&position)[3], double& longitude,
                       double& latitude, double& height) const {
    double geocentric[3];
    fFrame.FromFrame(position, geocentric);
    // The ellipsoid is the given CRS's, so the same frame position gives different geodetic
    // coordinates for the new and the old system.
    crs.GetEllipsoid().ToGeodetic(geocentric, longitude, latitude, height);
}

bool TCrsRun::Axes(bool newSystem, TAxes axes, const double (&position)[3],
                   double (&rows)[3][3]) const {
    const TCrs& crs = Get(newSystem);
    // Written axes of a geocentric CRS are X, Y and Z themselves: the identity in a geocentric
    // frame, rotated rows in a local one. For horizontal axes a geocentric CRS falls through to
    // east, north and up.
    if (axes == TAxes::kWritten && crs.GetKind() == TCrs::TKind::kGeocentric) {
        for (int i = 0; i < 3; ++i) {
            const double unit[3] = {i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
            fFrame.DirectionToFrame(unit, rows[i]);
        }
        return true;
    }
    double longitude = 0.0;
    double latitude = 0.0;
    double height = 0.0;
    Geodetic(crs, position, longitude, latitude, height);
    double enu[3][3];
    TDatumEllipsoid::EastNorthUp(longitude, latitude, enu);
    // For a projection, the east and north rows are replaced by the grid's directions, each a mix
    // of the east and north rows: east = g00 E + g01 N. The up row stays.
    if (crs.GetKind() == TCrs::TKind::kProjected) {
        double grid[2][2];
        if (!crs.GridAxes(longitude, latitude, height, grid)) {
            return false;
        }
        double east[3];
        double north[3];
        for (int c = 0; c < 3; ++c) {
            east[c] = grid[0][0] * enu[0][c] + grid[0][1] * enu[1][c];
            north[c] = grid[1][0] * enu[0][c] + grid[1][1] * enu[1][c];
        }
        for (int c = 0; c < 3; ++c) {
            enu[0][c] = east[c];
            enu[1][c] = north[c];
        }
    }
    for (int i = 0; i < 3; ++i) {
        fFrame.DirectionToFrame(enu[i], rows[i]);
    }
    return true;
}

bool TCrsRun::Covariance(bool newSystem, const double (&position)[3], const double (&sigma)[3],
                         double (&covariance)[3][3]) const {
    double rows[3][3];
    double inverse[3][3];
    // Inverting G, rather than transposing it, keeps the result right when the rows are not
    // orthogonal. For orthonormal rows the inverse is G^T; then sigmas 0.01, 0.01, 0.02 give a
    // circular horizontal spread and a 0.02 spread up.
    if (!Axes(newSystem, TAxes::kHorizontal, position, rows) || !Invert(rows, inverse)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            covariance[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                covariance[i][j] += inverse[i][k] * sigma[k] * sigma[k] * inverse[j][k];
            }
        }
    }
    return true;
}

bool TCrsRun::PointCovariance(const TSpatialPoint& point, bool newSystem, const double sigma[3],
                              double (&covariance)[3][3]) const {
    // With no position there is nothing to place the axes at, so the result is false.
    const TSpatialPosition* const position = point.GetPosition();
    if (position == nullptr) {
        return false;
    }
    TPositionVector vector(0);
    position->ToVector(vector, 0);
    const double at[3] = {vector.GetComponent(0), vector.GetComponent(1), vector.GetComponent(2)};
    // The caller must supply three sigmas; they are copied into the array form that Covariance
    // takes.
    const double sigmas[3] = {sigma[0], sigma[1], sigma[2]};
    return Covariance(newSystem, at, sigmas, covariance);
}

bool TCrsRun::AlongAxes(bool newSystem, TAxes axes, const double (&position)[3],
                        const double (&covariance)[3][3], double (&out)[3][3]) const {
    double rows[3][3];
    if (!Axes(newSystem, axes, position, rows)) {
        return false;
    }
    // G C G^T is built in two steps, first C multiplied by G on the left and then by G transposed
    // on the right.
    double product[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            product[i][j] = rows[i][0] * covariance[0][j] + rows[i][1] * covariance[1][j] +
                            rows[i][2] * covariance[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = product[i][0] * rows[j][0] + product[i][1] * rows[j][1] +
                        product[i][2] * rows[j][2];
        }
    }
    return true;
}

void TCrsRun::Foot(const double (&position)[3], double (&out)[3]) const {
    double longitude = 0.0;
    double latitude = 0.0;
    double height = 0.0;
    Geodetic(fNew, position, longitude, latitude, height);
    double foot[3];
    // Longitude and latitude are kept and the height is set to 0, so the foot lies on the new
    // ellipsoid straight along its normal.
    fNew.GetEllipsoid().ToGeocentric(longitude, latitude, 0.0, foot);
    fFrame.ToFrame(foot, out);
}

} // namespace kelvo
