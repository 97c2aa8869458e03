#ifndef KELVO_APP_ESTIMATION_TADJUSTMENTSTATISTICS_H
#define KELVO_APP_ESTIMATION_TADJUSTMENTSTATISTICS_H

#include <cstddef>
#include <vector>

namespace kelvo {

class TComputation;
class TEstimationModel;

// The quality figures of an estimated similarity X = m R x + T, with the new-system
// coordinates X observed with unit weights and the old ones x error-free, computed from the
// final state of the model alone: its omega, phi, kappa, m and T and the observations'
// positions and active flags (how the iteration got there plays no part).
//
// The unknowns are omega, phi, kappa, tx, ty, tz and, unless the scale is held at 1, m: u = 7
// or 6. With k accepted (active) observations there are 3k observations and the redundancy is
// f = 3k - u. The figures, all in metres and radians:
// - residual of every observation, accepted or rejected: e = H(x) - X, with H applied as the
//   result files apply it (THelmertTransformation), so that it is the listing's DX, DY, DZ;
// - sigma0 = sqrt(sum of |e|^2 over the accepted observations / f);
// - the cofactor matrix Q = N^-1 of the parameters as the listing prints them, in the order
//   omega, phi, kappa, tx, ty, tz, m. It is formed in the centroid-reduced form
//   X = m R (x - x_mean) + t', whose normal matrix splits into the rotation and scale block
//   and k I for t' (the reduced design columns add up to zero), and carried over to
//   T = t' - m R x_mean by the Jacobian of that relation. That is the Q of the design in the
//   absolute form at the solution, without that form's ill-conditioning for points far from
//   the origin. Standard deviations sigma0 sqrt(Q_jj), correlations Q_jl / sqrt(Q_jj Q_ll);
// - redundancy numbers of an accepted observation: the diagonal of I - A_i Q A_i^T, A_i its
//   three design rows; over all accepted observations they add up to f;
// - standardized residuals of an accepted observation: e_c / (sigma0 sqrt(r_c)), c = x, y, z;
// - leave-one-out residual of an accepted observation: H_-i(x) - X, H_-i the least-squares
//   similarity of the other accepted observations. Exact, not the linearised identity: the
//   closed-form solution (TClosedFormSimilarity) of the sums over the accepted observations less
//   this observation's share, O(1) per observation. It needs three other observations that do
//   not lie on one line.
// Figures that cannot be had are NaN: every Q-based figure when the normal matrix cannot be
// inverted, a standardized residual whose sigma0 or redundancy number is 0, a leave-one-out
// residual without its fit. Time and memory grow linearly with the observations; nothing is
// of size n x n.
//
// With a-priori precision (ComputeWeighted) the same figures come from the weighted solution
// (TComputation::FinalSolution, the Gauss-Helmert model linearised at the adjusted old
// positions): Q = G N^-1 G^T with N the weighted normal matrix in the turns about the new
// axes, the reduced translation and m, and G the derivatives of omega, phi, kappa, T, m by
// those; the variance factor s^2 is the estimated sigma0^2 = Omega / f, or 1 with the
// a-priori variance, and the standard deviations are s sqrt(Q_jj). The redundancy numbers
// are those of the weighted model for both systems; the standardized residuals
// e_c / (s sqrt(Q_e,cc)) with Q_e the weighted cofactor of the condition's residual; the
// leave-one-out residuals Q_w Q_e^-1 e, the residual of the point against the weighted
// solution of the others in the model linearised at the solution (the identity of the
// predicted residual; a refit per point would make the set quadratic in the points).
// sigma0 stays the root mean square of the residuals over f, in metres.
class TAdjustmentStatistics {
public:
    // The parameters' places in Q and in the correlation matrix (the scale only when free).
    enum TParameter { kOmega = 0, kPhi, kKappa, kTx, kTy, kTz, kScale };

    // The figures of one observation, in the order of the model's observation list.
    struct TObservationFigures {
        bool fAccepted = false;
        double fResidual[3] = {0.0, 0.0, 0.0};
        // Accepted observations only; NaN for the others.
        double fRedundancy[3];
        double fStandardized[3];
        double fLeaveOneOut[3];
        // The redundancy numbers of the old coordinates (0 for error-free ones): weighted
        // solutions only; NaN otherwise.
        double fRedundancyOld[3];
    };

    // Computes every figure from the model (see above); scaleFree tells whether m was
    // estimated. False, with nothing computed, when fewer than three observations are
    // accepted or the model's parameters or positions are not finite.
    bool Compute(const TEstimationModel& model, bool scaleFree);
    // The figures of the computation's weighted solution (see above); without a precision
    // the same as Compute. aprioriVariance: s^2 = 1. False as Compute, or when the weighted
    // normal equations cannot be inverted.
    bool ComputeWeighted(const TComputation& computation, bool scaleFree, bool aprioriVariance);

    // u: 6 or 7.
    int GetUnknownCount() const { return fUnknowns; }
    // 3k.
    int GetObservationCount() const { return 3 * static_cast<int>(fAccepted); }
    // f = 3k - u.
    int GetRedundancy() const { return GetObservationCount() - fUnknowns; }
    // sigma0 in metres: the root mean square of the accepted residuals' coordinates over f.
    double GetSigma0() const { return fSigma0; }
    // The factor of Q in the parameters' covariance: sigma0^2, or s^2 of the weighted model.
    double GetVarianceFactor() const { return fFactor; }
    // Q(i, j), i and j below GetUnknownCount() (TParameter order): radians, metres, bare.
    double GetCofactor(int i, int j) const { return fQ[i][j]; }
    // sqrt(factor Q(i, i)).
    double GetSigma(int i) const;
    // Q(i, j) / sqrt(Q(i, i) Q(j, j)).
    double GetCorrelation(int i, int j) const;
    const std::vector<TObservationFigures>& GetObservations() const { return fObservations; }

private:
    int fUnknowns = 0;
    std::size_t fAccepted = 0;
    double fSigma0 = 0.0;
    double fFactor = 0.0;
    double fQ[7][7] = {};
    std::vector<TObservationFigures> fObservations;
};

} // namespace kelvo

#endif
