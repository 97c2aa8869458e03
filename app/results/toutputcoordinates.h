#ifndef KELVO_APP_RESULTS_TOUTPUTCOORDINATES_H
#define KELVO_APP_RESULTS_TOUTPUTCOORDINATES_H

namespace kelvo {

class TCrsRun;
class TEstimationModel;
class TPointFile;
class TSpatialPoint;
class TVReferenceFrame;

// The new system's coordinates as the coordinates file writes them (TCoordinatesWriter: x, y,
// z, or x, y, h of a projection frame), for a Cartesian position of the new system in the
// frame the estimation works in, with a covariance carried along: G Sigma G^T, G the
// derivatives of the conversion by the Cartesian coordinates (central differences over 1 m,
// where the conversion's curvature leaves errors far below 1e-9 relative; the identity where
// the coordinates file converts nothing). Reads frames only, so several threads may use one
// object at once.
//
// In a run in coordinate reference systems (crs not null) the coordinates are the new CRS's
// (TCrsRun::Written) and the covariance goes along its horizontal and vertical axes at the
// position (TCrsRun::TAxes::kHorizontal: east, north and up, or a projection's grid axes),
// in metres squared whatever the coordinates' units.
class TOutputCoordinates {
public:
    TOutputCoordinates(const TPointFile& active, const TEstimationModel& model,
                       const TCrsRun* crs = nullptr);

    // A point of the transform list carried into the new system. False when the position
    // cannot be converted (the coordinates file then names the point).
    bool Carried(const double cartesian[3], double (&out)[3]) const;
    bool Carried(const double cartesian[3], const double (&covariance)[3][3], double (&out)[3],
                 double (&outCovariance)[3][3]) const;
    // H(x) of an observation, in the frame and coordinate kind of its active point.
    bool Common(const TSpatialPoint& activePoint, const double cartesian[3],
                double (&out)[3]) const;
    bool Common(const TSpatialPoint& activePoint, const double cartesian[3],
                const double (&covariance)[3][3], double (&out)[3],
                double (&outCovariance)[3][3]) const;

private:
    // Where a point goes: false when the coordinates file converts nothing.
    struct TTarget {
        TVReferenceFrame* frame = nullptr;
        int kind = 0;
        bool fromZcs = false;
    };
    bool CarriedTarget(TTarget& target) const;
    static bool CommonTarget(const TSpatialPoint& activePoint, TTarget& target, bool& known);
    // The conversion, with G Sigma G^T when covariance is not null.
    static bool Convert(const TTarget* target, const double cartesian[3],
                        const double (*covariance)[3], double (&out)[3],
                        double (*outCovariance)[3]);

    // The conversion of a run in coordinate reference systems.
    bool ToCrs(const double cartesian[3], const double (*covariance)[3], double (&out)[3],
               double (*outCovariance)[3]) const;

    TTarget fCarried;
    const TCrsRun* fCrs = nullptr;
};

} // namespace kelvo

#endif
