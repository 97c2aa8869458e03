#ifndef KELVO_APP_TSIMILARITYFIT_H
#define KELVO_APP_TSIMILARITYFIT_H

namespace kelvo {

// The least-squares similarity between two point sets in closed form (the unit-quaternion
// solution), from sums over the points alone.
//
// With the old positions xi and the new positions XI of the points both reduced to their
// centroids, the cross sums S(a, b) = sum of xi_a XI_b (a, b = x, y, z) and the sum of
// |xi|^2: the rotation R that maximises sum XI . R xi is that of the unit eigenvector of the
// greatest eigenvalue lambda of a symmetric 4 x 4 matrix formed from S; then m = lambda /
// sum |xi|^2, or m = 1 with the scale held (the rotation does not depend on m). Together they
// minimise sum |XI - m R xi|^2, the residuals measured in the new system with unit weights,
// as the estimation measures them; the translation follows as X_mean - m R x_mean. R is a
// proper rotation (determinant +1) and is applied as R xi, like TRotationMatrix.
class TSimilarityFit {
public:
    // R and m from the sums (cross[a][b] = S(a, b), metres squared). False, rotation and
    // scale untouched, when the sums are not finite, the old points have no extent, or the
    // rotation is not unique: the two greatest eigenvalues agree to rounding, as for points on
    // one line or fewer than three distinct points.
    static bool Fit(const double cross[3][3], double oldSquares, bool scaleFree,
                    double rotation[3][3], double& scale);
};

} // namespace kelvo

#endif
