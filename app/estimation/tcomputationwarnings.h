#ifndef KELVO_APP_ESTIMATION_TCOMPUTATIONWARNINGS_H
#define KELVO_APP_ESTIMATION_TCOMPUTATIONWARNINGS_H

#include <cstddef>
#include <string>
#include <vector>

namespace kelvo {

class TComputation;
class TSpatialPointList;
class TWarningList;

// Warnings about a computation that leaves a doubtful result looking like a good one; the
// listing shows each case only to a reader who knows where to look:
// - "unpaired": plain active points (no "!" or "?") whose name no point of the passive file
//   has. They drop out of the estimation, and a passive twin under another spelling (a typo,
//   an accent, a byte-order mark glued to the first name) is carried over as a new point.
//   The message names the first kNamedPoints and counts the others. Given whether or not the
//   computation succeeded: the lost points may be why it failed.
// - "heavy-rejection": after a solution with rejections, fewer than half of the common points
//   are left, or the redundancy is below kLowRedundancy. The message gives the count, the
//   redundancy and sigma0 (TAdjustmentStatistics) and what to look at.
// - "tolerance-units": a solution without rejections whose tolerance is at least
//   kToleranceFactor times every residual length of the last cycle (those the tolerance was
//   compared with) and at least kToleranceFactor times kResidualFloor: a tolerance meant in
//   millimetres. The floor keeps exact or nearly exact data (residuals of micrometres) from
//   making every tolerance look too large.
// - "unweighted-rejection": with a-priori precision, a rejection judged on its cycle's
//   unweighted fit because the weighted estimate had no solution with the point (a common
//   point kilometres off against sigmas of millimetres, TComputation::RunPass).
class TComputationWarnings {
public:
    static constexpr std::size_t kNamedPoints = 20;
    static constexpr int kLowRedundancy = 6;
    static constexpr double kToleranceFactor = 1000.0;
    static constexpr double kResidualFloor = 0.001; // metres

    // The names of the plain active points (state 0) that no passive point has, in the order
    // of the active list.
    static std::vector<std::string> UnpairedPoints(const TSpatialPointList& active,
                                                   const TSpatialPointList& passive);

    // Adds the warnings that apply to the computation of these lists with this tolerance
    // (metres) and scale flag (not 0: the scale was held at 1); solved tells whether the
    // computation succeeded (no message, a solution).
    static void Check(const TComputation& computation, const TSpatialPointList& active,
                      const TSpatialPointList& passive, double tolerance, int scaleFixed,
                      bool solved, TWarningList& warnings);
};

} // namespace kelvo

#endif
