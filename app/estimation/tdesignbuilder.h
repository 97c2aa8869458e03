#ifndef KELVO_APP_ESTIMATION_TDESIGNBUILDER_H
#define KELVO_APP_ESTIMATION_TDESIGNBUILDER_H

#include "estimation/tcyclesums.h"

namespace kelvo {

class TColumnVector;
class TEstimationModel;
class TLeastSquaresSystem;
class TMatrix;
class TPointPairObservation;

// Fills the three rows of one active observation at the model's current parameter values
// (omega, phi, kappa in radians, t in metres, m), with the reduced coordinates
// (xi, eta, zeta) = x - x_mean and (XI, ETA, ZETA) = X - X_mean of the model's centroids:
// - misclosure w = F - (XI, ETA, ZETA) with the model value F = m R (xi, eta, zeta) + t;
// - design entries dF/d(parameter) in the free parameters' columns: m (dR/dangle) (xi, eta,
//   zeta) for the angles, 1 for the translation component of the same row, and
//   R (xi, eta, zeta) for the scale when it is free. With the model's orientation increments
//   kAboutCurrentRotation, dR/dangle is G R instead, G the derivative of R1, R2 or R3 at 0
//   (a small turn about the x, y or z axis applied to the current R);
// - weight 1.0 on the diagonal of P.
// R is the rotation matrix of the transformation (TRotationMatrix, convention 0), so the
// model value uses the same R as the final transformation; the sines and cosines of the
// derivatives are formed here once per builder. The same rows, summed over the pairs kept in
// a TCycleSums, give their normal equations and residuals from the sums' moments in O(1)
// (FormNormalEquations, ResidualMap).
class TPointPairRowBuilder {
public:
    // Takes a copy of the model's current values, indices and centroids: the rows it fills
    // follow the model as it was when the builder was made.
    explicit TPointPairRowBuilder(const TEstimationModel& model);
    virtual ~TPointPairRowBuilder() = default;

    // Adds the observation's rows r, r + 1, r + 2 (r its row index) into the system.
    virtual void FillRows(const TPointPairObservation& observation,
                          TLeastSquaresSystem& system) const;

    // N = A^T A (u x u) and A^T w (u elements) of the pairs kept in the sums, formed from
    // their moments (TCycleSums) instead of their rows: each element is the sum over the
    // pairs of the same products, grouped by the pairs' coordinates. With F = m R x~ + t, a
    // pair's rows are m D_k x~ for angle k (D_k the derivative of R used by FillRows), the
    // unit vectors for t and R x~ for m, and w = F - X~; so, with S, C, the first moments f
    // and the count n, and <P, Q> = sum of P_ij Q_ij:
    //   N(k, l) = m^2 <D_l, D_k S>, N(k, m) = m <R, D_k S>, N(m, m) = <R, R S>,
    //   N(k, t) = m D_k f, N(t, t) = n I, N(t, m) = R f;
    //   A^T w: m (<D_k, E> + t . D_k f), m R f + n t - F, <R, E> + t . R f,
    // with E = m R S - C (TCycleSums::Misfit, from the unrounded moments). Rounding aside, the
    // same as filling the rows of those pairs and forming their normal equations; O(1). The
    // centroids are the sums' own.
    void FormNormalEquations(const TCycleSums& sums, TMatrix& normal, TColumnVector& atw) const;
    // v = A dx + w of every pair, at these values and the increments dx (u elements), as a
    // map of its reduced positions: v = (m R + dm R + m sum dx_k D_k) x~ + (t + dt) - X~.
    void ResidualMap(const TColumnVector& dx, TCycleSums::TResidualMap& map) const;

private:
    // fDOmega, fDPhi, fDKappa as the derivatives of R by omega, phi, kappa at these angles.
    void SetAngleDerivatives(double omega, double phi, double kappa);
    // fDOmega, fDPhi, fDKappa as G1 R, G2 R, G3 R from fR.
    void SetTurnDerivatives();

    double fR[3][3];
    double fDOmega[3][3];
    double fDPhi[3][3];
    double fDKappa[3][3];
    double fScale;
    double fT[3];
    double fOldCentroid[3];
    double fNewCentroid[3];
    int fAngleIndex[3];
    int fTranslationIndex[3];
    int fScaleIndex;
    int fParameterCount;
};

// Sets up and fills the least-squares system of one iteration from the model. Holds the
// model and the system, owning neither.
class TDesignBuilder {
public:
    TDesignBuilder(TEstimationModel& model, TLeastSquaresSystem& system);
    TDesignBuilder(const TDesignBuilder&) = delete;
    TDesignBuilder& operator=(const TDesignBuilder&) = delete;
    virtual ~TDesignBuilder() = default;

    // Sets the system up with the model's (u, n, n, 0), which zeroes or remakes it, then
    // fills the rows.
    virtual void SizeAndFill();
    // The three rows of every active observation, in list order.
    virtual void FillRows();
    virtual TEstimationModel& GetModel() { return fModel; }

private:
    TEstimationModel& fModel;
    TLeastSquaresSystem& fSystem;
};

} // namespace kelvo

#endif
