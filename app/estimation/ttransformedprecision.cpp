/*
 * Carries the estimated similarity's parameter covariance onto single positions. Compute takes the
 * computation's final solution, scales its cofactor by the variance factor, and keeps both
 * centroids. Compute must succeed before either covariance method is called, since both read the
 * stored solution. CovarianceOfImage maps a new-system position back through H's inverse and
 * passes it to Covariance. Covariance forms J (s^2 N^-1) J^T from the design rows at the
 * centroid-reduced position, then adds the rotated, scaled old-position covariance when one is
 * given.
 */
#include "estimation/ttransformedprecision.h"

#include <vector>

#include "estimation/tcomputation.h"

namespace kelvo {

bool TTransformedPrecision::Compute(const TComputation& computation, bool aprioriVariance) {
    // Cleared first so that every false return below leaves the object unset; fSolution is set
    // only after all other members are filled.
    fSolution.reset();
    std::vector<TWeightedSimilarity::TFigures> figures;
    std::vector<std::size_t> places;
    std::optional<TWeightedSimilarity> solution = computation.FinalSolution(figures, places);
    if (!solution) {
        return false;
    }
    const int u = solution->GetUnknownCount();
    // Three conditions per point, counted in long: with 7 unknowns, 2 points give 6 - 7 = -1 and
    // are refused unless the a-priori variance is asked for, while 4 points give 5.
    const long redundancy = 3 * static_cast<long>(figures.size()) - u;
    if (!aprioriVariance && redundancy < 1) {
        return false;
    }
    fFactor = aprioriVariance ? 1.0 : solution->GetOmega() / static_cast<double>(redundancy);
    for (int k = 0; k < 7; ++k) {
        for (int l = 0; l < 7; ++l) {
            // Entries outside the first u rows and columns are zero; Covariance reads only the
            // first fUnknowns of them.
            fParameters[k][l] = k < u && l < u ? fFactor * solution->GetCofactor(k, l) : 0.0;
        }
    }
    const TObservationList& observations = computation.GetModel().GetObservations();
    for (int c = 0; c < 3; ++c) {
        fOldCentroid[c] = observations.GetOldCentroid().GetComponent(c);
        fNewCentroid[c] = observations.GetNewCentroid().GetComponent(c);
    }
    fUnknowns = u;
    fSolution = std::move(solution);
    return true;
}

void TTransformedPrecision::CovarianceOfImage(const double image[3],
                                              const double (*oldCovariance)[3],
                                              double (&covariance)[3][3]) const {
    // H(x) - X_mean = t + m R (x - x_mean) with the reduced translation t.
    const TWeightedSimilarity& solution = *fSolution;
    double shifted[3];
    for (int c = 0; c < 3; ++c) {
        // Subtracting the new centroid and the reduced translation leaves m R (x - x_mean).
        shifted[c] = image[c] - fNewCentroid[c] - solution.GetTranslation(c);
    }
    double old[3];
    for (int c = 0; c < 3; ++c) {
        // Reading R's columns applies R^T, a rotation's inverse; dividing by m then gives x -
        // x_mean.
        old[c] = fOldCentroid[c] + (solution.GetRotation(0, c) * shifted[0] +
                                    solution.GetRotation(1, c) * shifted[1] +
                                    solution.GetRotation(2, c) * shifted[2]) /
                                       solution.GetScale();
    }
    Covariance(old, oldCovariance, covariance);
}

void TTransformedPrecision::Covariance(const double old[3], const double (*oldCovariance)[3],
                                       double (&covariance)[3][3]) const {
    const TWeightedSimilarity& solution = *fSolution;
    // The design rows are taken at the position reduced to the old centroid, where the parameters
    // were estimated.
    const double reduced[3] = {old[0] - fOldCentroid[0], old[1] - fOldCentroid[1],
                               old[2] - fOldCentroid[2]};
    double rows[3][7];
    solution.DesignRows(reduced, rows);
    // J Sigma_p, then (J Sigma_p) J^T.
    double product[3][7] = {};
    for (int c = 0; c < 3; ++c) {
        // Only the first fUnknowns columns are used, so with a fixed scale the seventh is left
        // out.
        for (int l = 0; l < fUnknowns; ++l) {
            double sum = 0.0;
            for (int k = 0; k < fUnknowns; ++k) {
                sum += rows[c][k] * fParameters[k][l];
            }
            product[c][l] = sum;
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int d = 0; d < 3; ++d) {
            double sum = 0.0;
            for (int l = 0; l < fUnknowns; ++l) {
                sum += product[c][l] * rows[d][l];
            }
            covariance[c][d] = sum;
        }
    }
    if (oldCovariance == nullptr) {
        return;
    }
    // + s^2 m^2 R Q_x R^T: one variance factor for the whole model. The old position's
    // covariance from its sigmas is a cofactor like the observations' in N, so the estimated
    // sigma0^2 scales it as it scales N^-1 (with the a-priori variance both are taken as
    // they are).
    const double m = solution.GetScale();
    double rs[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            rs[i][j] = solution.GetRotation(i, 0) * oldCovariance[0][j] +
                       solution.GetRotation(i, 1) * oldCovariance[1][j] +
                       solution.GetRotation(i, 2) * oldCovariance[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            covariance[i][j] +=
                fFactor * m * m *
                (rs[i][0] * solution.GetRotation(j, 0) + rs[i][1] * solution.GetRotation(j, 1) +
                 rs[i][2] * solution.GetRotation(j, 2));
        }
    }
}

} // namespace kelvo
