#include "estimation/tclosedformsimilarity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "estimation/testimationmodel.h"
#include "estimation/tobservationlist.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {

namespace {

const double kEpsilon = std::numeric_limits<double>::epsilon();

TMatrix ToMatrix(const double (&a)[3][3]) {
    TMatrix m(3, 3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m.ElementRef(i, j) = a[i][j];
        }
    }
    return m;
}

double Determinant(const TMatrix& m) {
    const auto e = [&m](int i, int j) { return m.GetElement(i, j); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// Whether count reduced positions with the scatter matrix (sum of x~ x~^T) coincide or lie on
// one line. Its singular values s0 >= s1 >= s2 are the variances along the principal axes,
// times count.
// - Coincident: the rms spread sqrt(s0 / count) is within 1024 epsilon of the largest
//   centroid coordinate: a reduced coordinate carries a rounding error of a few epsilon
//   times the coordinate, so such points are one point as far as the arithmetic can tell.
// - On one line: the rotation block of the normal equations has the eigenvalues s0 + s1,
//   s0 + s2 and s1 + s2 (times m^2). When the smallest is below 64 epsilon times the
//   largest, the rotation about the line rests on the last bits of the sums: TMatrix counts
//   a system as singular from about 7 epsilon on, and the margin of three bits keeps the
//   verdict from hanging on the rounding of the scatter.
// False also when the scatter cannot be decomposed (the caller then finds the
// cross-covariance undecomposable too).
bool CoincidentOrCollinear(const double (&scatter)[3][3], std::size_t count,
                           double centroidMagnitude) {
    TMatrix m = ToMatrix(scatter);
    TMatrix u;
    TMatrix v;
    TColumnVector s;
    if (!m.SingularValueDecomposition(u, s, v)) {
        return false;
    }
    const double s0 = s.GetElement(0);
    const double s1 = s.GetElement(1);
    const double s2 = s.GetElement(2);
    const double spread = std::sqrt(s0 / static_cast<double>(count));
    return spread <= 1024.0 * kEpsilon * centroidMagnitude ||
           s1 + s2 <= 64.0 * kEpsilon * (s0 + s1);
}

double LargestComponent(const TPositionVector& v) {
    return std::max(
        {std::fabs(v.GetComponent(0)), std::fabs(v.GetComponent(1)), std::fabs(v.GetComponent(2))});
}

} // namespace

TClosedFormSimilarity::TClosedFormSimilarity()
    : fStatus(TStatus::kUndetermined), fR{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
      fScale(1.0) {}

void TSimilaritySums::Add(const double oldReduced[3], const double newReduced[3]) {
    ++fCount;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            fCross[i][j] += newReduced[i] * oldReduced[j];
            fOldScatter[i][j] += oldReduced[i] * oldReduced[j];
            fNewScatter[i][j] += newReduced[i] * newReduced[j];
        }
    }
}

TSimilaritySums TSimilaritySums::Without(const double oldReduced[3],
                                         const double newReduced[3]) const {
    TSimilaritySums less = *this;
    less.fCount = fCount - 1;
    const double share = static_cast<double>(fCount) / static_cast<double>(fCount - 1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            less.fCross[i][j] -= share * newReduced[i] * oldReduced[j];
            less.fOldScatter[i][j] -= share * oldReduced[i] * oldReduced[j];
            less.fNewScatter[i][j] -= share * newReduced[i] * newReduced[j];
        }
    }
    return less;
}

TClosedFormSimilarity::TStatus TClosedFormSimilarity::Compute(const TObservationList& observations,
                                                              bool scaleFree) {
    // Cross-covariance H = sum X~ x~^T (Umeyama's Sigma_xy of eq. 38, times n, with his y the
    // new and his x the old positions) and the scatter of each set.
    TSimilaritySums sums;
    const TPositionVector& oldCentroid = observations.GetOldCentroid();
    const TPositionVector& newCentroid = observations.GetNewCentroid();
    sums.fOldMagnitude = LargestComponent(oldCentroid);
    sums.fNewMagnitude = LargestComponent(newCentroid);
    for (const TPointPairObservation& observation : observations) {
        if (observation.IsActive() == 0) {
            continue;
        }
        double a[3];
        double b[3];
        for (int c = 0; c < 3; ++c) {
            a[c] = observation.GetOldPosition().GetComponent(c) - oldCentroid.GetComponent(c);
            b[c] = observation.GetNewPosition().GetComponent(c) - newCentroid.GetComponent(c);
        }
        sums.Add(a, b);
    }
    return Compute(sums, scaleFree);
}

TClosedFormSimilarity::TStatus TClosedFormSimilarity::Compute(const TSimilaritySums& sums,
                                                              bool scaleFree) {
    fCount = sums.fCount;
    if (fCount == 0) {
        fStatus = TStatus::kUndetermined;
        return fStatus;
    }
    if (CoincidentOrCollinear(sums.fOldScatter, fCount, sums.fOldMagnitude) ||
        CoincidentOrCollinear(sums.fNewScatter, fCount, sums.fNewMagnitude)) {
        fStatus = TStatus::kCoincidentOrCollinear;
        return fStatus;
    }
    const double oldSquares =
        sums.fOldScatter[0][0] + sums.fOldScatter[1][1] + sums.fOldScatter[2][2];

    // H = U D V^T (eq. 38); R = U S V^T (eq. 40) with S = diag(1, 1, -1) when
    // det(U) det(V) < 0, otherwise the identity (eq. 39, and eq. 43 for the planar case of
    // rank 2, where det H = 0): the reflection that fits best is turned into the proper
    // rotation that fits best. m = tr(D S) / sum |x~|^2 (eq. 42).
    TMatrix hMatrix = ToMatrix(sums.fCross);
    TMatrix u;
    TMatrix v;
    TColumnVector d;
    if (!hMatrix.SingularValueDecomposition(u, d, v) || !(d.GetElement(0) > 0.0)) {
        fStatus = TStatus::kUndetermined;
        return fStatus;
    }
    const double last = Determinant(u) * Determinant(v) < 0.0 ? -1.0 : 1.0;
    const double signs[3] = {1.0, 1.0, last};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += u.GetElement(i, k) * signs[k] * v.GetElement(j, k);
            }
            fR[i][j] = sum;
        }
    }
    const double trace = d.GetElement(0) + d.GetElement(1) + last * d.GetElement(2);
    fScale = scaleFree ? trace / oldSquares : 1.0;
    fStatus = TStatus::kSolved;
    return fStatus;
}

bool TClosedFormSimilarity::Agrees(const TEstimationModel& model, double tolerance) const {
    if (fStatus != TStatus::kSolved) {
        return false;
    }
    double r[3][3];
    model.GetOrientation().GetCurrentRotation(r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!(std::fabs(r[i][j] - fR[i][j]) <= tolerance)) {
                return false;
            }
        }
    }
    return model.GetScale().IsFree(0) == 0 ||
           std::fabs(model.GetScale().GetCurrent().GetValue() - fScale) <= tolerance;
}

void TClosedFormSimilarity::SetModelStart(TEstimationModel& model) const {
    if (fStatus != TStatus::kSolved) {
        return;
    }
    model.GetOrientation().SetCurrentRotation(fR);
    if (model.GetScale().IsFree(0) != 0) {
        model.GetScale().SetCurrent(TScalar(fScale));
    }
}

} // namespace kelvo
