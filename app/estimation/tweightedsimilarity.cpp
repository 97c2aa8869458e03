#include "estimation/tweightedsimilarity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "estimation/testimationmodel.h"
#include "frames/ta2dplus1mapprojection.h"
#include "frames/tageoidmodel.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"

namespace kelvo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using TMatrix3 = double[3][3];

// The inverse of a symmetric positive definite 3 x 3 matrix by its adjugate; false when its
// determinant is not above a tiny fraction of the product of its diagonal.
bool Invert(const TMatrix3& a, TMatrix3& inverse) {
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double determinant = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (!(std::fabs(determinant) > 1e-14 * std::fabs(a[0][0] * a[1][1] * a[2][2]))) {
        return false;
    }
    inverse[0][0] = c00 / determinant;
    inverse[1][0] = c01 / determinant;
    inverse[2][0] = c02 / determinant;
    inverse[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / determinant;
    inverse[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / determinant;
    inverse[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / determinant;
    inverse[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / determinant;
    inverse[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / determinant;
    inverse[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / determinant;
    return true;
}

void Apply(const TMatrix3& a, const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
    }
}

// Adds a point's share A^T W A to the normal matrix (u x u) and, when right is not null,
// A^T W e to the right-hand side: a its three design rows, w its weight (Q_w^-1).
void AddToNormalEquations(const double (*a)[7], const TMatrix3& w, const double e[3], int u,
                          TMatrix& normal, TColumnVector* right) {
    for (int k = 0; k < u; ++k) {
        double wa[3];
        for (int c = 0; c < 3; ++c) {
            wa[c] = w[c][0] * a[0][k] + w[c][1] * a[1][k] + w[c][2] * a[2][k];
        }
        for (int l = 0; l < u; ++l) {
            normal.ElementRef(k, l) += wa[0] * a[0][l] + wa[1] * a[1][l] + wa[2] * a[2][l];
        }
        if (right != nullptr) {
            right->ElementRef(k) += wa[0] * e[0] + wa[1] * e[1] + wa[2] * e[2];
        }
    }
}

// The solution of N x = b with N's rows and columns scaled to a unit diagonal first: the
// turns' columns carry m times the extent of the points, the translations' 1, so that N's
// condition would otherwise grow with the square of the extent. Undefined when N is not
// positive on its diagonal or cannot be solved.
TColumnVector SolveEquilibrated(const TMatrix& normal, const TColumnVector& b) {
    const int u = normal.GetRows();
    std::vector<double> scale(static_cast<std::size_t>(u));
    for (int k = 0; k < u; ++k) {
        const double diagonal = normal.GetElement(k, k);
        if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
            return TColumnVector();
        }
        scale[static_cast<std::size_t>(k)] = 1.0 / std::sqrt(diagonal);
    }
    TMatrix scaled(u, u);
    TColumnVector right(u);
    for (int k = 0; k < u; ++k) {
        for (int l = 0; l < u; ++l) {
            scaled.ElementRef(k, l) = scale[static_cast<std::size_t>(k)] * normal.GetElement(k, l) *
                                      scale[static_cast<std::size_t>(l)];
        }
        right.ElementRef(k) = scale[static_cast<std::size_t>(k)] * b.GetElement(k);
    }
    TColumnVector x = scaled.Solve(right);
    for (int k = 0; k < u && x.IsDefined(); ++k) {
        x.ElementRef(k) *= scale[static_cast<std::size_t>(k)];
    }
    return x;
}

// N^-1 in place, N equilibrated to a unit diagonal first (see SolveEquilibrated): the turns'
// columns of points far from the origin lie orders of magnitude from the translations'.
// False, N unchanged, when it is not positive on its diagonal or cannot be inverted.
bool InvertEquilibrated(TMatrix& normal) {
    const int u = normal.GetRows();
    std::vector<double> scale(static_cast<std::size_t>(u));
    for (int k = 0; k < u; ++k) {
        const double diagonal = normal.GetElement(k, k);
        if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
            return false;
        }
        scale[static_cast<std::size_t>(k)] = 1.0 / std::sqrt(diagonal);
    }
    TMatrix scaled(u, u);
    for (int k = 0; k < u; ++k) {
        for (int l = 0; l < u; ++l) {
            scaled.ElementRef(k, l) = scale[static_cast<std::size_t>(k)] * normal.GetElement(k, l) *
                                      scale[static_cast<std::size_t>(l)];
        }
    }
    if (!scaled.InvertInPlace()) {
        return false;
    }
    for (int k = 0; k < u; ++k) {
        for (int l = 0; l < u; ++l) {
            normal.ElementRef(k, l) = scale[static_cast<std::size_t>(k)] * scaled.GetElement(k, l) *
                                      scale[static_cast<std::size_t>(l)];
        }
    }
    return true;
}

// The diagonal of N^-1 (InvertEquilibrated); empty when N cannot be inverted.
std::vector<double> InverseDiagonal(const TMatrix& normal) {
    TMatrix inverse = normal;
    if (!InvertEquilibrated(inverse)) {
        return {};
    }
    std::vector<double> diagonal(static_cast<std::size_t>(inverse.GetRows()));
    for (int k = 0; k < inverse.GetRows(); ++k) {
        diagonal[static_cast<std::size_t>(k)] = inverse.GetElement(k, k);
    }
    return diagonal;
}

} // namespace

bool TPointCovariance::Propagate(const TSpatialPoint& point, const double sigma[3],
                                 TVReferenceFrame* cartesianFrame, double (&covariance)[3][3]) {
    const TSpatialPosition* position = point.GetPosition();
    if (position == nullptr) {
        return false;
    }
    // The coordinates as the file gave them, in the kind the frame stores (x, y, z; x, y, h).
    const TPositionVector& coordinates = position->GetVector();
    double jacobian[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    if (coordinates.GetCoordSysId() != 0) {
        if (!ConversionDerivatives(*position, cartesianFrame, jacobian)) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            covariance[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                covariance[i][j] += jacobian[i][k] * sigma[k] * sigma[k] * jacobian[j][k];
            }
        }
    }
    return true;
}

bool TPointCovariance::ConversionDerivatives(const TSpatialPosition& position,
                                             TVReferenceFrame* cartesianFrame,
                                             double (&jacobian)[3][3]) {
    const TPositionVector& coordinates = position.GetVector();
    const int kind = coordinates.GetCoordSysId();
    const double at[3] = {coordinates.GetComponent(0), coordinates.GetComponent(1),
                          coordinates.GetComponent(2)};
    // A frame whose heights come from a geoid with a valid area (the grid geoid) ends the
    // program for a position outside it: a moved position is asked about first.
    const auto* heights = dynamic_cast<const TXYHgProjection*>(position.GetFrame());
    const TAGeoidModel* geoid = heights != nullptr ? heights->GetGeoid() : nullptr;
    // The Cartesian position of the file's coordinates c; false where the position leaves the
    // geoid's area or does not convert.
    const auto cartesianAt = [&](const double c[3], double(&out)[3]) {
        TSpatialPoint moved;
        moved.SetPosition(
            std::make_unique<TSpatialPosition>(position.GetFrame(), c[0], c[1], c[2], kind));
        if (geoid != nullptr && !geoid->Covers(*moved.GetPosition())) {
            return false;
        }
        TPositionVector cartesian(0);
        if (!TEstimationModel::CartesianPosition(moved, cartesianFrame, cartesian)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            out[i] = cartesian.GetComponent(i);
        }
        return true;
    };
    double centre[3];
    if (!cartesianAt(at, centre)) {
        return false;
    }
    // The file's x, y, h moved by 1 m each way, at the point itself: the frame's formulas are
    // smooth over a metre, and the central difference leaves an error of the order of
    // (1 m / earth radius)^2 of the derivative. Where one side leaves the valid area (a point
    // within a metre of the grid geoid's edge, which lies at least a grid line inside the
    // grid) or does not convert, the one-sided difference of the same order towards the
    // other side, (-3 f(0) + 4 f(h) - f(2h)) / 2h, is taken.
    const double step = 1.0;
    for (int k = 0; k < 3; ++k) {
        const auto movedBy = [&](double offset, double(&out)[3]) {
            double c[3] = {at[0], at[1], at[2]};
            c[k] += offset;
            return cartesianAt(c, out);
        };
        double ahead[3] = {};
        double behind[3] = {};
        double far[3] = {};
        const bool forward = movedBy(step, ahead);
        const bool backward = movedBy(-step, behind);
        if (forward && backward) {
            for (int i = 0; i < 3; ++i) {
                jacobian[i][k] = (ahead[i] - behind[i]) / (2.0 * step);
            }
        } else if (forward && movedBy(2.0 * step, far)) {
            for (int i = 0; i < 3; ++i) {
                jacobian[i][k] = (-3.0 * centre[i] + 4.0 * ahead[i] - far[i]) / (2.0 * step);
            }
        } else if (backward && movedBy(-2.0 * step, far)) {
            for (int i = 0; i < 3; ++i) {
                jacobian[i][k] = (3.0 * centre[i] - 4.0 * behind[i] + far[i]) / (2.0 * step);
            }
        } else {
            return false;
        }
    }
    return true;
}

TWeightedSimilarity::TWeightedSimilarity(const double (&rotation)[3][3], double scale,
                                         const double (&t)[3], bool scaleFree)
    : fScale(scale), fStartScale(scale), fScaleFree(scaleFree) {
    for (int i = 0; i < 3; ++i) {
        fT[i] = t[i];
        for (int j = 0; j < 3; ++j) {
            fR[i][j] = rotation[i][j];
        }
    }
}

void TWeightedSimilarity::GetRotation(double (&r)[3][3]) const {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = fR[i][j];
        }
    }
}

void TWeightedSimilarity::DesignRows(const double x[3], double rows[3][7]) const {
    double rx[3];
    Apply(fR, x, rx);
    // G1 v = (0, v3, -v2), G2 v = (-v3, 0, v1), G3 v = (v2, -v1, 0): the derivatives of R1, R2,
    // R3 at 0 applied to v = R x, times m.
    const double turned[3][3] = {{0.0, rx[2], -rx[1]}, {-rx[2], 0.0, rx[0]}, {rx[1], -rx[0], 0.0}};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) {
            rows[c][k] = fScale * turned[k][c];
            rows[c][3 + k] = c == k ? 1.0 : 0.0;
        }
        rows[c][6] = rx[c];
    }
}

void TWeightedSimilarity::ConditionCofactor(const TPointCovariance& covariance,
                                            double (&q)[3][3]) const {
    // m^2 R Sigma_x R^T + Sigma_X.
    double rs[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            rs[i][j] = fR[i][0] * covariance.fOld[0][j] + fR[i][1] * covariance.fOld[1][j] +
                       fR[i][2] * covariance.fOld[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            q[i][j] = fScale * fScale *
                          (rs[i][0] * fR[j][0] + rs[i][1] * fR[j][1] + rs[i][2] * fR[j][2]) +
                      covariance.fNew[i][j];
        }
    }
}

TWeightedSimilarity::TStatus TWeightedSimilarity::Solve(const std::vector<TPoint>& points,
                                                        double threshold, double resolution,
                                                        int maxIterations) {
    fIterations = 0;
    TState best;
    const TStatus status = IterateGaussHelmert(points, threshold, resolution, maxIterations, best);
    if (status == TStatus::kConverged || status == TStatus::kSingular) {
        return status;
    }
    // The iteration did not settle, a step raised v^T P v or ran the scale away: on, from the
    // lowest v^T P v it met, by Newton's method on v^T P v itself.
    Restore(best);
    return Minimise(points, threshold, resolution, kNewtonIterations);
}

TWeightedSimilarity::TStatus
TWeightedSimilarity::IterateGaussHelmert(const std::vector<TPoint>& points, double threshold,
                                         double resolution, int maxIterations, TState& best) {
    const int u = GetUnknownCount();
    const std::size_t n = points.size();
    fOldResiduals.assign(3 * n, 0.0);
    fNewResiduals.assign(3 * n, 0.0);
    std::vector<double> weights(9 * n);
    std::vector<double> misclosures(3 * n);
    std::vector<double> rows(21 * n);
    best = Current(std::numeric_limits<double>::infinity());
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        ++fIterations;
        TMatrix normal(u, u);
        TColumnVector right(u);
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint& point = points[i];
            double adjusted[3];
            for (int c = 0; c < 3; ++c) {
                adjusted[c] = point.fOld[c] + fOldResiduals[3 * i + c];
            }
            double(*a)[7] = reinterpret_cast<double(*)[7]>(&rows[21 * i]);
            DesignRows(adjusted, a);
            double q[3][3];
            ConditionCofactor(point.fCovariance, q);
            double w[3][3];
            if (!Invert(q, w)) {
                return TStatus::kSingular;
            }
            double rx[3];
            Apply(fR, point.fOld, rx);
            double* const e = &misclosures[3 * i];
            for (int c = 0; c < 3; ++c) {
                e[c] = fT[c] + fScale * rx[c] - point.fNew[c];
                for (int d = 0; d < 3; ++d) {
                    weights[9 * i + 3 * c + d] = w[c][d];
                }
            }
            AddToNormalEquations(a, w, e, u, normal, &right);
        }
        // v^T P v at the current values: a step that raised it beyond its rounding leaves the
        // iteration to Minimise, from the values before that step.
        double omega = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double* const e = &misclosures[3 * i];
            double we[3];
            Apply(*reinterpret_cast<const TMatrix3*>(&weights[9 * i]), e, we);
            omega += e[0] * we[0] + e[1] * we[1] + e[2] * we[2];
        }
        if (!std::isfinite(omega)) {
            return TStatus::kSingular;
        }
        if (omega > best.fOmega * (1.0 + kRaisedObjective)) {
            return TStatus::kNotConverged;
        }
        if (omega < best.fOmega) {
            best = Current(omega);
        }
        TColumnVector dp = SolveEquilibrated(normal, right);
        if (!dp.IsDefined()) {
            return TStatus::kSingular;
        }
        double steps[7] = {};
        for (int k = 0; k < u; ++k) {
            dp.ElementRef(k) = -dp.GetElement(k);
            steps[k] = dp.GetElement(k);
        }
        // N is the cofactor's inverse: the standard deviations are those of N^-1.
        bool converged = Settled(steps, InverseDiagonal(normal), 1.0, omega,
                                 static_cast<double>(3 * n) - u, threshold, resolution);
        // Correlates and residuals with the increments.
        for (std::size_t i = 0; i < n; ++i) {
            const double(*a)[7] = reinterpret_cast<const double(*)[7]>(&rows[21 * i]);
            double adw[3];
            for (int c = 0; c < 3; ++c) {
                adw[c] = misclosures[3 * i + c];
                for (int k = 0; k < u; ++k) {
                    adw[c] += a[c][k] * dp.GetElement(k);
                }
            }
            double k3[3];
            for (int c = 0; c < 3; ++c) {
                k3[c] = -(weights[9 * i + 3 * c] * adw[0] + weights[9 * i + 3 * c + 1] * adw[1] +
                          weights[9 * i + 3 * c + 2] * adw[2]);
            }
            const TPointCovariance& covariance = points[i].fCovariance;
            // vx = Sigma_x m R^T k, vX = -Sigma_X k.
            double rtk[3];
            for (int c = 0; c < 3; ++c) {
                rtk[c] = fScale * (fR[0][c] * k3[0] + fR[1][c] * k3[1] + fR[2][c] * k3[2]);
            }
            for (int c = 0; c < 3; ++c) {
                const double vx = covariance.fOld[c][0] * rtk[0] + covariance.fOld[c][1] * rtk[1] +
                                  covariance.fOld[c][2] * rtk[2];
                const double vX = -(covariance.fNew[c][0] * k3[0] + covariance.fNew[c][1] * k3[1] +
                                    covariance.fNew[c][2] * k3[2]);
                converged = converged && std::fabs(vx - fOldResiduals[3 * i + c]) <= threshold &&
                            std::fabs(vX - fNewResiduals[3 * i + c]) <= threshold;
                fOldResiduals[3 * i + c] = vx;
                fNewResiduals[3 * i + c] = vX;
            }
        }
        // R <- R3(d3) R2(d2) R1(d1) R, an exact rotation.
        const TRotationMatrix turn(0, dp.GetElement(0), dp.GetElement(1), dp.GetElement(2));
        double turned[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                turned[i][j] = turn.GetElement(i, 0) * fR[0][j] + turn.GetElement(i, 1) * fR[1][j] +
                               turn.GetElement(i, 2) * fR[2][j];
            }
        }
        std::copy(&turned[0][0], &turned[0][0] + 9, &fR[0][0]);
        for (int c = 0; c < 3; ++c) {
            fT[c] += dp.GetElement(3 + c);
        }
        if (fScaleFree) {
            fScale += dp.GetElement(6);
            if (RanAway(fScale)) {
                return TStatus::kIllPosed;
            }
        }
        if (converged) {
            return TStatus::kConverged;
        }
    }
    return TStatus::kNotConverged;
}

bool TWeightedSimilarity::Settled(const double* steps, const std::vector<double>& cofactor,
                                  double cofactorFactor, double omega, double redundancy,
                                  double threshold, double resolution) const {
    const int u = GetUnknownCount();
    // The variance factor: the estimated one, or the a-priori one where that is larger (of
    // nearly exact data the estimated standard deviations are next to nothing).
    const double factor = redundancy > 0.0 ? std::max(1.0, omega / redundancy) : 1.0;
    const double epsilon = std::numeric_limits<double>::epsilon();
    for (int k = 0; k < u; ++k) {
        const bool translation = k >= 3 && k < 6;
        const double step = std::fabs(steps[k]);
        if (step > (translation ? std::max(threshold, resolution) : threshold)) {
            return false;
        }
        // Far below the standard deviation, or below what the doubles resolve.
        const double floor = translation ? resolution
                             : k == 6    ? 16.0 * epsilon * fScale
                                         : 16.0 * epsilon;
        const double variance =
            cofactor.empty() ? 0.0
                             : factor * cofactorFactor * cofactor[static_cast<std::size_t>(k)];
        const double sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
        if (step > std::max(kInsignificant * sigma, floor)) {
            return false;
        }
    }
    return true;
}

bool TWeightedSimilarity::RanAway(double scale) const {
    return fScaleFree &&
           !(scale < kScaleRunaway * fStartScale && scale * kScaleRunaway > fStartScale);
}

TWeightedSimilarity::TState TWeightedSimilarity::Current(double omega) const {
    TState state;
    std::copy(&fR[0][0], &fR[0][0] + 9, &state.fR[0][0]);
    std::copy(fT, fT + 3, state.fT);
    state.fScale = fScale;
    state.fOmega = omega;
    return state;
}

void TWeightedSimilarity::Restore(const TState& state) {
    std::copy(&state.fR[0][0], &state.fR[0][0] + 9, &fR[0][0]);
    std::copy(state.fT, state.fT + 3, fT);
    fScale = state.fScale;
}

TWeightedSimilarity::TState TWeightedSimilarity::Moved(const TState& from, const double* step,
                                                       int u) const {
    TState moved = from;
    // R <- R3(d3) R2(d2) R1(d1) R, an exact rotation.
    const TRotationMatrix turn(0, step[0], step[1], step[2]);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            moved.fR[i][j] = turn.GetElement(i, 0) * from.fR[0][j] +
                             turn.GetElement(i, 1) * from.fR[1][j] +
                             turn.GetElement(i, 2) * from.fR[2][j];
        }
    }
    for (int c = 0; c < 3; ++c) {
        moved.fT[c] = from.fT[c] + step[3 + c];
    }
    if (u == 7) {
        moved.fScale = from.fScale + step[6];
    }
    return moved;
}

double TWeightedSimilarity::Objective(const std::vector<TPoint>& points, const TState& state,
                                      double* gradient) const {
    const int u = GetUnknownCount();
    if (gradient != nullptr) {
        std::fill(gradient, gradient + u, 0.0);
    }
    TWeightedSimilarity at(state.fR, state.fScale, state.fT, fScaleFree);
    double omega = 0.0;
    for (const TPoint& point : points) {
        double q[3][3];
        at.ConditionCofactor(point.fCovariance, q);
        double w[3][3];
        if (!Invert(q, w)) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        double rx[3];
        Apply(state.fR, point.fOld, rx);
        double e[3];
        for (int c = 0; c < 3; ++c) {
            e[c] = state.fT[c] + state.fScale * rx[c] - point.fNew[c];
        }
        double we[3];
        Apply(w, e, we);
        omega += e[0] * we[0] + e[1] * we[1] + e[2] * we[2];
        if (gradient == nullptr) {
            continue;
        }
        // d(e^T Q_w^-1 e)/dp = 2 (Q_w^-1 e)^T de/dp - (Q_w^-1 e)^T dQ_w/dp (Q_w^-1 e), which
        // comes to 2 (Q_w^-1 e)^T A(x~) with the design at the adjusted old position
        // x~ = x - m Sigma_x R^T Q_w^-1 e: the right-hand side of the Gauss-Helmert step.
        double adjusted[3];
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int d = 0; d < 3; ++d) {
                const double rtwe =
                    state.fR[0][d] * we[0] + state.fR[1][d] * we[1] + state.fR[2][d] * we[2];
                sum += point.fCovariance.fOld[c][d] * rtwe;
            }
            adjusted[c] = point.fOld[c] - state.fScale * sum;
        }
        double a[3][7];
        at.DesignRows(adjusted, a);
        for (int k = 0; k < u; ++k) {
            gradient[k] += 2.0 * (we[0] * a[0][k] + we[1] * a[1][k] + we[2] * a[2][k]);
        }
    }
    return omega;
}

TWeightedSimilarity::TStatus TWeightedSimilarity::Minimise(const std::vector<TPoint>& points,
                                                           double threshold, double resolution,
                                                           int maxIterations) {
    const int u = GetUnknownCount();
    const long redundancy = 3 * static_cast<long>(points.size()) - u;
    // Steps of the central differences of the gradient: turns and the scale relative, the
    // translation (in which v^T P v is quadratic, so any step is exact) 1 mm.
    const double steps[7] = {1e-6, 1e-6, 1e-6, 1e-3, 1e-3, 1e-3, 1e-6 * std::fabs(fScale)};
    TState state = Current(0.0);
    double gradient[7];
    state.fOmega = Objective(points, state, gradient);
    if (!std::isfinite(state.fOmega)) {
        return TStatus::kSingular;
    }
    double damping = 0.0;
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        ++fIterations;
        // The Hessian of v^T P v by central differences of its gradient, made symmetric.
        TMatrix hessian(u, u);
        for (int k = 0; k < u; ++k) {
            double ends[2][7];
            for (int side = 0; side < 2; ++side) {
                double step[7] = {};
                step[k] = side == 0 ? steps[k] : -steps[k];
                if (!std::isfinite(Objective(points, Moved(state, step, u), ends[side]))) {
                    return TStatus::kSingular;
                }
            }
            for (int l = 0; l < u; ++l) {
                hessian.ElementRef(l, k) = (ends[0][l] - ends[1][l]) / (2.0 * steps[k]);
            }
        }
        for (int k = 0; k < u; ++k) {
            for (int l = 0; l < k; ++l) {
                const double mean = 0.5 * (hessian.GetElement(k, l) + hessian.GetElement(l, k));
                hessian.ElementRef(k, l) = mean;
                hessian.ElementRef(l, k) = mean;
            }
        }
        // The Hessian is twice the normal matrix of the quadratic model.
        const std::vector<double> cofactor = InverseDiagonal(hessian);
        // Newton's step: when it changes nothing that matters (Settled) the minimum is here.
        // Otherwise it is damped (Levenberg-Marquardt, on the diagonal) until it lowers
        // v^T P v: far from the minimum, or where the Hessian is not positive, that turns it
        // towards the gradient's descent.
        TColumnVector right(u);
        for (int k = 0; k < u; ++k) {
            right.ElementRef(k) = -gradient[k];
        }
        const TColumnVector newton = SolveEquilibrated(hessian, right);
        if (newton.IsDefined()) {
            double step[7] = {};
            double slope = 0.0;
            for (int k = 0; k < u; ++k) {
                step[k] = newton.GetElement(k);
                slope += step[k] * gradient[k];
            }
            if (slope <= 0.0 && Settled(step, cofactor, 2.0, state.fOmega,
                                        static_cast<double>(redundancy), threshold, resolution)) {
                TState trial = Moved(state, step, u);
                trial.fOmega = Objective(points, trial, nullptr);
                if (std::isfinite(trial.fOmega) && trial.fOmega <= state.fOmega) {
                    state = trial;
                }
                Restore(state);
                return TStatus::kConverged;
            }
        }
        bool moved = false;
        for (int attempt = 0; attempt < kDampingAttempts && !moved; ++attempt) {
            TMatrix damped = hessian;
            for (int k = 0; k < u; ++k) {
                damped.ElementRef(k, k) += damping * std::fabs(hessian.GetElement(k, k));
            }
            const TColumnVector dp = damping == 0.0 ? newton : SolveEquilibrated(damped, right);
            double step[7] = {};
            double slope = 0.0;
            for (int k = 0; k < u && dp.IsDefined(); ++k) {
                step[k] = dp.GetElement(k);
                slope += step[k] * gradient[k];
            }
            TState trial = Moved(state, step, u);
            double trialGradient[7];
            trial.fOmega = dp.IsDefined() && slope < 0.0 ? Objective(points, trial, trialGradient)
                                                         : std::numeric_limits<double>::quiet_NaN();
            if (std::isfinite(trial.fOmega) && trial.fScale > 0.0 && trial.fOmega < state.fOmega) {
                if (RanAway(trial.fScale)) {
                    Restore(state);
                    return TStatus::kIllPosed;
                }
                state = trial;
                std::copy(trialGradient, trialGradient + u, gradient);
                damping = damping * 0.1 < kFirstDamping ? 0.0 : damping * 0.1;
                moved = true;
            } else {
                damping = std::max(10.0 * damping, kFirstDamping);
            }
        }
        if (!moved) {
            // No step lowers v^T P v, yet Newton's step is not negligible: stuck.
            break;
        }
    }
    Restore(state);
    return TStatus::kNotConverged;
}

bool TWeightedSimilarity::Figures(const std::vector<TPoint>& points,
                                  std::vector<TFigures>& figures) {
    const int u = GetUnknownCount();
    const std::size_t n = points.size();
    figures.assign(n, TFigures());
    std::vector<double> rows(21 * n);
    std::vector<double> weights(9 * n);
    TMatrix normal(u, u);
    fOmega = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint& point = points[i];
        TFigures& f = figures[i];
        ConditionCofactor(point.fCovariance, f.fConditionCofactor);
        double w[3][3];
        if (!Invert(f.fConditionCofactor, w)) {
            return false;
        }
        std::copy(&w[0][0], &w[0][0] + 9, &weights[9 * i]);
        double rx[3];
        Apply(fR, point.fOld, rx);
        for (int c = 0; c < 3; ++c) {
            f.fResidual[c] = fT[c] + fScale * rx[c] - point.fNew[c];
        }
        double we[3];
        Apply(w, f.fResidual, we);
        fOmega += f.fResidual[0] * we[0] + f.fResidual[1] * we[1] + f.fResidual[2] * we[2];
        // The model is linearised at the adjusted old position x~ = x + vx of the solution,
        // vx = Sigma_x (m R)^T k with the correlates k = -Q_w^-1 e: the conditions are linear
        // in the observations, so at given parameters the adjusted observations follow from
        // the misclosure alone, whatever iteration led there.
        double mrtk[3];
        for (int c = 0; c < 3; ++c) {
            mrtk[c] = -fScale * (fR[0][c] * we[0] + fR[1][c] * we[1] + fR[2][c] * we[2]);
        }
        double x[3];
        for (int c = 0; c < 3; ++c) {
            x[c] = point.fOld[c] + point.fCovariance.fOld[c][0] * mrtk[0] +
                   point.fCovariance.fOld[c][1] * mrtk[1] + point.fCovariance.fOld[c][2] * mrtk[2];
        }
        double(*a)[7] = reinterpret_cast<double(*)[7]>(&rows[21 * i]);
        DesignRows(x, a);
        AddToNormalEquations(a, w, f.fResidual, u, normal, nullptr);
    }
    if (!InvertEquilibrated(normal)) {
        return false;
    }
    for (int k = 0; k < 7; ++k) {
        for (int l = 0; l < 7; ++l) {
            fNInverse[k][l] = k < u && l < u ? normal.GetElement(k, l) : kNaN;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        TFigures& f = figures[i];
        const double(*a)[7] = reinterpret_cast<const double(*)[7]>(&rows[21 * i]);
        double w[3][3];
        std::copy(&weights[9 * i], &weights[9 * i] + 9, &w[0][0]);
        // H = A N^-1 A^T; Q_e = Q_w - H; M = W - W H W.
        double h[3][3];
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 3; ++d) {
                double sum = 0.0;
                for (int k = 0; k < u; ++k) {
                    for (int l = 0; l < u; ++l) {
                        sum += a[c][k] * fNInverse[k][l] * a[d][l];
                    }
                }
                h[c][d] = sum;
                f.fCofactor[c][d] = f.fConditionCofactor[c][d] - sum;
            }
        }
        double wh[3][3];
        double m[3][3];
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 3; ++d) {
                wh[c][d] = w[c][0] * h[0][d] + w[c][1] * h[1][d] + w[c][2] * h[2][d];
            }
        }
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 3; ++d) {
                m[c][d] = w[c][d] - (wh[c][0] * w[0][d] + wh[c][1] * w[1][d] + wh[c][2] * w[2][d]);
            }
        }
        double qInverse[3][3];
        if (Invert(f.fCofactor, qInverse)) {
            Apply(qInverse, f.fResidual, f.fTestVector);
            f.fTest = f.fResidual[0] * f.fTestVector[0] + f.fResidual[1] * f.fTestVector[1] +
                      f.fResidual[2] * f.fTestVector[2];
        } else {
            f.fTest = kNaN;
            f.fTestVector[0] = f.fTestVector[1] = f.fTestVector[2] = kNaN;
        }
        // k = -W e at the solution; vX = -Sigma_X k, vx = Sigma_x m R^T k.
        double k3[3];
        Apply(w, f.fResidual, k3);
        const TPointCovariance& covariance = points[i].fCovariance;
        // (M Sigma_X)_cc and ((m R)^T M (m R) Sigma_x)_cc.
        double mr[3][3];
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 3; ++d) {
                mr[c][d] = fScale * (m[c][0] * fR[0][d] + m[c][1] * fR[1][d] + m[c][2] * fR[2][d]);
            }
        }
        for (int c = 0; c < 3; ++c) {
            f.fResidualNew[c] = covariance.fNew[c][0] * k3[0] + covariance.fNew[c][1] * k3[1] +
                                covariance.fNew[c][2] * k3[2];
            f.fResidualOld[c] =
                -fScale *
                (covariance.fOld[c][0] * (fR[0][0] * k3[0] + fR[1][0] * k3[1] + fR[2][0] * k3[2]) +
                 covariance.fOld[c][1] * (fR[0][1] * k3[0] + fR[1][1] * k3[1] + fR[2][1] * k3[2]) +
                 covariance.fOld[c][2] * (fR[0][2] * k3[0] + fR[1][2] * k3[1] + fR[2][2] * k3[2]));
            f.fRedundancyNew[c] = m[c][0] * covariance.fNew[0][c] +
                                  m[c][1] * covariance.fNew[1][c] + m[c][2] * covariance.fNew[2][c];
            double r = 0.0;
            for (int d = 0; d < 3; ++d) {
                // ((m R)^T M (m R))_cd = sum_e (m R)_ec (M m R)_ed.
                double rtmr = 0.0;
                for (int e = 0; e < 3; ++e) {
                    rtmr += fScale * fR[e][c] * mr[e][d];
                }
                r += rtmr * covariance.fOld[d][c];
            }
            f.fRedundancyOld[c] = r;
        }
    }
    return true;
}

} // namespace kelvo
