#include "estimation/tadjustmentstatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "estimation/tclosedformsimilarity.h"
#include "estimation/tcomputation.h"
#include "estimation/testimationmodel.h"
#include "numeric/tmatrix.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using TVector = double[3];

// The rotation R = R3(kappa) R2(phi) R1(omega) and its derivatives applied to a vector. With
// the generators K1, K2, K3 of the three elementary rotations (dRi/da = Ki Ri):
// dR/domega = R K1, dR/dphi = R3 K2 R3^T R, dR/dkappa = K3 R.
class TRotationDerivatives {
public:
    TRotationDerivatives(double omega, double phi, double kappa)
        : fCosKappa(std::cos(kappa)), fSinKappa(std::sin(kappa)) {
        const TRotationMatrix rotation(0, omega, phi, kappa);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                fR[i][j] = rotation.GetElement(i, j);
            }
        }
    }

    void Rotate(const TVector v, TVector out) const {
        for (int i = 0; i < 3; ++i) {
            out[i] = fR[i][0] * v[0] + fR[i][1] * v[1] + fR[i][2] * v[2];
        }
    }
    // out[a] = dR/d(angle a) v for a = omega, phi, kappa.
    void Derivatives(const TVector v, TVector out[3]) const {
        const TVector k1v = {0.0, v[2], -v[1]};
        Rotate(k1v, out[0]);
        TVector rv;
        Rotate(v, rv);
        // R3^T (R v), K2 of it, R3 of that.
        const double c = fCosKappa, s = fSinKappa;
        const TVector back = {c * rv[0] - s * rv[1], s * rv[0] + c * rv[1], rv[2]};
        const TVector k2 = {-back[2], 0.0, back[0]};
        out[1][0] = c * k2[0] + s * k2[1];
        out[1][1] = -s * k2[0] + c * k2[1];
        out[1][2] = k2[2];
        out[2][0] = rv[1];
        out[2][1] = -rv[0];
        out[2][2] = 0.0;
    }

private:
    double fR[3][3];
    double fCosKappa;
    double fSinKappa;
};

} // namespace

bool TAdjustmentStatistics::Compute(const TEstimationModel& model, bool scaleFree) {
    fUnknowns = 0;
    fAccepted = 0;
    fSigma0 = 0.0;
    fFactor = 0.0;
    fObservations.clear();

    const TObservationList& observations = model.GetObservations();
    const TAngleTriple& angles = model.GetOrientation().GetCurrent();
    const double omega = angles.fFirst.GetRadians();
    const double phi = angles.fSecond.GetRadians();
    const double kappa = angles.fThird.GetRadians();
    const double m = model.GetScale().GetCurrent().GetValue();
    if (!std::isfinite(omega) || !std::isfinite(phi) || !std::isfinite(kappa) ||
        !std::isfinite(m)) {
        return false;
    }

    // Centroids of the accepted observations, summed relative to the first of them so that
    // coordinates far from the origin lose no digits.
    std::size_t k = 0;
    TVector oldMean = {0.0, 0.0, 0.0};
    TVector newMean = {0.0, 0.0, 0.0};
    TVector oldPivot = {0.0, 0.0, 0.0};
    TVector newPivot = {0.0, 0.0, 0.0};
    for (const TPointPairObservation& observation : observations) {
        if (observation.IsActive() == 0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const double x = observation.GetOldPosition().GetComponent(c);
            const double X = observation.GetNewPosition().GetComponent(c);
            if (!std::isfinite(x) || !std::isfinite(X)) {
                return false;
            }
            if (k == 0) {
                oldPivot[c] = x;
                newPivot[c] = X;
            }
            oldMean[c] += x - oldPivot[c];
            newMean[c] += X - newPivot[c];
        }
        ++k;
    }
    if (k < 3) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        oldMean[c] = oldPivot[c] + oldMean[c] / static_cast<double>(k);
        newMean[c] = newPivot[c] + newMean[c] / static_cast<double>(k);
    }

    const int p = scaleFree ? 4 : 3; // rotation (and scale) parameters
    fUnknowns = 3 + p;
    fAccepted = k;
    const TRotationDerivatives rotation(omega, phi, kappa);
    // The three design rows of the rotation and scale parameters in the reduced form at
    // xi: row c, column a.
    const auto designRows = [&](const TVector xi, double rows[3][4]) {
        TVector derivatives[3];
        rotation.Derivatives(xi, derivatives);
        TVector rotated;
        rotation.Rotate(xi, rotated);
        for (int c = 0; c < 3; ++c) {
            for (int a = 0; a < 3; ++a) {
                rows[c][a] = m * derivatives[a][c];
            }
            rows[c][3] = rotated[c];
        }
    };
    const auto reduced = [&](const TPointPairObservation& observation, TVector xi, TVector big) {
        for (int c = 0; c < 3; ++c) {
            xi[c] = observation.GetOldPosition().GetComponent(c) - oldMean[c];
            big[c] = observation.GetNewPosition().GetComponent(c) - newMean[c];
        }
    };

    // Residuals, the normal matrix of the reduced form and the sums of the closed-form fit.
    const THelmertTransformation transformation = model.BuildTransformation();
    double normal[4][4] = {};
    TSimilaritySums sums;
    double squares = 0.0;
    fObservations.resize(observations.Size());
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        const TPointPairObservation& observation = observations[i];
        TObservationFigures& figures = fObservations[i];
        figures.fAccepted = observation.IsActive() != 0;
        TPositionVector image = observation.GetOldPosition();
        const bool transformed = transformation.TransformPosition(image);
        for (int c = 0; c < 3; ++c) {
            figures.fResidual[c] =
                transformed ? image.GetComponent(c) - observation.GetNewPosition().GetComponent(c)
                            : kNaN;
            figures.fRedundancy[c] = kNaN;
            figures.fRedundancyOld[c] = kNaN;
            figures.fStandardized[c] = kNaN;
            figures.fLeaveOneOut[c] = kNaN;
        }
        if (!figures.fAccepted) {
            continue;
        }
        TVector xi;
        TVector big;
        reduced(observation, xi, big);
        double rows[3][4];
        designRows(xi, rows);
        for (int c = 0; c < 3; ++c) {
            squares += figures.fResidual[c] * figures.fResidual[c];
            for (int a = 0; a < p; ++a) {
                for (int b = 0; b < p; ++b) {
                    normal[a][b] += rows[c][a] * rows[c][b];
                }
            }
        }
        sums.Add(xi, big);
    }
    fSigma0 = std::sqrt(squares / static_cast<double>(GetRedundancy()));
    fFactor = fSigma0 * fSigma0;

    // Q of the rotation and scale block; then that of T = t' - m R x_mean through the
    // Jacobian J (3 x p): dT/d(angle a) = -m dR/da x_mean, dT/dm = -R x_mean; and
    // Q(t') = I / k, uncorrelated with the block.
    TMatrix block(p, p);
    for (int a = 0; a < p; ++a) {
        for (int b = 0; b < p; ++b) {
            block.ElementRef(a, b) = normal[a][b];
        }
    }
    const bool inverted = block.InvertInPlace();
    double qBlock[4][4];
    for (int a = 0; a < p; ++a) {
        for (int b = 0; b < p; ++b) {
            qBlock[a][b] = inverted ? block.GetElement(a, b) : kNaN;
        }
    }
    double jacobian[3][4];
    designRows(oldMean, jacobian);
    // The place of each rotation and scale parameter in the order of Q.
    const int place[4] = {kOmega, kPhi, kKappa, kScale};
    double jq[3][4] = {};
    for (int c = 0; c < 3; ++c) {
        for (int b = 0; b < p; ++b) {
            for (int a = 0; a < p; ++a) {
                jq[c][b] -= jacobian[c][a] * qBlock[a][b];
            }
        }
    }
    for (int a = 0; a < p; ++a) {
        for (int b = 0; b < p; ++b) {
            fQ[place[a]][place[b]] = qBlock[a][b];
        }
        for (int c = 0; c < 3; ++c) {
            fQ[kTx + c][place[a]] = jq[c][a];
            fQ[place[a]][kTx + c] = jq[c][a];
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int d = 0; d < 3; ++d) {
            double value = c == d ? 1.0 / static_cast<double>(k) : 0.0;
            for (int a = 0; a < p; ++a) {
                value -= jq[c][a] * jacobian[d][a];
            }
            fQ[kTx + c][kTx + d] = value;
        }
    }

    // Per accepted observation: redundancy numbers 1 - (b_c Q_block b_c^T + 1 / k), the
    // standardized residuals, and the leave-one-out residual from the closed-form fit of the
    // sums without the point (TSimilaritySums::Without): the centroids move by
    // -xi_i / (k - 1) and -XI_i / (k - 1), so H_-i(x_i) - X_i = k / (k - 1) (m_-i R_-i xi_i -
    // XI_i).
    sums.fOldMagnitude =
        std::max({std::fabs(oldMean[0]), std::fabs(oldMean[1]), std::fabs(oldMean[2])});
    sums.fNewMagnitude =
        std::max({std::fabs(newMean[0]), std::fabs(newMean[1]), std::fabs(newMean[2])});
    const double share = static_cast<double>(k) / static_cast<double>(k - 1);
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        TObservationFigures& figures = fObservations[i];
        if (!figures.fAccepted) {
            continue;
        }
        TVector xi;
        TVector big;
        reduced(observations[i], xi, big);
        double rows[3][4];
        designRows(xi, rows);
        for (int c = 0; c < 3; ++c) {
            double hat = 1.0 / static_cast<double>(k);
            for (int a = 0; a < p; ++a) {
                for (int b = 0; b < p; ++b) {
                    hat += rows[c][a] * qBlock[a][b] * rows[c][b];
                }
            }
            const double r = 1.0 - hat;
            figures.fRedundancy[c] = r;
            figures.fStandardized[c] =
                fSigma0 > 0.0 && r > 0.0 ? figures.fResidual[c] / (fSigma0 * std::sqrt(r)) : kNaN;
        }

        if (k < 4) {
            continue;
        }
        TClosedFormSimilarity leaveOneOut;
        if (leaveOneOut.Compute(sums.Without(xi, big), scaleFree) !=
            TClosedFormSimilarity::TStatus::kSolved) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            double rotated = 0.0;
            for (int d = 0; d < 3; ++d) {
                rotated += leaveOneOut.GetRotation(c, d) * xi[d];
            }
            figures.fLeaveOneOut[c] = share * (leaveOneOut.GetScale() * rotated - big[c]);
        }
    }
    return true;
}

bool TAdjustmentStatistics::ComputeWeighted(const TComputation& computation, bool scaleFree,
                                            bool aprioriVariance) {
    const TEstimationModel& model = computation.GetModel();
    if (!Compute(model, scaleFree)) {
        return false;
    }
    if (!computation.IsWeighted()) {
        return true;
    }
    std::vector<TWeightedSimilarity::TFigures> figures;
    std::vector<std::size_t> places;
    const std::optional<TWeightedSimilarity> solution = computation.FinalSolution(figures, places);
    const int f = GetRedundancy();
    if (!solution || solution->GetUnknownCount() != fUnknowns || (!aprioriVariance && f < 1)) {
        // Nothing of the unweighted fit may stand for the weighted one.
        for (int i = 0; i < 7; ++i) {
            for (int j = 0; j < 7; ++j) {
                fQ[i][j] = kNaN;
            }
        }
        for (TObservationFigures& observation : fObservations) {
            for (int c = 0; c < 3; ++c) {
                observation.fRedundancy[c] = kNaN;
                observation.fStandardized[c] = kNaN;
                observation.fLeaveOneOut[c] = kNaN;
            }
        }
        return true;
    }
    fFactor = aprioriVariance ? 1.0 : solution->GetOmega() / static_cast<double>(f);

    // G: omega, phi, kappa, T, m by the turns d, the reduced translation t and m. A turn d
    // changes R into (I + [d]) R, with [d] v = v x d in this program's sense of the elementary
    // rotations; dR/domega = R K1 is the turn about R e1, dR/dphi = R3 K2 R3^T R the turn
    // about R3(kappa) e2, dR/dkappa = K3 R the turn about e3: d = M (domega, dphi, dkappa)
    // with the columns R e1, R3 e2, e3, so the angles take M^-1. T = X_c + t - m R x_c over
    // the centroids of the reduction: dT = dt - (the turns' and m's design rows at x_c).
    const TAngleTriple& angles = model.GetOrientation().GetCurrent();
    const double kappa = angles.fThird.GetRadians();
    double r[3][3];
    solution->GetRotation(r);
    TMatrix turns(3, 3);
    for (int i = 0; i < 3; ++i) {
        turns.ElementRef(i, 0) = r[i][0];
        turns.ElementRef(i, 2) = i == 2 ? 1.0 : 0.0;
    }
    turns.ElementRef(0, 1) = std::sin(kappa);
    turns.ElementRef(1, 1) = std::cos(kappa);
    turns.ElementRef(2, 1) = 0.0;
    const bool regular = turns.InvertInPlace();
    const TObservationList& observations = model.GetObservations();
    double centroid[3];
    for (int c = 0; c < 3; ++c) {
        centroid[c] = observations.GetOldCentroid().GetComponent(c);
    }
    double atCentroid[3][7];
    solution->DesignRows(centroid, atCentroid);
    const int u = fUnknowns;
    double g[7][7] = {};
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            g[kOmega + a][b] = regular ? turns.GetElement(a, b) : kNaN;
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < u; ++k) {
            g[kTx + c][k] = k >= 3 && k < 6 ? (k - 3 == c ? 1.0 : 0.0) : -atCentroid[c][k];
        }
    }
    if (u == 7) {
        g[kScale][6] = 1.0;
    }
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < u; ++j) {
            double sum = 0.0;
            for (int k = 0; k < u; ++k) {
                for (int l = 0; l < u; ++l) {
                    sum += g[i][k] * solution->GetCofactor(k, l) * g[j][l];
                }
            }
            fQ[i][j] = sum;
        }
    }

    const double s = std::sqrt(fFactor);
    for (std::size_t k = 0; k < places.size(); ++k) {
        TObservationFigures& observation = fObservations[places[k]];
        const TWeightedSimilarity::TFigures& w = figures[k];
        for (int c = 0; c < 3; ++c) {
            observation.fRedundancy[c] = w.fRedundancyNew[c];
            observation.fRedundancyOld[c] = w.fRedundancyOld[c];
            const double q = w.fCofactor[c][c];
            observation.fStandardized[c] =
                s > 0.0 && q > 0.0 ? w.fResidual[c] / (s * std::sqrt(q)) : kNaN;
            // Q_w Q_e^-1 e.
            observation.fLeaveOneOut[c] = w.fConditionCofactor[c][0] * w.fTestVector[0] +
                                          w.fConditionCofactor[c][1] * w.fTestVector[1] +
                                          w.fConditionCofactor[c][2] * w.fTestVector[2];
        }
    }
    return true;
}

double TAdjustmentStatistics::GetSigma(int i) const {
    return std::sqrt(fFactor * fQ[i][i]);
}

double TAdjustmentStatistics::GetCorrelation(int i, int j) const {
    return fQ[i][j] / std::sqrt(fQ[i][i] * fQ[j][j]);
}

} // namespace kelvo
