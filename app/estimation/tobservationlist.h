#ifndef KELVO_APP_ESTIMATION_TOBSERVATIONLIST_H
#define KELVO_APP_ESTIMATION_TOBSERVATIONLIST_H

#include <cstddef>
#include <vector>

#include "estimation/tpointpairobservation.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

// The observations of a run in pair-list order, with the centroids of the new positions
// (X_mean) and of the old positions (x_mean) over the active observations, in metres in the
// 3D Cartesian system. Both centroids are (0, 0, 0) and undefined until computed.
class TObservationList {
public:
    TObservationList();
    TObservationList(const TObservationList&) = default;
    TObservationList& operator=(const TObservationList&) = default;
    virtual ~TObservationList() = default;

    virtual void Add(const TPointPairObservation& observation);
    // Removes every observation and makes both centroids undefined zeros again.
    virtual void Clear();

    std::size_t Size() const { return fObservations.size(); }
    // The observation at this position, 0 <= position < Size() (not checked).
    TPointPairObservation& operator[](std::size_t position) { return fObservations[position]; }
    const TPointPairObservation& operator[](std::size_t position) const {
        return fObservations[position];
    }
    std::vector<TPointPairObservation>::iterator begin() { return fObservations.begin(); }
    std::vector<TPointPairObservation>::iterator end() { return fObservations.end(); }
    std::vector<TPointPairObservation>::const_iterator begin() const {
        return fObservations.begin();
    }
    std::vector<TPointPairObservation>::const_iterator end() const { return fObservations.end(); }

    // The number of active observations (flag not 0).
    std::size_t CountActive() const;

    // Recomputes both centroids over the active observations: each coordinate is summed in
    // list order and the sum multiplied by 1 / count. With no active observation the
    // centroids are left as they were and the result is false.
    virtual bool ComputeCentroids();
    const TPositionVector& GetNewCentroid() const { return fNewCentroid; }
    const TPositionVector& GetOldCentroid() const { return fOldCentroid; }

private:
    std::vector<TPointPairObservation> fObservations;
    TPositionVector fNewCentroid;
    TPositionVector fOldCentroid;
};

} // namespace kelvo

#endif
