/*
 * Turns the model's current parameter values into least-squares rows, normal equations and
 * residual maps for the similarity transformation. A TPointPairRowBuilder copies the rotation, its
 * three derivative matrices, scale, translation, centroids and column indices once. FillRows then
 * adds three misclosure and design rows per observation, while FormNormalEquations and ResidualMap
 * get the same system and residuals from the moments of a TCycleSums without visiting each pair.
 * TDesignBuilder sizes the system from the model's u and n and passes every active observation
 * through one row builder, relying on the indices, counts and centroids that
 * TEstimationModel::Prepare sets.
 */
#include "estimation/tdesignbuilder.h"

#include <cmath>

#include "estimation/testimationmodel.h"
#include "estimation/tleastsquaressystem.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

TPointPairRowBuilder::TPointPairRowBuilder(const TEstimationModel& model) {
    const TOrientationParameters& orientation = model.GetOrientation();
    const double omega = orientation.GetCurrent().fFirst.GetRadians();
    const double phi = orientation.GetCurrent().fSecond.GetRadians();
    const double kappa = orientation.GetCurrent().fThird.GetRadians();

    // Convention 0 with the current angles, as in TEstimationModel::BuildTransformation, so the
    // misclosures are measured with the R the final transformation will use.
    const TRotationMatrix rotation(0, omega, phi, kappa);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            fR[i][j] = rotation.GetElement(i, j);
        }
    }

    // Comes after fR is filled because SetTurnDerivatives builds its matrices from the rows of fR.
    if (model.GetOrientationIncrements() ==
        TEstimationModel::TOrientationIncrements::kAboutCurrentRotation) {
        SetTurnDerivatives();
    } else {
        SetAngleDerivatives(omega, phi, kappa);
    }

    fScale = model.GetScale().GetCurrent().GetValue();
    const TFreeVector& t = model.GetTranslation().GetCurrent();
    const TObservationList& observations = model.GetObservations();
    for (int c = 0; c < 3; ++c) {
        fT[c] = t.GetComponent(c);
        fOldCentroid[c] = observations.GetOldCentroid().GetComponent(c);
        fNewCentroid[c] = observations.GetNewCentroid().GetComponent(c);
        // An index of -1 marks a held parameter: FillRows and FormNormalEquations write nothing
        // for it, and ResidualMap takes its increment as 0.
        fAngleIndex[c] = orientation.IsFree(c) != 0 ? orientation.GetIndex(c) : -1;
        fTranslationIndex[c] =
            model.GetTranslation().IsFree(c) != 0 ? model.GetTranslation().GetIndex(c) : -1;
    }
    fScaleIndex = model.GetScale().IsFree(0) != 0 ? model.GetScale().GetIndex(0) : -1;
    fParameterCount = model.GetParameterCount();
}

void TPointPairRowBuilder::SetAngleDerivatives(double omega, double phi, double kappa) {
    // Derivatives of R = R3(kappa) R2(phi) R1(omega) by each angle, element by element.
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(phi), s2 = std::sin(phi);
    const double c3 = std::cos(kappa), s3 = std::sin(kappa);
    // The first column is zero because R1(omega) leaves the x axis fixed, so xi never enters the
    // omega column.
    const double dOmega[3][3] = {{0.0, c3 * s2 * c1 - s3 * s1, c3 * s2 * s1 + s3 * c1},
                                 {0.0, -s3 * s2 * c1 - c3 * s1, -s3 * s2 * s1 + c3 * c1},
                                 {0.0, -c2 * c1, -c2 * s1}};
    const double dPhi[3][3] = {{-c3 * s2, c3 * c2 * s1, -c3 * c2 * c1},
                               {s3 * s2, -s3 * c2 * s1, s3 * c2 * c1},
                               {c2, s2 * s1, -s2 * c1}};
    // dR/dkappa: row 1 is row 2 of R, row 2 is minus row 1 of R, row 3 is zero.
    const double dKappa[3][3] = {{-s3 * c2, -s3 * s2 * s1 + c3 * c1, s3 * s2 * c1 + c3 * s1},
                                 {-c3 * c2, -c3 * s2 * s1 - s3 * c1, c3 * s2 * c1 - s3 * s1},
                                 {0.0, 0.0, 0.0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            fDOmega[i][j] = dOmega[i][j];
            fDPhi[i][j] = dPhi[i][j];
            fDKappa[i][j] = dKappa[i][j];
        }
    }
}

void TPointPairRowBuilder::SetTurnDerivatives() {
    // d/dd of R3(d3) R2(d2) R1(d1) R at d = 0: G1 R, G2 R, G3 R with
    // G1 = [[0, 0, 0], [0, 0, 1], [0, -1, 0]], G2 = [[0, 0, -1], [0, 0, 0], [1, 0, 0]],
    // G3 = [[0, 1, 0], [-1, 0, 0], [0, 0, 0]]: rows of R moved and negated.
    for (int j = 0; j < 3; ++j) {
        // Each row of G R is a row of R, moved and possibly negated, so no multiplication is
        // needed; this reads fR, which must already hold R.
        fDOmega[0][j] = 0.0;
        fDOmega[1][j] = fR[2][j];
        fDOmega[2][j] = -fR[1][j];
        fDPhi[0][j] = -fR[2][j];
        fDPhi[1][j] = 0.0;
        fDPhi[2][j] = fR[0][j];
        fDKappa[0][j] = fR[1][j];
        fDKappa[1][j] = -fR[0][j];
        fDKappa[2][j] = 0.0;
    }
}

void TPointPairRowBuilder::FillRows(const TPointPairObservation& observation,
                                    TLeastSquaresSystem& system) const {
    double reducedOld[3];
    double reducedNew[3];
    for (int c = 0; c < 3; ++c) {
        // Reduced by the builder's centroids, copied from the observation list when the builder
        // was made.
        reducedOld[c] = observation.GetOldPosition().GetComponent(c) - fOldCentroid[c];
        reducedNew[c] = observation.GetNewPosition().GetComponent(c) - fNewCentroid[c];
    }
    const auto rowTimes = [&reducedOld](const double(&m)[3][3], int row) {
        return m[row][0] * reducedOld[0] + m[row][1] * reducedOld[1] + m[row][2] * reducedOld[2];
    };

    // Set by TEstimationModel::Prepare: 0, 3, 6, ... for the active observations in list order.
    const int first = observation.GetRowIndex();
    for (int row = 0; row < 3; ++row) {
        const int r = first + row;
        const double rotated = rowTimes(fR, row);
        // F = m R x~ + t and w = F - X~; e.g. m = 1, R = I, t = 0, x~ = (1, 2, 3) and X~ = (1, 2,
        // 3.01) give w = (0, 0, -0.01).
        const double model = fScale * rotated + fT[row];
        system.AddToW(r, model - reducedNew[row]);

        if (fAngleIndex[0] >= 0) {
            // F depends on the angles only through R, so each angle's entry is m times the row of
            // its derivative matrix applied to x~.
            system.AddToA(r, fAngleIndex[0], fScale * rowTimes(fDOmega, row));
        }
        if (fAngleIndex[1] >= 0) {
            system.AddToA(r, fAngleIndex[1], fScale * rowTimes(fDPhi, row));
        }
        if (fAngleIndex[2] >= 0) {
            system.AddToA(r, fAngleIndex[2], fScale * rowTimes(fDKappa, row));
        }
        // The translation of the same row enters with 1, the other two with 0 (nothing to add).
        if (fTranslationIndex[row] >= 0) {
            system.AddToA(r, fTranslationIndex[row], 1.0);
        }
        if (fScaleIndex >= 0) {
            // dF/dm is R x~ itself, without the factor m.
            system.AddToA(r, fScaleIndex, rotated);
        }
        // Every call adds rather than sets, so the system has to be zeroed first (SetUp in
        // SizeAndFill), or the entries of a second fill would be doubled.
        system.AddToP(r, r, 1.0);
    }
}

namespace {

// <P, Q> = sum of P_ij Q_ij.
double Inner(const double (&p)[3][3], const double (&q)[3][3]) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            sum += p[i][j] * q[i][j];
        }
    }
    return sum;
}

// P Q.
void Product(const double (&p)[3][3], const double (&q)[3][3], double (&out)[3][3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = p[i][0] * q[0][j] + p[i][1] * q[1][j] + p[i][2] * q[2][j];
        }
    }
}

// P v.
void Product(const double (&p)[3][3], const double (&v)[3], double (&out)[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = p[i][0] * v[0] + p[i][1] * v[1] + p[i][2] * v[2];
    }
}

double Dot(const double (&a)[3], const double (&b)[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void TPointPairRowBuilder::FormNormalEquations(const TCycleSums& sums, TMatrix& normal,
                                               TColumnVector& atw) const {
    const int u = fParameterCount;
    normal.Resize(u, u);
    normal.SetDefined(1);
    atw.Resize(u);
    atw.SetDefined(1);
    const TCycleSums::TMoments& moments = sums.GetMoments();
    // S and the first moments are about the sums' own centroids, which can differ from the
    // builder's when observations were removed after Prepare.
    const double(&s)[3][3] = moments.fSums.fOldScatter;
    const double(&f)[3] = moments.fOldFirst;
    const double(&bigF)[3] = moments.fNewFirst;
    const double n = static_cast<double>(moments.fSums.fCount);

    // m R, so that Misfit returns E = m R S - C.
    double scaled[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            scaled[i][j] = fScale * fR[i][j];
        }
    }
    double e[3][3];
    // E comes from the unrounded moments because near the solution m R S and C share most of their
    // digits, and subtracting the rounded S and C would lose them.
    sums.Misfit(scaled, e);
    const double(*derivatives[3])[3][3] = {&fDOmega, &fDPhi, &fDKappa};
    double ds[3][3][3];
    double df[3][3];
    // D_k S and D_k f are formed once per angle and reused by every entry that involves that
    // angle.
    for (int k = 0; k < 3; ++k) {
        Product(*derivatives[k], s, ds[k]);
        Product(*derivatives[k], f, df[k]);
    }
    double rs[3][3];
    Product(fR, s, rs);
    double rf[3];
    Product(fR, f, rf);

    // Upper triangle by the parameters' indices, then mirrored.
    const auto set = [&normal](int i, int j, double value) {
        if (i >= 0 && j >= 0) {
            normal.ElementRef(i < j ? i : j, i < j ? j : i) = value;
        }
    };
    const auto setRight = [&atw](int i, double value) {
        if (i >= 0) {
            atw.ElementRef(i) = value;
        }
    };
    for (int k = 0; k < 3; ++k) {
        // Only l >= k: S is symmetric, so <D_l, D_k S> = <D_k, D_l S>, and the lower half comes
        // from the mirroring below.
        for (int l = k; l < 3; ++l) {
            set(fAngleIndex[k], fAngleIndex[l], fScale * fScale * Inner(*derivatives[l], ds[k]));
        }
        for (int c = 0; c < 3; ++c) {
            set(fAngleIndex[k], fTranslationIndex[c], fScale * df[k][c]);
        }
        set(fAngleIndex[k], fScaleIndex, fScale * Inner(fR, ds[k]));
        // The term t . D_k f is small, since f is zero but for the rounding of the centroids.
        setRight(fAngleIndex[k], fScale * (Inner(*derivatives[k], e) + Dot(fT, df[k])));
    }
    for (int c = 0; c < 3; ++c) {
        set(fTranslationIndex[c], fTranslationIndex[c], n);
        set(fTranslationIndex[c], fScaleIndex, rf[c]);
        // m R f + n t is summed first and then F, the sum of X~, is subtracted, matching the order
        // of w = F - X~ in each row.
        setRight(fTranslationIndex[c], (fScale * rf[c] + n * fT[c]) - bigF[c]);
    }
    set(fScaleIndex, fScaleIndex, Inner(fR, rs));
    setRight(fScaleIndex, Inner(fR, e) + Dot(fT, rf));
    // Copies every element above the diagonal to its mirror, so N comes out symmetric.
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < i; ++j) {
            normal.ElementRef(i, j) = normal.GetElement(j, i);
        }
    }
}

void TPointPairRowBuilder::ResidualMap(const TColumnVector& dx,
                                       TCycleSums::TResidualMap& map) const {
    // A held parameter has no element in dx and contributes a zero increment.
    const auto increment = [&dx](int index) { return index >= 0 ? dx.GetElement(index) : 0.0; };
    const double dm = increment(fScaleIndex);
    const double turns[3] = {increment(fAngleIndex[0]), increment(fAngleIndex[1]),
                             increment(fAngleIndex[2])};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double derivative =
                turns[0] * fDOmega[i][j] + turns[1] * fDPhi[i][j] + turns[2] * fDKappa[i][j];
            // The linearised map m R + dm R + m sum dx_k D_k, without the products of two
            // increments, just as v = A dx + w; e.g. m = 1, R = I, dm = 0.001 and no turns give
            // 1.001 I.
            map.fMap[i][j] = fScale * fR[i][j] + dm * fR[i][j] + fScale * derivative;
        }
        map.fOffset[i] = fT[i] + increment(fTranslationIndex[i]);
    }
}

TDesignBuilder::TDesignBuilder(TEstimationModel& model, TLeastSquaresSystem& system)
    : fModel(model), fSystem(system) {}

void TDesignBuilder::SizeAndFill() {
    const int u = fModel.GetParameterCount();
    const int n = fModel.GetRowCount();
    // n rows and an n x n weight matrix, whose diagonal FillRows sets to 1.0 for each row.
    fSystem.SetUp(u, n, n, 0);
    FillRows();
}

void TDesignBuilder::FillRows() {
    // One builder per fill, so the sines, cosines and derivative matrices are formed once for all
    // observations.
    const TPointPairRowBuilder rows(fModel);
    for (const TPointPairObservation& observation : fModel.GetObservations()) {
        // Inactive observations get no rows; Prepare gives them no row index for this cycle.
        if (observation.IsActive() != 0) {
            rows.FillRows(observation, fSystem);
        }
    }
}

} // namespace kelvo
