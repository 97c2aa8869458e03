#ifndef KELVO_APP_RESULTS_TDISTRIBUTEDCOORDINATES_H
#define KELVO_APP_RESULTS_TDISTRIBUTEDCOORDINATES_H

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "estimation/tresidualdistribution.h"

namespace kelvo {

class TCarriedPoints;
class TCrsRun;
class TEstimationModel;
class TPointFile;

// The residual distribution of a run (--distribute) in the coordinates the coordinates file
// writes (TOutputCoordinates): its nodes are the accepted observations, at the plan position
// of H(x) with r = X - H(x), both as the coordinates file gives them; the corrections of the
// carried points are computed once, for the distributed coordinates file and the reports,
// in ranges on the threads of TConcurrentTasks (24 bytes a point).
//
// In a run in coordinate reference systems (SetCrs) the nodes are the feet of H(x) on the new
// CRS's ellipsoid in the computation frame, so that the distances are horizontal ones on the
// ellipsoid (the chords between the feet: they differ from the geodesic by d^3 / (24 R^2),
// 1 m in 100 km, and, being distances of space, keep the multiquadric's system solvable), and
// the residuals are vectors of the computation frame; a carried point's correction
// (GetCarried) is given along the directions of the new CRS's coordinates at it, as the
// distributed file gives it (TCrsRun::TAxes::kWritten).
class TDistributedCoordinates {
public:
    // Before Prepare: the run's CRSs (not owned), or null (the default) for other runs.
    void SetCrs(const TCrsRun* crs) { fCrs = crs; }

    // Builds the nodes and prepares the distribution (TResidualDistribution::Prepare; its
    // messages go to errorText). An observation whose positions cannot be converted is left
    // out (the coordinates file names it).
    bool Prepare(const TResidualDistribution::TSettings& settings, const TPointFile& active,
                 const TEstimationModel& model, std::string& errorText);
    bool IsPrepared() const { return fPrepared; }
    const TResidualDistribution& GetDistribution() const { return fDistribution; }

    // The correction of every carried point, at the coordinates the coordinates file gives it;
    // NaN for a point that cannot be carried or converted.
    void ComputeCarried(const TPointFile& active, const TEstimationModel& model,
                        const TCarriedPoints& carried);
    // In a run in coordinate reference systems: the correction at a position of the
    // computation frame (at its foot on the ellipsoid), as a vector of that frame.
    void CorrectionAt(const double position[3], double (&correction)[3]) const;
    // The correction (metres) of the carried point at this position; false when it has none.
    bool GetCarried(std::size_t position, double (&correction)[3]) const;
    // The length of a correction, in its unit.
    static double Length(const double (&correction)[3]) {
        return std::sqrt(correction[0] * correction[0] + correction[1] * correction[1] +
                         correction[2] * correction[2]);
    }

private:
    TResidualDistribution fDistribution;
    bool fPrepared = false;
    const TCrsRun* fCrs = nullptr;
    std::vector<double> fCarried; // three a point
};

} // namespace kelvo

#endif
