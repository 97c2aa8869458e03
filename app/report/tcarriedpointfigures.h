#ifndef KELVO_APP_REPORT_TCARRIEDPOINTFIGURES_H
#define KELVO_APP_REPORT_TCARRIEDPOINTFIGURES_H

#include <cstddef>

#include "estimation/tconfidenceregion.h"
#include "estimation/ttransformedprecision.h"
#include "results/toutputcoordinates.h"

namespace kelvo {

class TSpatialPoint;
struct TRunOutcome;

// What the reports give of one point of the transform list.
struct TCarriedPointFigure {
    // The coordinates the coordinates file writes (x, y, z, or x, y, h), unrounded; false when
    // the point was not carried or cannot be converted.
    bool fConverted = false;
    double fCoordinates[3] = {};
    // The precision of H(x) in those coordinates at the run's confidence; false when it
    // cannot be had (no converted point, or no precision of the parameters).
    bool fFigured = false;
    TPointPrecision fPrecision;
};

// The figures of the carried points of a finished run: the precision of H(x)
// (TTransformedPrecision, with the point's old standard deviations from the sigma file or
// the default when it has any) carried into the new file's coordinates (TOutputCoordinates)
// and its confidence regions (TConfidenceRegion). Reads the run only, so several threads may
// ask for points at once.
class TCarriedPointFigures {
public:
    // The run's objects must outlive this one.
    explicit TCarriedPointFigures(const TRunOutcome& run);
    TCarriedPointFigures(const TCarriedPointFigures&) = delete;
    TCarriedPointFigures& operator=(const TCarriedPointFigures&) = delete;

    // The old-system covariance of a point of the transform list in the Cartesian frame of
    // the estimation, from its sigma file line or the old default; false when it has none
    // (error-free old coordinates).
    static bool OldCovariance(const TRunOutcome& run, const TSpatialPoint& point,
                              double (&covariance)[3][3]);

    // The number of points with figures, in the order of the transform list: 0 after a failed
    // computation.
    std::size_t Count() const { return fCount; }
    // The figures of the point at this place (below Count()).
    TCarriedPointFigure At(std::size_t place) const;

private:
    const TRunOutcome& fRun;
    std::size_t fCount = 0;
    TTransformedPrecision fPrecision;
    bool fPrecise = false;
    TOutputCoordinates fOutput;
    TConfidenceRegion fRegion;
};

} // namespace kelvo

#endif
