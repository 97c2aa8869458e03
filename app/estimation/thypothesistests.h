#ifndef KELVO_APP_ESTIMATION_THYPOTHESISTESTS_H
#define KELVO_APP_ESTIMATION_THYPOTHESISTESTS_H

#include <vector>

#include "estimation/tweightedsimilarity.h"

namespace kelvo {

class TComputation;
class TWarningList;

// The settings of the tests: significance levels (each in (0, 1)), the power of the test of a
// point and the confidence of the regions; and whether the precision of transformed points
// takes sigma0^2 = 1 (the a-priori variance) instead of the estimated one
// (TTransformedPrecision).
struct TTestSettings {
    double fAlpha = 0.001;      // the test of a point
    double fPower = 0.80;       // 1 - beta, for the minimal detectable bias
    double fAlphaGlobal = 0.05; // the global test
    double fConfidence = 0.95;  // confidence ellipses and ellipsoids
    bool fAprioriVariance = false;
};

// The hypothesis tests of a solution (computed from TWeightedSimilarity::Figures at the final
// parameters; without a-priori precision the new coordinates have unit weights, in metres,
// and the old ones none):
// - global test, with a-priori precision only: Omega = v^T P v over both systems, Omega / 1 ~
//   chi^2(r), r = 3n - u; passed when Omega is at most the quantile of 1 - alpha_global;
// - the test of a point (d = 3) with its condition's residual e (H(x) - X) and cofactor Q_e:
//   T = e^T Q_e^-1 e; T_prio = T / 3 ~ F(3, infinity) (a-priori precision only), T_post =
//   T / (3 s^2) ~ F(3, r - 3) with the leave-one-out variance s^2 = (Omega - T) / (r - 3);
//   significant when either test rejects: T_prio (with a-priori precision) or T_post above
//   its quantile of 1 - alpha. T_prio judges the point against the precision the instruments
//   gave, T_post against the fit of the others, so that a point is flagged both when the
//   whole set fits worse than its sigmas (T_prio) and when the sigmas are pessimistic but the
//   point stands out from the others (T_post); the estimated gross error nabla = -Q_w Q_e^-1 e (an
//   error of the new coordinates: X observed = X true + nabla) and the minimal detectable bias
//   along it, sqrt(lambda0) sigma0 nabla / sqrt(T), with sigma0 = 1 (a-priori precision) or the
//   estimated one, and lambda0 the non-centrality at which the chi^2(3) test of level alpha
//   has the power.
// Distributions and quantiles are Boost.Math's (chi_squared, fisher_f,
// non_central_chi_squared). A figure that cannot be had is NaN.
class THypothesisTests {
public:
    struct TGlobal {
        double fSigma0Aposteriori = 0.0; // sqrt(Omega / r)
        double fStatistic = 0.0;         // Omega
        int fDegreesOfFreedom = 0;       // r
        double fQuantile = 0.0;
        double fPValue = 0.0;
        bool fPassed = false;
    };
    struct TPoint {
        bool fAccepted = false;
        double fTPrio = 0.0; // NaN without a-priori precision
        double fTPost = 0.0;
        double fPPrio = 0.0;
        double fPPost = 0.0;
        bool fSignificant = false;     // either test rejects
        bool fSignificantPrio = false; // T_prio above its quantile (a-priori precision only)
        bool fSignificantPost = false; // T_post above its quantile
        double fGrossError[3] = {};    // metres
        double fBias[3] = {};          // metres
    };

    // The quantile of chi^2(dof) at probability p.
    static double ChiSquaredQuantile(double p, double dof);
    // The quantile of F(d1, d2) at probability p; d2 <= 0 stands for infinity (chi^2(d1) / d1).
    static double FisherQuantile(double p, double d1, double d2);
    // lambda0: the non-centrality at which the chi^2(d) test of level alpha rejects with
    // probability power.
    static double NonCentrality(double alpha, double power, int d);

    // The tests of the computation's solution (TComputation::PointFigures). False when the
    // figures cannot be had (no solution, singular normal equations, redundancy below 4).
    bool Compute(const TComputation& computation, const TTestSettings& settings);

    bool HasApriori() const { return fApriori; }
    const TGlobal& GetGlobal() const { return fGlobal; }
    // One per observation, in list order (rejected ones: fAccepted false, nothing else).
    const std::vector<TPoint>& GetPoints() const { return fPoints; }
    double GetQuantilePrio() const { return fQuantilePrio; }
    double GetQuantilePost() const { return fQuantilePost; }
    double GetLambda0() const { return fLambda0; }

    // A warning "outlier-test" for every accepted point the test flags, in list order:
    // "point PF106 fails the outlier test (T = 38.2 > 5.42, p = 1e-24); tolerance rejection
    // kept it" (T_prio with a-priori precision when it rejects, T_post otherwise).
    void AddWarnings(const TComputation& computation, TWarningList& warnings) const;

private:
    bool fApriori = false;
    TGlobal fGlobal;
    std::vector<TPoint> fPoints;
    double fQuantilePrio = 0.0;
    double fQuantilePost = 0.0;
    double fLambda0 = 0.0;
};

} // namespace kelvo

#endif
