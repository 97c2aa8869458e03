/*
 * Builds a residual distribution whose nodes are the accepted observations, then evaluates it once
 * for every carried point. Prepare must come before ComputeCarried, which leaves every slot NaN
 * unless preparation succeeded; GetCarried then reads those slots. With a CRS set, nodes and
 * corrections go through the CRS's feet and axes; otherwise they go through TOutputCoordinates.
 */
#include "results/tdistributedcoordinates.h"

#include <cmath>
#include <limits>

#include "crs/tcrsrun.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tpointfile.h"
#include "results/toutputcoordinates.h"
#include "tconcurrenttasks.h"
#include "tprogramend.h"

namespace kelvo {

bool TDistributedCoordinates::Prepare(const TResidualDistribution::TSettings& settings,
                                      const TPointFile& active, const TEstimationModel& model,
                                      std::string& errorText) {
    // Cleared first, so that a failing call leaves ComputeCarried producing NaN for every point.
    fPrepared = false;
    const TOutputCoordinates output(active, model);
    const THelmertTransformation transformation = model.BuildTransformation();
    std::vector<TResidualDistribution::TNode> nodes;
    for (const TPointPairObservation& observation : model.GetObservations()) {
        // Only accepted observations become nodes.
        if (observation.IsActive() == 0) {
            continue;
        }
        // H(x): the old position carried by the estimated transformation.
        TPositionVector image = observation.GetOldPosition();
        transformation.TransformPosition(image);
        const double imageCartesian[3] = {image.GetComponent(0), image.GetComponent(1),
                                          image.GetComponent(2)};
        const TPositionVector& measured = observation.GetNewPosition();
        const double measuredCartesian[3] = {measured.GetComponent(0), measured.GetComponent(1),
                                             measured.GetComponent(2)};
        if (fCrs != nullptr) {
            double foot[3];
            fCrs->Foot(imageCartesian, foot);
            // The node sits at the foot's first two components, with its third as the last member.
            // The residual X - H(x) stays a Cartesian vector of the computation frame.
            TResidualDistribution::TNode node{foot[0], foot[1], {0.0, 0.0, 0.0}, foot[2]};
            for (int c = 0; c < 3; ++c) {
                node.fResidual[c] = measuredCartesian[c] - imageCartesian[c];
            }
            nodes.push_back(node);
            continue;
        }
        const TSpatialPoint& activePoint = *observation.GetPair().GetActivePoint();
        double h[3];
        double x[3];
        // Both H(x) and X are converted through the active point's frame. If either conversion
        // fails, the observation is dropped, so there can be fewer nodes than accepted
        // observations.
        if (!output.Common(activePoint, imageCartesian, h) ||
            !output.Common(activePoint, measuredCartesian, x)) {
            continue;
        }
        // For example, h = (100.000, 200.000, 50.000) and x = (100.010, 200.000, 50.003) give a
        // node at (100.000, 200.000) with residual (0.010, 0.000, 0.003).
        nodes.push_back({h[0], h[1], {x[0] - h[0], x[1] - h[1], x[2] - h[2]}});
    }
    fPrepared = fDistribution.Prepare(settings, std::move(nodes), errorText);
    return fPrepared;
}

void TDistributedCoordinates::ComputeCarried(const TPointFile& active,
                                             const TEstimationModel& model,
                                             const TCarriedPoints& carried) {
    const std::size_t count = carried.Size();
    // NaN marks a point without a correction. GetCarried tests only the first of its three values.
    fCarried.assign(3 * count, std::numeric_limits<double>::quiet_NaN());
    if (!fPrepared) {
        return;
    }
    const TOutputCoordinates output(active, model);
    // Part p covers the points [ranges[p], ranges[p+1]), so there are ranges.size() - 1 parts.
    // Each part writes only the three slots of its own points.
    const std::vector<std::size_t> ranges =
        TConcurrentTasks::Split(count, TConcurrentTasks::ThreadCount());
    const std::vector<std::exception_ptr> thrown =
        TConcurrentTasks::Run(ranges.size() - 1, [&](std::size_t part) {
            for (std::size_t i = ranges[part]; i < ranges[part + 1]; ++i) {
                TPositionVector position(0);
                if (!carried.Get(i, position)) {
                    continue;
                }
                const double cartesian[3] = {position.GetComponent(0), position.GetComponent(1),
                                             position.GetComponent(2)};
                if (fCrs != nullptr) {
                    // Along the directions of the new CRS's coordinates, as the distributed
                    // file gives it.
                    double correction[3];
                    double axes[3][3];
                    CorrectionAt(cartesian, correction);
                    // If the axes cannot be found, the point keeps its NaN. Otherwise component c
                    // is the dot product of axis row c with the frame vector.
                    if (!fCrs->Axes(true, TCrsRun::TAxes::kWritten, cartesian, axes)) {
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        fCarried[3 * i + c] = axes[c][0] * correction[0] +
                                              axes[c][1] * correction[1] +
                                              axes[c][2] * correction[2];
                    }
                    continue;
                }
                double coordinates[3];
                // A point whose plan coordinates cannot be converted keeps its NaN.
                if (!output.Carried(cartesian, coordinates)) {
                    continue;
                }
                double correction[3];
                fDistribution.Correction(coordinates[0], coordinates[1], correction);
                for (int c = 0; c < 3; ++c) {
                    fCarried[3 * i + c] = correction[c];
                }
            }
        });
    // Each part's exception is collected, and rethrown only after all parts have finished.
    for (const std::exception_ptr& exception : thrown) {
        if (exception) {
            TProgramEnd::Rethrow(exception);
        }
    }
}

void TDistributedCoordinates::CorrectionAt(const double position[3],
                                           double (&correction)[3]) const {
    const double at[3] = {position[0], position[1], position[2]};
    double foot[3];
    fCrs->Foot(at, foot);
    fDistribution.Correction(foot[0], foot[1], foot[2], correction);
}

bool TDistributedCoordinates::GetCarried(std::size_t position, double (&correction)[3]) const {
    // Returns false both for an index beyond the computed points and for a NaN slot.
    if (3 * position + 2 >= fCarried.size() || std::isnan(fCarried[3 * position])) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        correction[c] = fCarried[3 * position + c];
    }
    return true;
}

} // namespace kelvo
