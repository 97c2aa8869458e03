/*
 * Converts positions computed in 3D Cartesian coordinates, with their 3×3 covariances when given,
 * into the form in which a coordinates file writes them. For a CRS run (fCrs set) every conversion
 * goes through the TCrsRun. Otherwise a TTarget (frame, coordinate kind, fromZcs) chooses a
 * conversion through TCoordinatesWriter::ToFrame, or none when no target applies. Carried points
 * use a target fixed at construction from the active file's settings and the model; common points
 * take theirs from the active point's own position. A covariance follows its point through the
 * Jacobian of the conversion, estimated by central differences.
 */
#include "results/toutputcoordinates.h"

#include "crs/tcrsrun.h"
#include "input/tpointfile.h"
#include "points/tspatialpoint.h"
#include "results/tcoordinateswriter.h"

namespace kelvo {

namespace {

// Adapts the static ToFrame to plain arrays; `out` is written only when the conversion succeeds.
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

} // namespace

TOutputCoordinates::TOutputCoordinates(const TPointFile& active, const TEstimationModel& model,
                                       const TCrsRun* crs)
    : fCrs(crs) {
    // The carried target is fixed once here, so later changes to the active file's settings do not
    // affect it.
    TFormatSettings settings = active.GetSettings();
    fCarried.frame = settings.ResolveFrame();
    fCarried.kind = active.GetCoordinateKind();
    fCarried.fromZcs = TCoordinatesWriter::IsNewSystemInZcs(model);
}

bool TOutputCoordinates::CarriedTarget(TTarget& target) const {
    target = fCarried;
    // The target is always copied, but it is used only when the input is in ZCS or the kind is
    // nonzero. With kind 0 and no ZCS the values pass through unchanged.
    return fCarried.fromZcs || fCarried.kind != 0;
}

bool TOutputCoordinates::CommonTarget(const TSpatialPoint& activePoint, TTarget& target,
                                      bool& known) {
    const TSpatialPosition* position = activePoint.GetPosition();
    // A point without a position reports known as false, and the Common overloads then fail.
    known = position != nullptr;
    if (position == nullptr) {
        return false;
    }
    TPositionVector read(0);
    position->ToVector(read, 0);
    target.frame = position->GetFrame();
    target.kind = position->GetVector().GetCoordSysId();
    target.fromZcs = true;
    // Read in 3D Cartesian coordinates: the coordinates file converts nothing.
    return read.GetCoordSysId() != 0;
}

bool TOutputCoordinates::ToCrs(const double cartesian[3], const double (*covariance)[3],
                               double (&out)[3], double (*outCovariance)[3]) const {
    const double at[3] = {cartesian[0], cartesian[1], cartesian[2]};
    // `out` may already be written when the covariance step fails later. A non-null covariance
    // requires a non-null outCovariance.
    if (!fCrs->Written(at, out)) {
        return false;
    }
    if (covariance == nullptr) {
        return true;
    }
    double in[3][3];
    double along[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            in[i][j] = covariance[i][j];
        }
    }
    // The covariance is copied into a local matrix and turned onto the horizontal axes at the same
    // point. outCovariance is written only when that succeeds.
    if (!fCrs->AlongAxes(true, TCrsRun::TAxes::kHorizontal, at, in, along)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            outCovariance[i][j] = along[i][j];
        }
    }
    return true;
}

bool TOutputCoordinates::Carried(const double cartesian[3], double (&out)[3]) const {
    if (fCrs != nullptr) {
        return ToCrs(cartesian, nullptr, out, nullptr);
    }
    TTarget target;
    return Convert(CarriedTarget(target) ? &target : nullptr, cartesian, nullptr, out, nullptr);
}

bool TOutputCoordinates::Carried(const double cartesian[3], const double (&covariance)[3][3],
                                 double (&out)[3], double (&outCovariance)[3][3]) const {
    if (fCrs != nullptr) {
        return ToCrs(cartesian, covariance, out, outCovariance);
    }
    TTarget target;
    return Convert(CarriedTarget(target) ? &target : nullptr, cartesian, covariance, out,
                   outCovariance);
}

bool TOutputCoordinates::Common(const TSpatialPoint& activePoint, const double cartesian[3],
                                double (&out)[3]) const {
    if (fCrs != nullptr) {
        // In a CRS run a common point needs only a position of its own; its frame does not matter.
        return activePoint.GetPosition() != nullptr && ToCrs(cartesian, nullptr, out, nullptr);
    }
    TTarget target;
    bool known = false;
    const bool converted = CommonTarget(activePoint, target, known);
    return known && Convert(converted ? &target : nullptr, cartesian, nullptr, out, nullptr);
}

bool TOutputCoordinates::Common(const TSpatialPoint& activePoint, const double cartesian[3],
                                const double (&covariance)[3][3], double (&out)[3],
                                double (&outCovariance)[3][3]) const {
    if (fCrs != nullptr) {
        return activePoint.GetPosition() != nullptr &&
               ToCrs(cartesian, covariance, out, outCovariance);
    }
    TTarget target;
    bool known = false;
    const bool converted = CommonTarget(activePoint, target, known);
    return known &&
           Convert(converted ? &target : nullptr, cartesian, covariance, out, outCovariance);
}

bool TOutputCoordinates::Convert(const TTarget* target, const double cartesian[3],
                                 const double (*covariance)[3], double (&out)[3],
                                 double (*outCovariance)[3]) {
    // Without a target the values are copied unchanged, the covariance only when one was given.
    if (target == nullptr) {
        for (int c = 0; c < 3; ++c) {
            out[c] = cartesian[c];
            for (int d = 0; d < 3 && covariance != nullptr; ++d) {
                outCovariance[c][d] = covariance[c][d];
            }
        }
        return true;
    }
    if (!ToFrame(target->frame, target->kind, target->fromZcs, cartesian, out)) {
        return false;
    }
    if (covariance == nullptr) {
        return true;
    }
    // The derivative g[c][k] = d out_c / d in_k is taken with a step of 1 unit each way. For a
    // conversion that doubles x: (2(x+1) - 2(x-1)) / 2 = 2.
    const double step = 1.0;
    double g[3][3];
    for (int k = 0; k < 3; ++k) {
        double ahead[3] = {cartesian[0], cartesian[1], cartesian[2]};
        double behind[3] = {cartesian[0], cartesian[1], cartesian[2]};
        ahead[k] += step;
        behind[k] -= step;
        double to[3];
        double from[3];
        if (!ToFrame(target->frame, target->kind, target->fromZcs, ahead, to) ||
            !ToFrame(target->frame, target->kind, target->fromZcs, behind, from)) {
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            g[c][k] = (to[c] - from[c]) / (2.0 * step);
        }
    }
    // Forms G Σ first, then (G Σ) Gᵀ, giving the covariance G Σ Gᵀ of the converted point. Each
    // covariance costs six extra conversions.
    double gs[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            gs[i][j] = g[i][0] * covariance[0][j] + g[i][1] * covariance[1][j] +
                       g[i][2] * covariance[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            outCovariance[i][j] = gs[i][0] * g[j][0] + gs[i][1] * g[j][1] + gs[i][2] * g[j][2];
        }
    }
    return true;
}

} // namespace kelvo
