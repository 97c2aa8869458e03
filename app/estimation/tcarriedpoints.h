#ifndef KELVO_APP_ESTIMATION_TCARRIEDPOINTS_H
#define KELVO_APP_ESTIMATION_TCARRIEDPOINTS_H

#include <cstddef>

#include "points/tlargememoryblock.h"

namespace kelvo {

class THelmertTransformation;
class TPositionVector;
class TSpatialPointList;
class TVReferenceFrame;

// The points of the transform list carried into the new system, H(x) in 3D Cartesian
// coordinates, computed once for all the result files that list them (the listing, the
// punch file and the coordinates file would otherwise each transform every point anew).
// 24 bytes a point, in huge-page memory for a large list (see TLargeMemoryBlock).
class TCarriedPoints {
public:
    // For every point of the list, in list order: its position in 3D Cartesian coordinates
    // (TEstimationModel::CartesianPosition, through cartesianFrame when needed) with H applied;
    // a point without such a position, or whose carried coordinates are not finite, is kept
    // as one that cannot be carried. May throw the frames' "incorrect value", leaving the
    // object empty. The points are carried on as many threads as the hardware runs at once,
    // each a range of them (TConcurrentTasks); what one of them throws is thrown here.
    void Compute(const TSpatialPointList& points, const THelmertTransformation& transformation,
                 TVReferenceFrame* cartesianFrame);
    void Clear();
    std::size_t Size() const { return fSize; }
    // The carried position of the point at this list position (3D Cartesian, system id 0);
    // false, out untouched, when the point could not be carried or the position is not
    // below Size().
    bool Get(std::size_t position, TPositionVector& out) const;

private:
    const double* Coordinates() const { return static_cast<const double*>(fMemory.Data()); }

    TLargeMemoryBlock fMemory; // x, y, z per point; NaN for a point not carried
    std::size_t fSize = 0;
};

} // namespace kelvo

#endif
