/*
 * Transforms every point of a list once into the new system and stores three doubles per point in
 * one block, with NaN marking points that could not be carried. Compute splits the list into
 * ranges run as concurrent tasks, each writing only its own slots. It then rethrows the first
 * failure in range order before publishing the block and size; Get reads one slot back. Compute
 * starts with Clear, so a throw leaves the object empty.
 */
#include "estimation/tcarriedpoints.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "estimation/testimationmodel.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpointlist.h"
#include "tconcurrenttasks.h"
#include "tprogramend.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

void TCarriedPoints::Compute(const TSpatialPointList& points,
                             const THelmertTransformation& transformation,
                             TVReferenceFrame* cartesianFrame) {
    Clear();
    // Three doubles per point, so 1000 points take 24000 bytes.
    TLargeMemoryBlock memory(3 * points.Size() * sizeof(double));
    double* const coordinates = static_cast<double*>(memory.Data());
    // The points are independent: each thread carries a range of them into its own part of
    // the memory, reading the list, the transformation and the frames only.
    const std::vector<std::size_t> bounds =
        TConcurrentTasks::Split(points.Size(), TConcurrentTasks::ThreadCount());
    // Split returns one more bound than there are ranges; range part covers bounds[part] up to,
    // but not including, bounds[part + 1].
    const std::vector<std::exception_ptr> thrown =
        TConcurrentTasks::Run(bounds.size() - 1, [&](std::size_t part) {
            for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
                TPositionVector position(0);
                // Point i owns slots 3i to 3i + 2, so no two threads write the same memory.
                double* const carried = coordinates + 3 * i;
                if (TEstimationModel::CartesianPosition(points[i], cartesianFrame, position) &&
                    transformation.TransformPosition(position) && !position.IsUndefined() &&
                    std::isfinite(position.GetComponent(0)) &&
                    std::isfinite(position.GetComponent(1)) &&
                    std::isfinite(position.GetComponent(2))) {
                    for (int c = 0; c < 3; ++c) {
                        carried[c] = position.GetComponent(c);
                    }
                } else {
                    // All three are set to NaN, which lets Get test the x slot alone.
                    carried[0] = carried[1] = carried[2] = std::numeric_limits<double>::quiet_NaN();
                }
            }
        });
    // As one pass would: the first failure in list order.
    for (const std::exception_ptr& failure : thrown) {
        if (failure) {
            TProgramEnd::Rethrow(failure);
        }
    }
    // The block and size are stored only after no failure was rethrown.
    fMemory = std::move(memory);
    fSize = points.Size();
}

void TCarriedPoints::Clear() {
    fMemory = TLargeMemoryBlock();
    fSize = 0;
}

bool TCarriedPoints::Get(std::size_t position, TPositionVector& out) const {
    // A point that could not be carried has NaN in all three slots, so checking the first is
    // enough.
    if (position >= fSize || std::isnan(Coordinates()[3 * position])) {
        return false;
    }
    const double* const carried = Coordinates() + 3 * position;
    out = TPositionVector(carried[0], carried[1], carried[2], 0);
    return true;
}

} // namespace kelvo
