/*
 * Turns a position's 3 x 3 covariance into standard deviations, a 3D confidence ellipsoid and a
 * horizontal confidence ellipse. The constructor computes the chi^2 quantiles for 3 and 2 degrees
 * of freedom once. Compute reads the lower triangle into a matrix, takes its eigen decomposition
 * for the ellipsoid and then calls PlanEllipse for the plan ellipse.
 */
#include "estimation/tconfidenceregion.h"

#include <algorithm>
#include <cmath>

#include "estimation/thypothesistests.h"
#include "numeric/tmatrix.h"

namespace kelvo {

namespace {

const double kPi = 3.14159265358979323846;

} // namespace

TConfidenceRegion::TConfidenceRegion(double confidence)
    : fConfidence(confidence), fChiSquared3(THypothesisTests::ChiSquaredQuantile(confidence, 3.0)),
      fChiSquared2(THypothesisTests::ChiSquaredQuantile(confidence, 2.0)) {}

bool TConfidenceRegion::Compute(const double (&covariance)[3][3],
                                TPointPrecision& precision) const {
    TMatrix matrix(3, 3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The lower triangle, mirrored.
            const double value = i >= j ? covariance[i][j] : covariance[j][i];
            // One non-finite element rejects the whole covariance before any eigenvalue work, and
            // precision is left untouched.
            if (!std::isfinite(value)) {
                return false;
            }
            matrix.ElementRef(i, j) = value;
        }
    }
    TColumnVector values;
    TMatrix vectors;
    if (!matrix.SymmetricEigen(values, vectors)) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        precision.fSigma[c] = std::sqrt(std::max(0.0, covariance[c][c]));
    }
    // Ascending eigenvalues: the ellipsoid's first axis is the last eigenvector.
    for (int k = 0; k < 3; ++k) {
        const int column = 2 - k;
        precision.fSemiAxes[k] = std::sqrt(fChiSquared3 * std::max(0.0, values.GetElement(column)));
        int largest = 0;
        for (int c = 1; c < 3; ++c) {
            if (std::fabs(vectors.GetElement(c, column)) >
                std::fabs(vectors.GetElement(largest, column))) {
                largest = c;
            }
        }
        // An eigenvector's sign is arbitrary, so fixing it makes the axes repeatable; for example
        // (0.6, -0.8, 0) becomes (-0.6, 0.8, 0).
        const double sign = vectors.GetElement(largest, column) < 0.0 ? -1.0 : 1.0;
        for (int c = 0; c < 3; ++c) {
            precision.fAxes[k][c] = sign * vectors.GetElement(c, column);
        }
    }
    PlanEllipse(covariance, precision.fEllipseA, precision.fEllipseB, precision.fOrientation);
    return true;
}

void TConfidenceRegion::PlanEllipse(const double (&covariance)[3][3], double& a, double& b,
                                    double& orientation) const {
    // The plan block [[sxx, sxy], [sxy, syy]]: lambda = mean +- sqrt(half difference^2 +
    // sxy^2), the major axis at half the angle atan2(2 sxy, sxx - syy).
    const double sxx = covariance[0][0];
    const double syy = covariance[1][1];
    const double sxy = covariance[1][0];
    const double mean = 0.5 * (sxx + syy);
    // Example: sxx = 4, syy = 1, sxy = 0 gives mean 2.5 and radius 1.5, so the eigenvalues are 4
    // and 1 and a = 2 sqrt(chi^2_2).
    const double radius = std::hypot(0.5 * (sxx - syy), sxy);
    a = std::sqrt(fChiSquared2 * std::max(0.0, mean + radius));
    b = std::sqrt(fChiSquared2 * std::max(0.0, mean - radius));
    // Half of atan2 lies in (-100, 100] gon after the 200 / pi conversion. With sxx = syy and sxy
    // > 0 it gives 50 gon.
    double gon = 0.5 * std::atan2(2.0 * sxy, sxx - syy) * 200.0 / kPi;
    if (gon < 0.0) {
        gon += 200.0;
    }
    // Adding 200 to a tiny negative angle can round to exactly 200.0, which is folded back to 0 to
    // keep the range [0, 200).
    orientation = gon >= 200.0 ? 0.0 : gon;
}

} // namespace kelvo
