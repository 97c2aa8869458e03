#include "tsimilarityfit.h"

#include <cmath>
#include <limits>

#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {

bool TSimilarityFit::Fit(const double cross[3][3], double oldSquares, bool scaleFree,
                         double rotation[3][3], double& scale) {
    const double sxx = cross[0][0], sxy = cross[0][1], sxz = cross[0][2];
    const double syx = cross[1][0], syy = cross[1][1], syz = cross[1][2];
    const double szx = cross[2][0], szy = cross[2][1], szz = cross[2][2];
    // For a unit quaternion q, sum XI . R(q) xi = q^T K q: the greatest eigenvalue of K is
    // the maximum and its eigenvector the rotation.
    const double k[4][4] = {
        {sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
        {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
        {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
        {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz},
    };
    TMatrix matrix(4, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            matrix.ElementRef(i, j) = k[i][j];
        }
    }
    TColumnVector values;
    TMatrix vectors;
    if (!(oldSquares > 0.0) || !std::isfinite(oldSquares) ||
        !matrix.SymmetricEigen(values, vectors)) {
        return false;
    }
    // Eigenvalues ascend: the greatest is the last. A gap to the next of the order of the
    // rounding of K leaves the rotation about some axis undetermined.
    const double greatest = values.GetElement(3);
    const double size = std::fabs(values.GetElement(0)) + std::fabs(greatest);
    if (!(greatest - values.GetElement(2) > 64.0 * std::numeric_limits<double>::epsilon() * size)) {
        return false;
    }
    const double q0 = vectors.GetElement(0, 3), qx = vectors.GetElement(1, 3);
    const double qy = vectors.GetElement(2, 3), qz = vectors.GetElement(3, 3);
    rotation[0][0] = q0 * q0 + qx * qx - qy * qy - qz * qz;
    rotation[0][1] = 2.0 * (qx * qy - q0 * qz);
    rotation[0][2] = 2.0 * (qx * qz + q0 * qy);
    rotation[1][0] = 2.0 * (qy * qx + q0 * qz);
    rotation[1][1] = q0 * q0 - qx * qx + qy * qy - qz * qz;
    rotation[1][2] = 2.0 * (qy * qz - q0 * qx);
    rotation[2][0] = 2.0 * (qz * qx - q0 * qy);
    rotation[2][1] = 2.0 * (qz * qy + q0 * qx);
    rotation[2][2] = q0 * q0 - qx * qx - qy * qy + qz * qz;
    scale = scaleFree ? greatest / oldSquares : 1.0;
    return true;
}

} // namespace kelvo
