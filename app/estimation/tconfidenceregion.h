#ifndef KELVO_APP_ESTIMATION_TCONFIDENCEREGION_H
#define KELVO_APP_ESTIMATION_TCONFIDENCEREGION_H

namespace kelvo {

// What a position's 3 x 3 covariance (metres squared; x, y plan, the third coordinate height)
// says at a confidence p: the standard deviations, the 3D confidence ellipsoid and the
// horizontal confidence ellipse of the plan block.
struct TPointPrecision {
    double fSigma[3] = {}; // metres
    // The ellipsoid: semi-axes sqrt(chi^2_3(p) lambda_k) in descending order (metres) and the
    // unit axes as rows, each turned so that its component of greatest magnitude is positive
    // (of equal magnitudes the first).
    double fSemiAxes[3] = {};
    double fAxes[3][3] = {};
    // The ellipse: semi-axes sqrt(chi^2_2(p) lambda) of the 2 x 2 plan block (metres, a >= b)
    // and the direction of a in gon, from +x towards +y, in [0, 200).
    double fEllipseA = 0.0;
    double fEllipseB = 0.0;
    double fOrientation = 0.0;
};

// The confidence regions of one confidence level; the chi^2 quantiles are computed once.
class TConfidenceRegion {
public:
    // confidence in (0, 1).
    explicit TConfidenceRegion(double confidence);
    double GetConfidence() const { return fConfidence; }
    double GetChiSquared3() const { return fChiSquared3; }
    double GetChiSquared2() const { return fChiSquared2; }
    // The figures of a symmetric covariance (its lower triangle is read). False for a
    // covariance with a non-finite element; eigenvalues below 0 by rounding count as 0.
    bool Compute(const double (&covariance)[3][3], TPointPrecision& precision) const;
    // The horizontal ellipse alone (fEllipseA, fEllipseB, fOrientation of Compute), from the
    // plan block in closed form.
    void PlanEllipse(const double (&covariance)[3][3], double& a, double& b,
                     double& orientation) const;

private:
    double fConfidence;
    double fChiSquared3;
    double fChiSquared2;
};

} // namespace kelvo

#endif
