/*
 * Keeps point-pair observations in insertion order and derives the centroids of their new and old
 * positions over the active ones. Clear resets both centroids to zero vectors. ComputeCentroids
 * must be called again after observations or active flags change, or the centroids go stale.
 */
#include "estimation/tobservationlist.h"

namespace kelvo {

TObservationList::TObservationList() : fNewCentroid(0), fOldCentroid(0) {}

void TObservationList::Add(const TPointPairObservation& observation) {
    fObservations.push_back(observation);
}

void TObservationList::Clear() {
    fObservations.clear();
    fNewCentroid = TPositionVector(0);
    fOldCentroid = TPositionVector(0);
}

std::size_t TObservationList::CountActive() const {
    std::size_t count = 0;
    for (const TPointPairObservation& observation : fObservations) {
        count += observation.IsActive() != 0 ? 1 : 0;
    }
    return count;
}

bool TObservationList::ComputeCentroids() {
    double newSum[3] = {0.0, 0.0, 0.0};
    double oldSum[3] = {0.0, 0.0, 0.0};
    std::size_t count = 0;
    for (const TPointPairObservation& observation : fObservations) {
        if (observation.IsActive() == 0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            newSum[c] += observation.GetNewPosition().GetComponent(c);
            oldSum[c] += observation.GetOldPosition().GetComponent(c);
        }
        ++count;
    }
    // Returning before the division keeps the previous centroids instead of using a 1/0 factor.
    if (count == 0) {
        return false;
    }
    // For example, two active pairs with new x of 10 and 14 give a sum of 24, a factor of 0.5 and
    // a centroid x of 12.
    const double factor = 1.0 / static_cast<double>(count);
    fNewCentroid = TPositionVector(newSum[0] * factor, newSum[1] * factor, newSum[2] * factor, 0);
    fOldCentroid = TPositionVector(oldSum[0] * factor, oldSum[1] * factor, oldSum[2] * factor, 0);
    return true;
}

} // namespace kelvo
