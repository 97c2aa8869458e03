#ifndef KELVO_APP_ESTIMATION_TCLOSEDFORMSIMILARITY_H
#define KELVO_APP_ESTIMATION_TCLOSEDFORMSIMILARITY_H

#include <cstddef>

namespace kelvo {

class TEstimationModel;
class TObservationList;

// The sums over a set of point pairs that fix their least-squares similarity: the number of
// pairs and the cross and scatter sums of the old positions x~ and the new positions X~, both
// reduced to the set's centroids (metres squared).
struct TSimilaritySums {
    std::size_t fCount = 0;
    double fCross[3][3] = {};      // sum X~ x~^T: row new, column old
    double fOldScatter[3][3] = {}; // sum x~ x~^T
    double fNewScatter[3][3] = {}; // sum X~ X~^T
    // The largest coordinate of each centroid: the reduced coordinates carry a rounding error
    // of a few epsilon times it.
    double fOldMagnitude = 0.0;
    double fNewMagnitude = 0.0;

    // Adds a pair, its positions reduced to the set's centroids.
    void Add(const double oldReduced[3], const double newReduced[3]);
    // The sums of the set without one of its pairs, given reduced to this set's centroids.
    // Without it the centroids move by -x~ / (n - 1) and -X~ / (n - 1), so each sum about
    // the new centroids loses n / (n - 1) times the pair's own product: O(1), and exact up
    // to rounding. Needs fCount >= 2.
    TSimilaritySums Without(const double oldReduced[3], const double newReduced[3]) const;
};

// The least-squares similarity of the active observations in closed form, by the singular
// value decomposition of their cross-covariance (S. Umeyama, "Least-squares estimation of
// transformation parameters between two point patterns", IEEE Trans. Pattern Analysis and
// Machine Intelligence 13(4), 1991, pp. 376-380): R and m minimise
// sum |X~ - m R x~|^2 over the centroid-reduced new positions X~ and old positions x~ with
// R a proper rotation (det R = +1) and m > 0. It serves each estimation cycle as the start
// and the judge of the iteration. One pass over the observations, O(n); the decompositions
// are of 3 x 3 matrices (TMatrix).
//
// Also tells whether the points determine a rotation at all: when the old or the new
// positions coincide or lie on one line, a rotation about that line is free and the normal
// equations of every parametrisation are singular.
class TClosedFormSimilarity {
public:
    enum class TStatus {
        kSolved,
        // The old or the new active positions coincide, or lie on one line, within the
        // rounding of their coordinates.
        kCoincidentOrCollinear,
        // The points are spread in both systems, yet do not fix the rotation: their
        // cross-covariance is zero, or its decomposition failed (non-finite sums).
        kUndetermined,
    };

    // Identity, m = 1, status kUndetermined.
    TClosedFormSimilarity();

    // From the active observations of the list, reduced to its centroids (the ones Prepare
    // computed). With scaleFree m = tr(D S) / sum |x~|^2 (eq. 42), otherwise m = 1; R does not
    // depend on m. Returns the status; R and m are kept from before unless it is kSolved.
    TStatus Compute(const TObservationList& observations, bool scaleFree);
    // The same from the sums of a set of pairs (for instance a set less one pair).
    TStatus Compute(const TSimilaritySums& sums, bool scaleFree);

    TStatus GetStatus() const { return fStatus; }
    // Element (row, col) of R, 0 <= row, col < 3 (not checked).
    double GetRotation(int row, int col) const { return fR[row][col]; }
    double GetScale() const { return fScale; }
    // The number of active observations of the last Compute.
    std::size_t GetCount() const { return fCount; }

    // True when the model's current rotation (from omega, phi, kappa) and, if free, its scale
    // lie within tolerance of R and m, element by element; false unless kSolved.
    bool Agrees(const TEstimationModel& model, double tolerance) const;
    // The model's angles become those of R (TOrientationParameters::SetCurrentRotation) and,
    // when the scale is free, its scale m; nothing changes unless kSolved.
    void SetModelStart(TEstimationModel& model) const;

private:
    TStatus fStatus;
    double fR[3][3];
    double fScale;
    std::size_t fCount = 0;
};

} // namespace kelvo

#endif
