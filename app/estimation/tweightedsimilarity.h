#ifndef KELVO_APP_ESTIMATION_TWEIGHTEDSIMILARITY_H
#define KELVO_APP_ESTIMATION_TWEIGHTEDSIMILARITY_H

#include <vector>

namespace kelvo {

class TSpatialPoint;
class TSpatialPosition;
class TVReferenceFrame;

// The covariances of one common point's coordinates in the 3D Cartesian frame of the
// estimation, metres squared: of the new position X and of the old position x (zero when the
// old coordinates are taken as error-free).
struct TPointCovariance {
    double fNew[3][3] = {};
    double fOld[3][3] = {};

    // J diag(sigma^2) J^T with J the derivatives of the point's Cartesian coordinates by the
    // coordinates of its file (x, y, z: the identity; x, y, h of a projection frame:
    // ConversionDerivatives). sigma in metres. False when the point's position cannot be
    // carried into that frame.
    static bool Propagate(const TSpatialPoint& point, const double sigma[3],
                          TVReferenceFrame* cartesianFrame, double (&covariance)[3][3]);
    // The derivatives (jacobian[i][k]: Cartesian coordinate i by file coordinate k) of the
    // conversion of a position's stored coordinates into cartesianFrame, the frame the
    // estimation works in, taken at the position itself: differences over 1 m, central, or
    // one-sided where a side would leave the valid area of the frame's geoid or does not
    // convert. So a position that converts always has its derivatives. False when the
    // position itself cannot be converted.
    static bool ConversionDerivatives(const TSpatialPosition& position,
                                      TVReferenceFrame* cartesianFrame, double (&jacobian)[3][3]);
};

// The similarity X~ = m R x~ + t between reduced new positions X and old positions x whose
// coordinates have the covariances Sigma_X and Sigma_x, estimated in the Gauss-Helmert model:
// the conditions f_i = t + m R x~_i - X~_i = 0 with the adjusted positions X~_i = X_i + vX_i,
// x~_i = x_i + vx_i, minimising the sum of vX^T Sigma_X^-1 vX + vx^T Sigma_x^-1 vx. With every
// Sigma_x zero it is the weighted Gauss-Markov model of X alone (weights Sigma_X^-1).
//
// The iteration with updated observations (Pope; Neitzel, "Generalization of total least-
// squares on example of unweighted and weighted 2D similarity transformation", J Geod 84,
// 2010): at the current values and adjusted old positions, the misclosure of a condition is
// w_i = t + m R x_i - X_i (the conditions are linear in the observations), its cofactor
// Q_w,i = m^2 R Sigma_x,i R^T + Sigma_X,i, its design rows A_i the derivatives by a small turn
// about each axis applied to R (G_k R, regular at every rotation), by t and by m, taken at the
// adjusted x~_i; then dp = -N^-1 sum A_i^T Q_w,i^-1 w_i with N = sum A_i^T Q_w,i^-1 A_i, the
// correlates k_i = -Q_w,i^-1 (A_i dp + w_i) and the residuals vx_i = Sigma_x,i (m R)^T k_i,
// vX_i = -Sigma_X,i k_i. It stops when every change of a residual (metres) is within the
// threshold and every increment (radians, metres, bare scale) has settled (Settled: within the
// threshold and far below the parameter's standard deviation).
//
// At the solution (Figures) every condition's residual is e_i = t + m R x_i - X_i, which is
// H(x) - X, with the cofactor Q_e,i = Q_w,i - A_i N^-1 A_i^T, and Omega = sum e_i^T Q_w,i^-1 e_i
// is v^T P v over both systems. The redundancy numbers are the diagonals of P Q_vv:
// (M_i Sigma_X,i)_cc for the new and ((m R)^T M_i (m R) Sigma_x,i)_cc for the old coordinates,
// with M_i = Q_w,i^-1 - Q_w,i^-1 A_i N^-1 A_i^T Q_w,i^-1; they add up to 3n - u. A coordinate
// with a zero standard deviation has the redundancy number 0. Everything is O(n) in time and
// memory.
class TWeightedSimilarity {
public:
    // One point: positions reduced to fixed centres (metres) and its covariances.
    struct TPoint {
        double fOld[3];
        double fNew[3];
        TPointCovariance fCovariance;
    };
    // What the solution gives for one point.
    struct TFigures {
        double fResidual[3];             // e = t + m R x - X (metres)
        double fCofactor[3][3];          // Q_e (metres squared)
        double fTest;                    // e^T Q_e^-1 e (NaN when Q_e is singular)
        double fTestVector[3];           // Q_e^-1 e (NaN when Q_e is singular)
        double fConditionCofactor[3][3]; // Q_w
        double fResidualNew[3];          // vX (metres)
        double fResidualOld[3];          // vx (metres)
        double fRedundancyNew[3];
        double fRedundancyOld[3];
    };
    // kIllPosed: v^T P v has no minimum near the start; it keeps falling as the scale runs
    // away (beyond kScaleRunaway times the start's or below its inverse). With errors in the
    // old system a new position kilometres off against sigmas of millimetres does that: its
    // share e^T (Sigma_X + m^2 R Sigma_x R^T)^-1 e falls as m grows faster than the others'
    // rises, and the infimum lies at an infinite scale.
    enum class TStatus { kConverged, kNotConverged, kSingular, kIllPosed };
    static constexpr double kScaleRunaway = 1000.0;

    // The start (usually the unweighted solution): R (proper rotation), m, t; the scale free
    // or held at m.
    TWeightedSimilarity(const double (&rotation)[3][3], double scale, const double (&t)[3],
                        bool scaleFree);

    // At most this many Newton iterations after the Gauss-Helmert iteration (see Solve).
    static constexpr int kNewtonIterations = 100;

    // Iterates from the start, at most maxIterations times; translation increments pass also
    // within resolution (metres, see TConvergenceCheck::SetResolution). When that iteration
    // does not settle, or one of its steps raises v^T P v (large residuals, of a gross error of
    // kilometres that a large tolerance keeps, make it overshoot or circle), the estimate goes
    // on from the lowest v^T P v it met by Newton's method on v^T P v as a function of the
    // parameters (Minimise), at most kNewtonIterations times: whatever the residuals, each of
    // its steps lowers v^T P v, and near the minimum it converges quadratically.
    TStatus Solve(const std::vector<TPoint>& points, double threshold, double resolution,
                  int maxIterations);
    // The figures of every point (in the order of points) at the current values, sigma-free
    // cofactors; Omega and N^-1 with them. False when N cannot be inverted.
    bool Figures(const std::vector<TPoint>& points, std::vector<TFigures>& figures);

    double GetRotation(int i, int j) const { return fR[i][j]; }
    void GetRotation(double (&r)[3][3]) const;
    double GetScale() const { return fScale; }
    double GetTranslation(int c) const { return fT[c]; }
    int GetUnknownCount() const { return fScaleFree ? 7 : 6; }
    int GetIterations() const { return fIterations; }
    // v^T P v at the solution, after Figures.
    double GetOmega() const { return fOmega; }
    // N^-1 in the order turn x, turn y, turn z, tx, ty, tz, m (the turns about the axes of the
    // new system applied to R), after Figures.
    double GetCofactor(int i, int j) const { return fNInverse[i][j]; }

    // The design rows of a point at old reduced position x (turns, t, m): rows[c][k].
    void DesignRows(const double x[3], double rows[3][7]) const;

private:
    // A step that raises v^T P v by more than this, relative, ends the Gauss-Helmert iteration.
    static constexpr double kRaisedObjective = 1e-9;
    // Newton's step: the first damping of the diagonal, and how often it is raised tenfold.
    static constexpr double kFirstDamping = 1e-6;
    static constexpr int kDampingAttempts = 40;
    // An iteration has settled when every change of a parameter is below this times its
    // standard deviation (and within the threshold).
    static constexpr double kInsignificant = 1e-4;

    // The values of the unknowns, with v^T P v at them.
    struct TState {
        double fR[3][3];
        double fT[3];
        double fScale;
        double fOmega;
    };

    // The iteration with updated observations (see above), best receiving the values of the
    // lowest v^T P v it met. kNotConverged when it did not settle or a step raised v^T P v.
    TStatus IterateGaussHelmert(const std::vector<TPoint>& points, double threshold,
                                double resolution, int maxIterations, TState& best);
    // Damped Newton iterations on v^T P v (p) = sum e_i^T Q_w,i^-1 e_i, e_i = t + m R x_i - X_i,
    // from the current values: the conditions are linear in the observations, so that is the
    // minimum of v^T P v over the residuals at given parameters, and its stationary points are
    // the Gauss-Helmert solutions. The gradient is exact (2 sum A(x~_i)^T Q_w,i^-1 e_i), the
    // Hessian its central difference. Converged when every change is within the threshold
    // (the translation's within the resolution) or negligible against the parameter's
    // standard deviation, and v^T P v no longer falls beyond its rounding.
    TStatus Minimise(const std::vector<TPoint>& points, double threshold, double resolution,
                     int maxIterations);
    // v^T P v at the values of state and, when gradient is not null, its u derivatives by the
    // turns, t and m there; NaN when a Q_w cannot be inverted.
    double Objective(const std::vector<TPoint>& points, const TState& state,
                     double* gradient) const;
    TState Current(double omega) const;
    void Restore(const TState& state);
    // state moved by a step of the turns, t and m (u of them).
    TState Moved(const TState& state, const double* step, int u) const;

    // Q_w of a point at the current m and R.
    void ConditionCofactor(const TPointCovariance& covariance, double (&q)[3][3]) const;

    // Whether the scale has run away from the start's (see kIllPosed).
    bool RanAway(double scale) const;
    // Whether the steps (turns, t, m) change nothing that matters: each within the threshold
    // (the translation's within the resolution) and below kInsignificant times the parameter's
    // standard deviation sqrt(s^2 cofactorFactor cofactor_kk), s^2 the larger of 1 and
    // omega / redundancy, or below what the doubles resolve. cofactor: the diagonal of N^-1
    // (of the Hessian of v^T P v with cofactorFactor 2); empty, the steps must be within the
    // resolution.
    bool Settled(const double* steps, const std::vector<double>& cofactor, double cofactorFactor,
                 double omega, double redundancy, double threshold, double resolution) const;

    double fR[3][3];
    double fScale;
    double fStartScale;
    double fT[3];
    bool fScaleFree;
    int fIterations = 0;
    double fOmega = 0.0;
    double fNInverse[7][7] = {};
    // The adjusted old positions' residuals vx of the last iteration, and vX.
    std::vector<double> fOldResiduals;
    std::vector<double> fNewResiduals;
};

} // namespace kelvo

#endif
