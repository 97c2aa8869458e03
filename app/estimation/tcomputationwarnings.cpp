/*
 * Warns about a finished computation. Active points with no passive namesake are always reported.
 * When a solution exists, each rejection judged on the unweighted fit is reported next. If any
 * rejection was made, a warning follows when few common points or little redundancy remain.
 * Without rejections, a tolerance far above the largest accepted residual is flagged, since it
 * suggests the value was not given in metres.
 */
#include "estimation/tcomputationwarnings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "estimation/tadjustmentstatistics.h"
#include "estimation/tcomputation.h"
#include "estimation/tobservationlist.h"
#include "estimation/tpointpairobservation.h"
#include "numeric/tfreevector.h"
#include "numeric/tlength.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "twarninglist.h"

namespace kelvo {

namespace {

// The shortest text that reads back as the value.
std::string ShortestText(double value) {
    // The buffer starts zeroed, but only the characters up to result.ptr are used, so no
    // terminator is needed.
    char text[32] = {};
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A length in millimetres with one decimal.
std::string Millimetres(double metres) {
    char text[64];
    // Metres become millimetres rounded to one decimal, e.g. 0.01234 becomes "12.3 mm".
    std::snprintf(text, sizeof text, "%.1f mm", metres * 1000.0);
    return text;
}

void CheckUnpaired(const std::vector<std::string>& names, TWarningList& warnings) {
    if (names.empty()) {
        return;
    }
    // This picks singular or plural wording. Only the first kNamedPoints names are spelled out and
    // the rest are counted; were that limit 2, names A, B, C, D would read "A, B and 2 more".
    const bool one = names.size() == 1;
    std::string message = std::to_string(names.size()) +
                          (one ? " active point has" : " active points have") +
                          " no partner in the passive file and " + (one ? "takes" : "take") +
                          " no part in the estimation: ";
    const std::size_t named = std::min(names.size(), TComputationWarnings::kNamedPoints);
    for (std::size_t i = 0; i < named; ++i) {
        message += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > named) {
        message += " and " + std::to_string(names.size() - named) + " more";
    }
    warnings.Add("unpaired", message);
}

} // namespace

std::vector<std::string> TComputationWarnings::UnpairedPoints(const TSpatialPointList& active,
                                                              const TSpatialPointList& passive) {
    std::vector<std::string> names;
    for (const TSpatialPoint& point : active) {
        // Only state-0 active points are considered. A point counts as unpaired when Find returns
        // null for its name text in the passive list.
        if (point.GetState() == 0 && passive.Find(point.GetNameText()) == nullptr) {
            names.push_back(point.GetNameText());
        }
    }
    return names;
}

void TComputationWarnings::Check(const TComputation& computation, const TSpatialPointList& active,
                                 const TSpatialPointList& passive, double tolerance, int scaleFixed,
                                 bool solved, TWarningList& warnings) {
    // The unpaired warning does not depend on a solution, so it comes before the early return.
    CheckUnpaired(UnpairedPoints(active, passive), warnings);
    if (!solved) {
        return;
    }
    const TObservationList& observations = computation.GetModel().GetObservations();
    const std::size_t common = observations.Size();
    const std::size_t accepted = observations.CountActive();

    // Every rejection judged on the unweighted fit gets its own warning, with its residual length
    // in metres to three decimals.
    for (const TComputation::TRejection& rejection : computation.GetRejections()) {
        if (rejection.fUnweighted) {
            char length[64];
            std::snprintf(length, sizeof length, "%.3f m", rejection.fLength);
            warnings.Add("unweighted-rejection",
                         "cycle " + std::to_string(rejection.fCycle) + " rejected " +
                             rejection.fName + " (" + length +
                             ") judged on the unweighted fit: a gross error holds the weighted "
                             "one (its scale runs far from the unweighted fit's)");
        }
    }
    // When rejections were made, the tolerance-units check below is skipped, because the tolerance
    // clearly took effect.
    if (!computation.GetRejections().empty()) {
        TAdjustmentStatistics statistics;
        // Statistics are computed with the scale free only when scaleFixed is 0. A warning is
        // given when fewer than half remain, e.g. 4 of 10 (8 < 10), or when redundancy is low.
        if (statistics.Compute(computation.GetModel(), scaleFixed == 0) &&
            (2 * accepted < common || statistics.GetRedundancy() < kLowRedundancy)) {
            warnings.Add("heavy-rejection",
                         "rejections left " + std::to_string(accepted) + " of " +
                             std::to_string(common) + " common points (redundancy " +
                             std::to_string(statistics.GetRedundancy()) + ", sigma0 " +
                             Millimetres(statistics.GetSigma0()) +
                             "): look at the leave-one-out residuals (--json) or take a larger "
                             "tolerance");
        }
        return;
    }

    // This is the largest residual length among accepted observations; it stays 0.0 if none is
    // active.
    double largest = 0.0;
    for (const TPointPairObservation& observation : observations) {
        if (observation.IsActive() != 0) {
            largest = std::fmax(largest, observation.GetResidual().GetLength().GetValue());
        }
    }
    // kResidualFloor stops a near-zero largest residual from making every tolerance look too
    // large.
    if (tolerance >= kToleranceFactor * std::fmax(largest, kResidualFloor)) {
        warnings.Add("tolerance-units", "tolerance " + ShortestText(tolerance) +
                                            " m rejects nothing here (the largest residual is " +
                                            Millimetres(largest) + "); the tolerance is in metres");
    }
}

} // namespace kelvo
