#include "tcarriedpoints.h"

#include <cmath>
#include <limits>

#include "numeric/tpositionvector.h"
#include "points/tspatialpointlist.h"
#include "testimationmodel.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

void TCarriedPoints::Compute(const TSpatialPointList& points,
                             const THelmertTransformation& transformation,
                             TVReferenceFrame* cartesianFrame) {
    fCoordinates.clear();
    fCoordinates.reserve(3 * points.Size());
    try {
        for (const TSpatialPoint& point : points) {
            TPositionVector position(0);
            if (TEstimationModel::CartesianPosition(point, cartesianFrame, position) &&
                transformation.TransformPosition(position)) {
                for (int c = 0; c < 3; ++c) {
                    fCoordinates.push_back(position.GetComponent(c));
                }
            } else {
                fCoordinates.insert(fCoordinates.end(), 3,
                                    std::numeric_limits<double>::quiet_NaN());
            }
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void TCarriedPoints::Clear() {
    fCoordinates.clear();
    fCoordinates.shrink_to_fit();
}

bool TCarriedPoints::Get(std::size_t position, TPositionVector& out) const {
    if (position >= Size() || std::isnan(fCoordinates[3 * position])) {
        return false;
    }
    out = TPositionVector(fCoordinates[3 * position], fCoordinates[3 * position + 1],
                          fCoordinates[3 * position + 2], 0);
    return true;
}

} // namespace kelvo
