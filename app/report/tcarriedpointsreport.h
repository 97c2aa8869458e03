#ifndef KELVO_APP_REPORT_TCARRIEDPOINTSREPORT_H
#define KELVO_APP_REPORT_TCARRIEDPOINTSREPORT_H

#include <cstddef>
#include <iosfwd>

namespace kelvo {

struct TRunOutcome;

// The member "carried_points" of the quality report: one record per point of the transform
// list, in file order, each on one line:
//   {"name": ..., "new_m": [x, y, z], "sigma_mm": [sx, sy, sz],
//    "ellipsoid": {"semi_axes_mm": [...], "axes": [[...], [...], [...]]},
//    "ellipse": {"a_mm": ..., "b_mm": ..., "orientation_gon": ...}}
// and, with a residual distribution, "correction_mm": [dx, dy, dz] and "correction_length_mm"
// before the closing brace.
// new_m are the coordinates the coordinates file writes, unrounded, and the precision is that
// of H(x) in those coordinates at the run's confidence (TCarriedPointFigures); in coordinate
// reference systems in metres along the new CRS's horizontal and vertical axes, and the
// correction along its coordinates' directions, as the distributed file gives it. A figure
// that cannot be had is null. An empty array after a failed computation.
//
// The points are taken in blocks of kBlock: a block's records are formatted on the threads
// of TConcurrentTasks, one range each, and written in order, so that the memory stays
// bounded (some kBlock x 600 bytes of text) however many points there are.
class TCarriedPointsReport {
public:
    static constexpr std::size_t kBlock = 16384;

    // Writes the array, from "[" to "]"; its elements are indented as members of the
    // report's top-level object ("carried_points" at two blanks).
    static void Write(const TRunOutcome& run, std::ostream& out);
};

} // namespace kelvo

#endif
