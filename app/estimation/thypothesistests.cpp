/*
 * Runs the statistical tests of a solution from the per-point figures of
 * TComputation::PointFigures. Compute derives the redundancy r from the active observations, then
 * fills the global test, the quantiles shared by every point, lambda0 and one TPoint per
 * observation. AddWarnings reads those stored points, so it reports whatever the last Compute that
 * got past its early returns produced. The tail helpers give p-values from complements, and the
 * static quantile helpers treat a second degree of freedom of zero or less as infinite.
 */
#include "estimation/thypothesistests.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>

#include "estimation/tcomputation.h"
#include "twarninglist.h"

namespace kelvo {

namespace {

// Marks a figure that cannot be had.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The probability of exceeding the value under chi^2(dof) / scale: 1 - cdf, from the
// complement so that tiny p-values keep their digits.
double ChiSquaredTail(double value, double dof) {
    // !(dof > 0.0) also turns a NaN dof away.
    if (!std::isfinite(value) || value < 0.0 || !(dof > 0.0)) {
        return kNaN;
    }
    return boost::math::cdf(boost::math::complement(boost::math::chi_squared(dof), value));
}

// Upper tail of F(d1, d2), NaN for invalid input; d2 <= 0 means infinity, where d1 F is chi^2(d1),
// so value 2 with d1 = 3 gives the chi^2(3) tail at 6.
double FisherTail(double value, double d1, double d2) {
    if (!std::isfinite(value) || value < 0.0 || !(d1 > 0.0)) {
        return kNaN;
    }
    if (d2 <= 0.0) {
        return ChiSquaredTail(value * d1, d1);
    }
    return boost::math::cdf(boost::math::complement(boost::math::fisher_f(d1, d2), value));
}

} // namespace

double THypothesisTests::ChiSquaredQuantile(double p, double dof) {
    return boost::math::quantile(boost::math::chi_squared(dof), p);
}

double THypothesisTests::FisherQuantile(double p, double d1, double d2) {
    if (d2 <= 0.0) {
        // The quantile of F(d1, infinity) is the chi^2(d1) quantile divided by d1.
        return ChiSquaredQuantile(p, d1) / d1;
    }
    return boost::math::quantile(boost::math::fisher_f(d1, d2), p);
}

double THypothesisTests::NonCentrality(double alpha, double power, int d) {
    const double dof = static_cast<double>(d);
    // The rejection threshold of the chi^2(d) test at level alpha.
    const double critical = ChiSquaredQuantile(1.0 - alpha, dof);
    // The non-centrality at which P(chi'^2(d, lambda) <= critical) = 1 - power.
    return boost::math::non_central_chi_squared::find_non_centrality(dof, critical, 1.0 - power);
}

bool THypothesisTests::Compute(const TComputation& computation, const TTestSettings& settings) {
    // fPoints is cleared first; fGlobal and the quantiles keep their earlier values when a check
    // below returns false.
    fPoints.clear();
    fApriori = computation.IsWeighted();
    std::vector<TWeightedSimilarity::TFigures> figures;
    int unknowns = 0;
    double omega = 0.0;
    if (!computation.PointFigures(figures, unknowns, omega)) {
        return false;
    }
    const TObservationList& observations = computation.GetModel().GetObservations();
    int accepted = 0;
    for (const TPointPairObservation& observation : observations) {
        accepted += observation.IsActive() != 0 ? 1 : 0;
    }
    // Three coordinate conditions per accepted point, less the unknowns: 4 points and 7 unknowns
    // give r = 5; below 4, r - 3 would leave the post test fewer than one degree of freedom.
    const int r = 3 * accepted - unknowns;
    if (r < 4) {
        return false;
    }
    fGlobal = TGlobal();
    fGlobal.fSigma0Aposteriori = std::sqrt(omega / r);
    fGlobal.fStatistic = omega;
    fGlobal.fDegreesOfFreedom = r;
    fGlobal.fQuantile = ChiSquaredQuantile(1.0 - settings.fAlphaGlobal, r);
    fGlobal.fPValue = ChiSquaredTail(omega, r);
    // Filled whether or not the computation is weighted.
    fGlobal.fPassed = omega <= fGlobal.fQuantile;
    // 0.0 as the second degree of freedom means F(3, infinity).
    fQuantilePrio = FisherQuantile(1.0 - settings.fAlpha, 3.0, 0.0);
    fQuantilePost = FisherQuantile(1.0 - settings.fAlpha, 3.0, r - 3.0);
    fLambda0 = NonCentrality(settings.fAlpha, settings.fPower, 3);
    const double sigma0 = fApriori ? 1.0 : fGlobal.fSigma0Aposteriori;

    // Rejected observations keep a default TPoint, so indices match the observation list and the
    // figures.
    fPoints.resize(observations.Size());
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        TPoint& point = fPoints[i];
        point.fAccepted = observations[i].IsActive() != 0;
        if (!point.fAccepted) {
            continue;
        }
        const TWeightedSimilarity::TFigures& f = figures[i];
        const double t = f.fTest;
        // Omega = 12, T = 4 and r = 7 give s^2 = 8 / 4 = 2 and T_post = 4 / (3 * 2) = 0.667.
        const double leaveOneOut = (omega - t) / (r - 3);
        point.fTPrio = fApriori ? t / 3.0 : kNaN;
        // When the point holds all of Omega, s^2 is not positive and T_post becomes NaN; a
        // comparison with NaN is false, so the point is not flagged by this test.
        point.fTPost = leaveOneOut > 0.0 ? t / (3.0 * leaveOneOut) : kNaN;
        point.fPPrio = fApriori ? FisherTail(point.fTPrio, 3.0, 0.0) : kNaN;
        point.fPPost = FisherTail(point.fTPost, 3.0, r - 3.0);
        point.fSignificantPrio = fApriori && point.fTPrio > fQuantilePrio;
        point.fSignificantPost = point.fTPost > fQuantilePost;
        point.fSignificant = point.fSignificantPrio || point.fSignificantPost;
        // nabla = -Q_w Q_e^-1 e.
        double nabla[3];
        for (int c = 0; c < 3; ++c) {
            nabla[c] = -(f.fConditionCofactor[c][0] * f.fTestVector[0] +
                         f.fConditionCofactor[c][1] * f.fTestVector[1] +
                         f.fConditionCofactor[c][2] * f.fTestVector[2]);
        }
        // The bias divides by sqrt(T), so it needs a finite, positive T.
        const bool found = std::isfinite(t) && t > 0.0;
        for (int c = 0; c < 3; ++c) {
            point.fGrossError[c] = found ? nabla[c] : kNaN;
            // nabla is scaled by sqrt(lambda0) sigma0 / sqrt(T): lambda0 = 16, sigma0 = 1 and T =
            // 9 give 4 / 3.
            point.fBias[c] = found ? std::sqrt(fLambda0) * sigma0 * nabla[c] / std::sqrt(t) : kNaN;
        }
    }
    return true;
}

void THypothesisTests::AddWarnings(const TComputation& computation, TWarningList& warnings) const {
    const TObservationList& observations = computation.GetModel().GetObservations();
    // Both bounds hold, so a list that has grown since Compute does not run past fPoints.
    for (std::size_t i = 0; i < fPoints.size() && i < observations.Size(); ++i) {
        const TPoint& point = fPoints[i];
        if (!point.fAccepted || !point.fSignificant) {
            continue;
        }
        // When the a-priori test rejects, its figures are quoted; otherwise the a-posteriori ones.
        const bool prio = point.fSignificantPrio;
        char text[160];
        std::snprintf(text, sizeof text, " fails the outlier test (T = %.3g > %.3g, p = %.2g)",
                      prio ? point.fTPrio : point.fTPost, prio ? fQuantilePrio : fQuantilePost,
                      prio ? point.fPPrio : point.fPPost);
        warnings.Add("outlier-test", "point " + observations[i].GetPair().GetNameText() + text +
                                         "; tolerance rejection kept it");
    }
}

} // namespace kelvo
