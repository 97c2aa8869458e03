#ifndef KELVO_APP_ESTIMATION_TGEOMETRYWARNINGS_H
#define KELVO_APP_ESTIMATION_TGEOMETRYWARNINGS_H

namespace kelvo {

class TCarriedPoints;
class TEstimationModel;
class TObservationList;
class TWarningList;

// Warnings about the geometry of a solution, which the residuals do not show:
// - "near-collinear": the accepted common points' second principal extent is below 1 % of
//   the first. The principal extents are the root mean square distances of the points from
//   their centroid along the principal axes (square roots of the eigenvalues of their
//   covariance matrix), in the old system. The rotation about the points' line is then weakly
//   determined, and a point off the line may be carried far off while every residual stays
//   small.
// - "extrapolation": carried points lie farther from the centroid of the accepted common
//   points than any accepted common point. The message gives their count and the largest
//   ratio of such a distance to the greatest distance of an accepted common point.
class TGeometryWarnings {
public:
    // The limit of the ratio second / first principal extent.
    static constexpr double kCollinearRatio = 0.01;

    // The principal extents of the old positions of the active observations in metres, the
    // greatest first. False, extents untouched, with fewer than two active observations or
    // positions that are not finite.
    static bool PrincipalExtents(const TObservationList& observations, double extents[3]);

    // Adds the warnings that apply to the solved model and the transform list carried into
    // the new system by it (points that could not be carried do not count).
    static void Check(const TEstimationModel& model, const TCarriedPoints& carried,
                      TWarningList& warnings);
};

} // namespace kelvo

#endif
