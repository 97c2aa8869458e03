#ifndef KELVO_TESTS_APP_CLOSEDFORM_H
#define KELVO_TESTS_APP_CLOSEDFORM_H

#include <cmath>
#include <utility>
#include <vector>

#include "app/estimation/estimationfixture.h"

namespace kelvo {
namespace testing {

// The least-squares similarity X = m R x + T in closed form, as an independent reference:
// Horn's unit-quaternion method. With centroid-reduced coordinates x~ and X~ and
// S(a, b) = sum of x~_a X~_b, the rotation maximising sum X~ . R x~ is that of the
// eigenvector of the greatest eigenvalue lambda of Horn's symmetric 4 x 4 matrix; then
// m = lambda / sum |x~|^2 when the scale is free (m = 1 otherwise; the rotation does not
// depend on m), and T = X_mean - m R x_mean. This minimises sum |X - m R x - T|^2, the
// residuals measured in the new system, as the iteration does.
struct TClosedFormSimilarity {
    double r[3][3];
    double scale;
    double t[3];
};

// Eigenvalues and eigenvectors of a symmetric 4 x 4 matrix by cyclic Jacobi rotations; a is
// destroyed (its diagonal ends up holding the eigenvalues), column k of v is the eigenvector
// of a[k][k].
inline void JacobiEigen(double a[4][4], double v[4][4]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        double scale = 0.0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                (i == j ? scale : off) += a[i][j] * a[i][j];
            }
        }
        if (off <= 1e-32 * scale) {
            return;
        }
        for (int p = 0; p < 3; ++p) {
            for (int q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0.0) {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
}

inline TClosedFormSimilarity FitSimilarity(const std::vector<TVec3>& oldPoints,
                                           const std::vector<TVec3>& newPoints, bool scaleFree) {
    const double count = static_cast<double>(oldPoints.size());
    double xm[3] = {0, 0, 0};
    double ym[3] = {0, 0, 0};
    for (std::size_t i = 0; i < oldPoints.size(); ++i) {
        xm[0] += oldPoints[i].x / count;
        xm[1] += oldPoints[i].y / count;
        xm[2] += oldPoints[i].z / count;
        ym[0] += newPoints[i].x / count;
        ym[1] += newPoints[i].y / count;
        ym[2] += newPoints[i].z / count;
    }
    double s[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double oldSquares = 0.0;
    for (std::size_t i = 0; i < oldPoints.size(); ++i) {
        const double a[3] = {oldPoints[i].x - xm[0], oldPoints[i].y - xm[1],
                             oldPoints[i].z - xm[2]};
        const double b[3] = {newPoints[i].x - ym[0], newPoints[i].y - ym[1],
                             newPoints[i].z - ym[2]};
        for (int j = 0; j < 3; ++j) {
            oldSquares += a[j] * a[j];
            for (int k = 0; k < 3; ++k) {
                s[j][k] += a[j] * b[k];
            }
        }
    }
    const double sxx = s[0][0], sxy = s[0][1], sxz = s[0][2];
    const double syx = s[1][0], syy = s[1][1], syz = s[1][2];
    const double szx = s[2][0], szy = s[2][1], szz = s[2][2];
    double n[4][4] = {
        {sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
        {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
        {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
        {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz},
    };
    double v[4][4];
    JacobiEigen(n, v);
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (n[k][k] > n[best][best]) {
            best = k;
        }
    }
    const double q0 = v[0][best], qx = v[1][best], qy = v[2][best], qz = v[3][best];

    TClosedFormSimilarity fit;
    fit.r[0][0] = q0 * q0 + qx * qx - qy * qy - qz * qz;
    fit.r[0][1] = 2.0 * (qx * qy - q0 * qz);
    fit.r[0][2] = 2.0 * (qx * qz + q0 * qy);
    fit.r[1][0] = 2.0 * (qy * qx + q0 * qz);
    fit.r[1][1] = q0 * q0 - qx * qx + qy * qy - qz * qz;
    fit.r[1][2] = 2.0 * (qy * qz - q0 * qx);
    fit.r[2][0] = 2.0 * (qz * qx - q0 * qy);
    fit.r[2][1] = 2.0 * (qz * qy + q0 * qx);
    fit.r[2][2] = q0 * q0 - qx * qx - qy * qy + qz * qz;
    fit.scale = scaleFree ? n[best][best] / oldSquares : 1.0;
    for (int i = 0; i < 3; ++i) {
        fit.t[i] =
            ym[i] - fit.scale * (fit.r[i][0] * xm[0] + fit.r[i][1] * xm[1] + fit.r[i][2] * xm[2]);
    }
    return fit;
}

} // namespace testing
} // namespace kelvo

#endif
