/*
 * Holds and builds the estimation problem of the similarity transformation. Build resets the
 * parameter groups and turns each point pair into an observation whose two positions are first
 * brought into 3D Cartesian coordinates by ToCartesian; any failure empties the list and appends
 * messages. Prepare then numbers the free parameters, gives each active observation three rows and
 * six value slots, and computes the centroids that the design builder reads. BuildTransformation
 * turns the current values into a Helmert transformation with the same convention-0 rotation.
 */
#include "estimation/testimationmodel.h"

#include <cmath>

#include "estimation/tpointpair.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"

namespace kelvo {

TEstimationModel::TEstimationModel() {
    ResetParameters();
}

void TEstimationModel::ResetParameters() {
    fOrientation = TOrientationParameters();
    fTranslation = TTranslationParameters();
    fScale = TScaleParameter();
    // Scale 1 a priori and current, so an estimation starts from the identity scale; the other
    // groups start at their default values.
    fScale.SetAPriori(TScalar(1.0));
    fScale.SetCurrent(TScalar(1.0));
    fParameterCount = 0;
    fRowCount = 0;
    fValueCount = 0;
    // Back to kAngles on every reset, so Build discards an earlier SetOrientationIncrements.
    fOrientationIncrements = TOrientationIncrements::kAngles;
    fUnitWeightDeviation = TDouble();
}

THelmertTransformation TEstimationModel::BuildTransformation() const {
    const TAngleTriple& angles = fOrientation.GetCurrent();
    return THelmertTransformation(TEnlargement(fScale.GetCurrent().GetValue()),
                                  TRotation(0, angles.fFirst.GetRadians(),
                                            angles.fSecond.GetRadians(),
                                            angles.fThird.GetRadians()),
                                  TTranslation(fTranslation.GetCurrent()));
}

TEstimationModel::TCartesianOutcome TEstimationModel::ToCartesian(const TSpatialPoint& point,
                                                                  TVReferenceFrame* cartesianFrame,
                                                                  TPositionVector& out) {
    const TSpatialPosition* position = point.GetPosition();
    if (position == nullptr) {
        return TCartesianOutcome::kNoCoordinates;
    }
    TPositionVector coordinates(0);
    position->ToVector(coordinates, 0);
    // A system id other than 0 means the frame did not answer in 3D Cartesian coordinates.
    if (coordinates.GetCoordSysId() != 0) {
        // A projection frame answers kind 0 in its own plane coordinates plus height: the
        // position is carried into the Cartesian frame first (a copy; the point keeps its own).
        if (cartesianFrame == nullptr) {
            return TCartesianOutcome::kNoCoordinates;
        }
        // The conversion works on a copy, so the point's own position keeps its frame.
        TSpatialPosition copy(*position);
        if (!copy.ConvertTo(cartesianFrame)) {
            return TCartesianOutcome::kNoCoordinates;
        }
        copy.ToVector(coordinates, 0);
        // Checked again, since the converted position can still answer in another system.
        if (coordinates.GetCoordSysId() != 0) {
            return TCartesianOutcome::kNoCoordinates;
        }
    }
    if (coordinates.IsUndefined()) {
        return TCartesianOutcome::kNoCoordinates;
    }
    for (int c = 0; c < 3; ++c) {
        if (!std::isfinite(coordinates.GetComponent(c))) {
            return TCartesianOutcome::kNotFinite;
        }
    }
    // out changes only here, so every failure leaves the caller's vector as it was.
    out = coordinates;
    return TCartesianOutcome::kDone;
}

bool TEstimationModel::CartesianPosition(const TSpatialPoint& point,
                                         TVReferenceFrame* cartesianFrame, TPositionVector& out) {
    return ToCartesian(point, cartesianFrame, out) == TCartesianOutcome::kDone;
}

std::string TEstimationModel::NotFiniteMessage(const std::string& name) {
    return "Point " + name +
           ": coordinates not finite (position too far from the site for the projection "
           "frame)\n";
}

bool TEstimationModel::Build(const TPointPairList& pairs, int scaleFixed,
                             TVReferenceFrame* cartesianFrame, std::string& errorText) {
    ResetParameters();
    fObservations.Clear();
    if (scaleFixed != 0) {
        // After ResetParameters, so the scale is held at its reset value 1.
        fScale.SetFree(0, 0);
    }
    std::string messages;
    for (std::size_t i = 0; i < pairs.Size(); ++i) {
        const TPointPair& pair = pairs[i];
        TPositionVector newPosition(0);
        TPositionVector oldPosition(0);
        const TSpatialPoint* active = pair.GetActivePoint();
        const TSpatialPoint* passive = pair.GetPassivePoint();
        TCartesianOutcome outcome = TCartesianOutcome::kNoCoordinates;
        if (active != nullptr && passive != nullptr) {
            outcome = ToCartesian(*active, cartesianFrame, newPosition);
            if (outcome == TCartesianOutcome::kDone) {
                // The passive point is tried only when the active one succeeded, so a pair gives
                // at most one message.
                outcome = ToCartesian(*passive, cartesianFrame, oldPosition);
            }
        }
        // Both points of a pair carry the same name.
        if (outcome == TCartesianOutcome::kNotFinite) {
            messages += NotFiniteMessage(pair.GetNameText());
        } else if (outcome == TCartesianOutcome::kNoCoordinates) {
            // Without a route every later point would fail alike: the first one tells.
            messages += "Error in point pairing: No Cartesian coordinates for point " +
                        pair.GetNameText() + ".\n";
            // Stops the pass; the messages gathered so far are kept and reported.
            break;
        } else if (messages.empty()) {
            fObservations.Add(TPointPairObservation(pair, newPosition, oldPosition, &fOrientation,
                                                    &fTranslation, &fScale));
        }
    }
    if (!messages.empty()) {
        fObservations.Clear();
        // Appends, so the caller's earlier text stays in front.
        errorText += messages;
        return false;
    }
    return true;
}

void TEstimationModel::Prepare() {
    PrepareParameters();
    fRowCount = 0;
    fValueCount = 0;
    for (TPointPairObservation& observation : fObservations) {
        if (observation.IsActive() == 0) {
            continue;
        }
        // E.g. active, inactive, active: rows 0 and 3, value slots 0 and 6; fRowCount ends at 6.
        observation.SetRowIndex(fRowCount);
        observation.SetSecondIndex(fValueCount);
        fRowCount += 3;
        fValueCount += 6;
    }
    // Computed after the indices and over the active observations only.
    fObservations.ComputeCentroids();
}

void TEstimationModel::PrepareParameters() {
    // Order omega, phi, kappa, tx, ty, tz, m; e.g. phi held and the rest free: kappa gets 1, tx 2,
    // m 6, and u = 7.
    int index = 0;
    for (int c = 0; c < 3; ++c) {
        if (fOrientation.IsFree(c) != 0) {
            fOrientation.SetIndex(c, index++);
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (fTranslation.IsFree(c) != 0) {
            fTranslation.SetIndex(c, index++);
        }
    }
    if (fScale.IsFree(0) != 0) {
        fScale.SetIndex(0, index++);
    }
    fParameterCount = index;
}

} // namespace kelvo
