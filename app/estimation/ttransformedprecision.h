#ifndef KELVO_APP_ESTIMATION_TTRANSFORMEDPRECISION_H
#define KELVO_APP_ESTIMATION_TTRANSFORMEDPRECISION_H

#include <optional>

#include "estimation/tweightedsimilarity.h"

namespace kelvo {

class TComputation;

// The precision of a position carried by the estimated similarity, H(x) = m R x + T:
//
//   Sigma_H(x) = s^2 (J N^-1 J^T + m^2 R Q_x R^T)
//
// with J the derivatives of H(x) by the parameters (the turns about the new system's axes,
// the translation and the scale, TWeightedSimilarity::DesignRows at x reduced to the old
// centroid, where the translation is uncorrelated with the rest), N^-1 the parameters'
// cofactor and Q_x the old position's covariance from its sigmas when it has one. One
// variance factor scales both parts: s^2 is the estimated sigma0^2 = Omega / r of the
// solution, or 1 when the a-priori variance is asked for (meaningful only with a-priori
// precision: without it N^-1 comes from unit weights in metres). Everything is in the 3D Cartesian
// frame of the estimation, in metres squared; Covariance is O(1) and reads the object only, so any
// number of threads may call it at once.
class TTransformedPrecision {
public:
    // From the computation's solution (TComputation::FinalSolution). False, the object unset,
    // when it has no solution, N cannot be inverted, or the variance factor is to be
    // estimated and the redundancy is 0.
    bool Compute(const TComputation& computation, bool aprioriVariance);
    bool IsSet() const { return fSolution.has_value(); }
    // s^2: sigma0^2 estimated, or 1.
    double GetVarianceFactor() const { return fFactor; }
    // Sigma_H(x) of the old Cartesian position (not reduced); oldCovariance null for an
    // error-free old position.
    void Covariance(const double old[3], const double (*oldCovariance)[3],
                    double (&covariance)[3][3]) const;
    // The same for a position given by its image H(x) (Cartesian, new system): x is H's
    // inverse of it.
    void CovarianceOfImage(const double image[3], const double (*oldCovariance)[3],
                           double (&covariance)[3][3]) const;

private:
    std::optional<TWeightedSimilarity> fSolution;
    double fOldCentroid[3] = {};
    double fNewCentroid[3] = {};
    double fFactor = 0.0;
    // s^2 N^-1, in the order of TWeightedSimilarity::DesignRows.
    double fParameters[7][7] = {};
    int fUnknowns = 0;
};

} // namespace kelvo

#endif
