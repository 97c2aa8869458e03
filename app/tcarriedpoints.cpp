/*
 * Carries a list of points through a Helmert transformation once and keeps the results as packed
 * x/y/z triples, one per point in list order, so they can later be fetched by index. Compute
 * clears the old result first, fills a fresh block and installs it only after the loop. A point
 * that cannot be made Cartesian, cannot be transformed, or yields an undefined or non-finite
 * component is stored as three NaNs, which Get answers with false.
 */
#include "tcarriedpoints.h"

#include <cmath>
#include <limits>
#include <utility>

#include "numeric/tpositionvector.h"
#include "points/tspatialpointlist.h"
#include "testimationmodel.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

void TCarriedPoints::Compute(const TSpatialPointList& points,
                             const THelmertTransformation& transformation,
                             TVReferenceFrame* cartesianFrame) {
    Clear();
    TLargeMemoryBlock memory(3 * points.Size() * sizeof(double));
    double* const coordinates = static_cast<double*>(memory.Data());
    std::size_t count = 0;
    for (const TSpatialPoint& point : points) {
        TPositionVector position(0);
        double* const carried = coordinates + 3 * count;
        // The checks run left to right and stop at the first failure, so a position is transformed
        // only when the Cartesian conversion succeeded.
        if (TEstimationModel::CartesianPosition(point, cartesianFrame, position) &&
            transformation.TransformPosition(position) && !position.IsUndefined() &&
            std::isfinite(position.GetComponent(0)) && std::isfinite(position.GetComponent(1)) &&
            std::isfinite(position.GetComponent(2))) {
            for (int c = 0; c < 3; ++c) {
                carried[c] = position.GetComponent(c);
            }
        } else {
            carried[0] = carried[1] = carried[2] = std::numeric_limits<double>::quiet_NaN();
        }
        ++count;
    }
    fMemory = std::move(memory);
    fSize = count;
}

void TCarriedPoints::Clear() {
    fMemory = TLargeMemoryBlock();
    fSize = 0;
}

bool TCarriedPoints::Get(std::size_t position, TPositionVector& out) const {
    // Compute writes all three NaNs together, so testing the first coordinate is enough to
    // recognise a point that could not be carried.
    if (position >= fSize || std::isnan(Coordinates()[3 * position])) {
        return false;
    }
    const double* const carried = Coordinates() + 3 * position;
    out = TPositionVector(carried[0], carried[1], carried[2], 0);
    return true;
}

} // namespace kelvo
