#ifndef KELVO_APP_ESTIMATION_TESTIMATIONMODEL_H
#define KELVO_APP_ESTIMATION_TESTIMATIONMODEL_H

#include <string>

#include "estimation/tobservationlist.h"
#include "estimation/tparametergroup.h"
#include "numeric/tdouble.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

class TPointPairList;
class TSpatialPoint;
class TVReferenceFrame;

// The estimation problem of the similarity transformation X - X_mean = m R (x - x_mean) + t:
// one observation per point pair, the three parameter groups (orientation omega, phi, kappa
// in radians; translation t of the centroid-reduced coordinates in metres; scale m) and the
// sizes of the current least-squares system. R = R3(kappa) R2(phi) R1(omega).
//
// The model owns its groups; observations refer to them, so the model is neither copied nor
// moved. Parameter values persist from cycle to cycle: each estimation starts from the values
// the previous one left.
class TEstimationModel {
public:
    // How an iteration treats the orientation increments d = (d1, d2, d3), radians:
    // - kAngles: they are increments of omega, phi, kappa; the design holds the derivatives of
    //   R by each angle. At phi = +-100 gon omega and kappa turn about the same axis and the
    //   normal equations are singular.
    // - kAboutCurrentRotation: they are small turns about the x, y and z axes applied to the
    //   current rotation, R <- R3(d3) R2(d2) R1(d1) R; the design holds G R with G the
    //   derivative of R1, R2 or R3 at 0, and the angles are taken back from the new R
    //   (TOrientationParameters::AnglesOfRotation). Regular for every rotation.
    enum class TOrientationIncrements { kAngles, kAboutCurrentRotation };

    TEstimationModel();
    TEstimationModel(const TEstimationModel&) = delete;
    TEstimationModel& operator=(const TEstimationModel&) = delete;
    virtual ~TEstimationModel() = default;

    // Starts afresh: all groups free with the approximate values omega = phi = kappa = 0,
    // t = 0, m = 1 (a-priori and current), zero increments and standard deviations; then, when
    // scaleFixed is not 0, the scale is held (not free) at 1. Then one active observation per
    // pair, in pair-list order, with the active point's position as X and the passive
    // point's as x, both in 3D Cartesian coordinates (see CartesianPosition).
    //
    // A pair whose position cannot be had in 3D Cartesian coordinates makes the model empty
    // and returns false, after appending to errorText, in pair order, NotFiniteMessage(name)
    // for every pair whose coordinates come out non-finite (a projection frame's formulas
    // far from the site) up to the first pair without Cartesian coordinates at all, for
    // which "Error in point pairing: No Cartesian coordinates for point " + name + "." and a
    // line feed end the messages. Otherwise true.
    virtual bool Build(const TPointPairList& pairs, int scaleFixed,
                       TVReferenceFrame* cartesianFrame, std::string& errorText);

    // Before each estimation cycle: indices of the free parameters counting from 0 (omega,
    // phi, kappa, then tx, ty, tz, then m, each only if free; u is their number), row indices
    // of the active observations in list order (3 rows each: n = 3 x active count; the second
    // index counts 6 values per active observation) and the centroids of the active
    // observations (left as they were when none is active).
    virtual void Prepare();
    // The first step of Prepare alone: the indices of the free parameters and u. O(1).
    void PrepareParameters();

    // What became of a position asked for in 3D Cartesian coordinates.
    enum class TCartesianOutcome {
        kDone,          // out holds the coordinates
        kNoCoordinates, // no position, no route into the Cartesian frame, undefined values
        kNotFinite,     // the coordinates came out infinite or NaN
    };

    // The point's position in 3D Cartesian coordinates (system id 0, metres): its kind-0
    // coordinates when the frame answers them in the 3D Cartesian system; otherwise those of
    // a copy of the position carried into cartesianFrame. out is untouched unless kDone: the
    // point has no position, the frame answers in another system and cartesianFrame is null
    // or the conversion fails, or the coordinates are undefined (kNoCoordinates) or not
    // finite (kNotFinite). May throw the frames' "incorrect value".
    static TCartesianOutcome ToCartesian(const TSpatialPoint& point,
                                         TVReferenceFrame* cartesianFrame, TPositionVector& out);
    // ToCartesian(point, cartesianFrame, out) == kDone.
    static bool CartesianPosition(const TSpatialPoint& point, TVReferenceFrame* cartesianFrame,
                                  TPositionVector& out);
    // "Point <name>: coordinates not finite (position too far from the site for the
    // projection frame)" and a line feed: the computation's message for a point whose
    // coordinates come out non-finite.
    static std::string NotFiniteMessage(const std::string& name);
    // H(x) = m R x + T from the current omega, phi, kappa, m and T (after the solution is
    // assembled, T is the translation of the whole coordinates, not of the reduced ones).
    THelmertTransformation BuildTransformation() const;

    TObservationList& GetObservations() { return fObservations; }
    const TObservationList& GetObservations() const { return fObservations; }
    TOrientationParameters& GetOrientation() { return fOrientation; }
    const TOrientationParameters& GetOrientation() const { return fOrientation; }
    TTranslationParameters& GetTranslation() { return fTranslation; }
    const TTranslationParameters& GetTranslation() const { return fTranslation; }
    TScaleParameter& GetScale() { return fScale; }
    const TScaleParameter& GetScale() const { return fScale; }

    // u: free parameters (6 or 7) after Prepare.
    int GetParameterCount() const { return fParameterCount; }
    // n: rows, 3 per active observation, after Prepare.
    int GetRowCount() const { return fRowCount; }
    // 6 per active observation, after Prepare.
    int GetValueCount() const { return fValueCount; }

    // kAngles after Build.
    TOrientationIncrements GetOrientationIncrements() const { return fOrientationIncrements; }
    void SetOrientationIncrements(TOrientationIncrements kind) { fOrientationIncrements = kind; }

    // Standard deviation of unit weight of the last iteration, in metres; undefined until an
    // iteration has produced one.
    const TDouble& GetUnitWeightDeviation() const { return fUnitWeightDeviation; }
    void SetUnitWeightDeviation(const TDouble& value) { fUnitWeightDeviation = value; }

private:
    // All groups back to their state at creation, with the approximate values.
    void ResetParameters();

    TObservationList fObservations;
    TOrientationParameters fOrientation;
    TTranslationParameters fTranslation;
    TScaleParameter fScale;
    int fParameterCount = 0;
    int fRowCount = 0;
    int fValueCount = 0;
    TOrientationIncrements fOrientationIncrements = TOrientationIncrements::kAngles;
    TDouble fUnitWeightDeviation;
};

} // namespace kelvo

#endif
