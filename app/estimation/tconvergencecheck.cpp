/*
 * Handles one iteration's result. Check first applies the translation, orientation and scale
 * increments to the model and sets the converged flag. It then derives standard deviations from Q
 * and the variance factor, stores each active observation's residual, and finally writes the
 * unit-weight deviation to the model. The last step relies on fDeviationsComputed, which only
 * ComputeStandardDeviations sets, so the order inside Check matters. Increments are applied
 * whether or not they pass, so the model always holds the newest estimate.
 */
#include "estimation/tconvergencecheck.h"

#include <cmath>

#include "estimation/testimationmodel.h"
#include "estimation/tleastsquaresresult.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

TConvergenceCheck::TConvergenceCheck(TEstimationModel& model) : fModel(model) {}

double TConvergenceCheck::ThresholdForPrecision(int precision) {
    // Written out rather than computed with pow, so that each threshold is the nearest double
    // to its decimal value.
    switch (precision) {
    case 0:
        return 0.1;
    case 1:
        return 0.01;
    case 2:
        return 0.001;
    case 3:
        return 0.0001;
    case 4:
        return 1e-5;
    case 6:
        return 1e-7;
    case 7:
        return 1e-8;
    default:
        return 1e-6;
    }
}

bool TConvergenceCheck::Passes(double increment) const {
    // The comparison is false for a NaN, so a NaN increment never counts as converged.
    return std::fabs(increment) <= fThreshold;
}

bool TConvergenceCheck::Check(const TLeastSquaresResult& result) {
    ApplyIncrements(result);
    ComputeStandardDeviations(result);
    StorePointResiduals(result);
    StoreUnitWeightDeviation();
    return fConverged != 0;
}

bool TConvergenceCheck::ApplyIncrements(const TLeastSquaresResult& result) {
    // Every test runs, so that every increment is applied even after one has failed.
    const bool translation = TestTranslation(result);
    const bool orientation = TestOrientation(result);
    const bool scale = TestScale(result);
    fConverged = translation && orientation && scale ? 1 : 0;
    return fConverged != 0;
}

void TConvergenceCheck::ComputeStandardDeviations(const TLeastSquaresResult& result) {
    // A zero flag means Q and the variance factor are not filled. The deviations then stay as they
    // were, and the model's unit-weight deviation is left alone later.
    if (result.GetFlag() == 0) {
        return;
    }
    fUnitWeightDeviation = std::sqrt(result.GetVarianceFactor());
    fDeviationsComputed = true;
    TranslationDeviations(result);
    OrientationDeviations(result);
    ScaleDeviation(result);
}

bool TConvergenceCheck::TestTranslation(const TLeastSquaresResult& result) {
    TTranslationParameters& translation = fModel.GetTranslation();
    TFreeVector increment = translation.GetIncrement();
    bool passed = true;
    for (int c = 0; c < 3; ++c) {
        if (translation.IsFree(c) == 0) {
            continue;
        }
        const double dx = result.GetDx().GetElement(translation.GetIndex(c));
        // Example: with threshold 1e-8 and resolution 1e-6, dx = 5e-7 passes only through the
        // resolution.
        passed = (Passes(dx) || std::fabs(dx) <= fResolution) && passed;
        increment.SetComponent(c, dx);
    }
    // Only the increment is written back; the current translation stays at its centroid-reduced
    // value.
    translation.SetIncrement(increment);
    return passed;
}

bool TConvergenceCheck::TestOrientation(const TLeastSquaresResult& result) {
    TOrientationParameters& orientation = fModel.GetOrientation();
    TAngleTriple current = orientation.GetCurrent();
    TAngleTriple increment = orientation.GetIncrement();
    const bool turns = fModel.GetOrientationIncrements() ==
                       TEstimationModel::TOrientationIncrements::kAboutCurrentRotation;
    double turn[3] = {0.0, 0.0, 0.0};
    bool passed = true;
    for (int c = 0; c < 3; ++c) {
        if (orientation.IsFree(c) == 0) {
            continue;
        }
        const double dx = result.GetDx().GetElement(orientation.GetIndex(c));
        // Angle increments are tested in radians against the same threshold; the resolution does
        // not apply to them.
        passed = Passes(dx) && passed;
        TOrientationParameters::Component(increment, c).SetRadians(dx);
        if (turns) {
            turn[c] = dx;
        } else {
            // Added in radians (TAngle's own sum goes through gon and adds a rounding step).
            TAngle& angle = TOrientationParameters::Component(current, c);
            angle.SetRadians(angle.GetRadians() + dx);
        }
    }
    orientation.SetIncrement(increment);
    if (!turns) {
        orientation.SetCurrent(current);
        return passed;
    }
    // R <- R3(d3) R2(d2) R1(d1) R, both exact rotations, so that R stays orthonormal.
    const TRotationMatrix step(0, turn[0], turn[1], turn[2]);
    double r[3][3];
    orientation.GetCurrentRotation(r);
    double turned[3][3];
    // Computes turned = step * r, so the new small rotation is applied on top of the current one.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            turned[i][j] = step.GetElement(i, 0) * r[0][j] + step.GetElement(i, 1) * r[1][j] +
                           step.GetElement(i, 2) * r[2][j];
        }
    }
    orientation.SetCurrentRotation(turned);
    return passed;
}

bool TConvergenceCheck::TestScale(const TLeastSquaresResult& result) {
    TScaleParameter& scale = fModel.GetScale();
    if (scale.IsFree(0) == 0) {
        return true;
    }
    const double dx = result.GetDx().GetElement(scale.GetIndex(0));
    // The increment is applied before it is tested, so a failing scale still moves m.
    scale.SetIncrement(TScalar(dx));
    scale.SetCurrent(TScalar(scale.GetCurrent().GetValue() + dx));
    return Passes(dx);
}

void TConvergenceCheck::TranslationDeviations(const TLeastSquaresResult& result) {
    TTranslationParameters& translation = fModel.GetTranslation();
    TFreeVector deviation = translation.GetStandardDeviation();
    for (int c = 0; c < 3; ++c) {
        if (translation.IsFree(c) != 0) {
            const int k = translation.GetIndex(c);
            // fabs keeps a diagonal element that rounding has made slightly negative from
            // producing a NaN. Example: s0 = 0.002 m and Q(k, k) = 0.25 give 0.001 m.
            deviation.SetComponent(c, fUnitWeightDeviation *
                                          std::sqrt(std::fabs(result.GetQ().GetElement(k, k))));
        }
    }
    translation.SetStandardDeviation(deviation);
}

void TConvergenceCheck::OrientationDeviations(const TLeastSquaresResult& result) {
    TOrientationParameters& orientation = fModel.GetOrientation();
    TAngleTriple deviation = orientation.GetStandardDeviation();
    for (int c = 0; c < 3; ++c) {
        if (orientation.IsFree(c) != 0) {
            const int k = orientation.GetIndex(c);
            // The value is in radians because Q of an angle parameter is in squared radians.
            TOrientationParameters::Component(deviation, c)
                .SetRadians(fUnitWeightDeviation *
                            std::sqrt(std::fabs(result.GetQ().GetElement(k, k))));
        }
    }
    orientation.SetStandardDeviation(deviation);
}

void TConvergenceCheck::ScaleDeviation(const TLeastSquaresResult& result) {
    TScaleParameter& scale = fModel.GetScale();
    if (scale.IsFree(0) != 0) {
        const int k = scale.GetIndex(0);
        scale.SetStandardDeviation(
            TScalar(fUnitWeightDeviation * std::sqrt(std::fabs(result.GetQ().GetElement(k, k)))));
    }
}

void TConvergenceCheck::StorePointResiduals(const TLeastSquaresResult& result) {
    const TColumnVector& v = result.GetV();
    for (TPointPairObservation& observation : fModel.GetObservations()) {
        // Rejected observations have no rows in v, so they are skipped and keep the residual from
        // the cycle that rejected them.
        if (observation.IsActive() == 0) {
            continue;
        }
        // Each active observation owns three consecutive rows starting at its row index, one per
        // coordinate.
        const int r = observation.GetRowIndex();
        observation.SetResidual(
            TFreeVector(v.GetElement(r), v.GetElement(r + 1), v.GetElement(r + 2), 0));
    }
}

void TConvergenceCheck::StoreUnitWeightDeviation() {
    // Without this guard a result with no Q would overwrite the model's deviation with the default
    // 1.0.
    if (fDeviationsComputed) {
        fModel.SetUnitWeightDeviation(TDouble(fUnitWeightDeviation));
    }
}

} // namespace kelvo
