/*
 * Carries a point's 3D Cartesian coordinates and their 3x3 covariance into the output's
 * coordinates: Carried uses the frame, kind and ZCS flag read once by the constructor from the
 * active file and model, while Common uses the frame and kind in which a common point was read.
 * Both return the values unchanged when there is nothing to convert and otherwise call Convert,
 * which converts the position through TCoordinatesWriter::ToFrame and propagates the covariance
 * with a Jacobian found by central differences.
 */
#include "report/toutputcoordinates.h"

#include "input/tpointfile.h"
#include "points/tspatialpoint.h"
#include "results/tcoordinateswriter.h"

namespace kelvo {

namespace {

// Returns false when the writer's conversion fails; out is then left untouched.
bool ToFrame(TVReferenceFrame* frame, int kind, bool fromZcs, const double cartesian[3],
             double (&out)[3]) {
    TPositionVector converted(0);
    if (!TCoordinatesWriter::ToFrame(TPositionVector(cartesian[0], cartesian[1], cartesian[2], 0),
                                     fromZcs, frame, kind, converted)) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = converted.GetComponent(c);
    }
    return true;
}

void Copy(const double (&from)[3][3], double (&to)[3][3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            to[i][j] = from[i][j];
        }
    }
}

} // namespace

TOutputCoordinates::TOutputCoordinates(const TPointFile& active, const TEstimationModel& model) {
    TFormatSettings settings = active.GetSettings();
    fTarget = settings.ResolveFrame();
    fKind = active.GetCoordinateKind();
    fFromZcs = TCoordinatesWriter::IsNewSystemInZcs(model);
}

bool TOutputCoordinates::Carried(const double cartesian[3], const double (&covariance)[3][3],
                                 double (&out)[3], double (&outCovariance)[3][3]) const {
    // With kind 0 and no change out of ZCS the values are copied, skipping the seven conversions
    // Convert would make.
    if (!fFromZcs && fKind == 0) {
        for (int c = 0; c < 3; ++c) {
            out[c] = cartesian[c];
        }
        Copy(covariance, outCovariance);
        return true;
    }
    return Convert(fTarget, fKind, fFromZcs, cartesian, covariance, out, outCovariance);
}

bool TOutputCoordinates::Common(const TSpatialPoint& activePoint, const double cartesian[3],
                                const double (&covariance)[3][3], double (&out)[3],
                                double (&outCovariance)[3][3]) const {
    const TSpatialPosition* position = activePoint.GetPosition();
    // A point without a stored position cannot be converted; false tells the caller so.
    if (position == nullptr) {
        return false;
    }
    // The kind passed on is that of the stored vector; the conversion always starts from ZCS here.
    const int kind = position->GetVector().GetCoordSysId();
    TPositionVector read(0);
    position->ToVector(read, 0);
    if (read.GetCoordSysId() == 0) {
        // Read in 3D Cartesian coordinates: the coordinates file converts nothing.
        for (int c = 0; c < 3; ++c) {
            out[c] = cartesian[c];
        }
        Copy(covariance, outCovariance);
        return true;
    }
    return Convert(position->GetFrame(), kind, true, cartesian, covariance, out, outCovariance);
}

bool TOutputCoordinates::Convert(TVReferenceFrame* frame, int kind, bool fromZcs,
                                 const double cartesian[3], const double (&covariance)[3][3],
                                 double (&out)[3], double (&outCovariance)[3][3]) {
    if (!ToFrame(frame, kind, fromZcs, cartesian, out)) {
        return false;
    }
    // Central differences: g[c][k] is (out_c at x_k + 1 minus out_c at x_k - 1) / 2, the change of
    // output c per unit of input k, exact for a linear conversion.
    const double step = 1.0;
    double g[3][3];
    for (int k = 0; k < 3; ++k) {
        double ahead[3] = {cartesian[0], cartesian[1], cartesian[2]};
        double behind[3] = {cartesian[0], cartesian[1], cartesian[2]};
        ahead[k] += step;
        behind[k] -= step;
        double to[3];
        double from[3];
        // Six conversions beyond the first; if any fails, false is returned with out already
        // holding the converted position.
        if (!ToFrame(frame, kind, fromZcs, ahead, to) ||
            !ToFrame(frame, kind, fromZcs, behind, from)) {
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            g[c][k] = (to[c] - from[c]) / (2.0 * step);
        }
    }
    // gs = G times the covariance.
    double gs[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            gs[i][j] = g[i][0] * covariance[0][j] + g[i][1] * covariance[1][j] +
                       g[i][2] * covariance[2][j];
        }
    }
    // outCovariance = G Σ Gᵀ, which stays symmetric when the given covariance is.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            outCovariance[i][j] = gs[i][0] * g[j][0] + gs[i][1] * g[j][1] + gs[i][2] * g[j][2];
        }
    }
    return true;
}

} // namespace kelvo
