#include "estimation/tcomputation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "estimation/tclosedformsimilarity.h"
#include "estimation/tconvergencecheck.h"
#include "estimation/tdesignbuilder.h"
#include "estimation/tleastsquaressolver.h"
#include "numeric/tlength.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"

namespace kelvo {

const char* const TComputation::kNotConvergedMessage =
    "Error in internal iteration: Solution did not converge.";
const char* const TComputation::kSingularMessage =
    "Error in internal iteration: Normal equations are singular (common points coincident or "
    "on one line).";
const char* const TComputation::kIllConditionedMessage =
    "Error in internal iteration: Normal equations are singular (ill-conditioned, although the "
    "common points are neither coincident nor on one line).";
const char* const TComputation::kIllPosedMessage =
    "Error in internal iteration: the weighted estimate has no solution: v^T P v keeps falling "
    "as the scale factor runs away from that of the unweighted fit.";
const char* const TComputation::kNoSolutionMessage =
    "Solution Not found: Not enough point pairs to compute a solution or  tolerance is too "
    "optimistic. ";

TComputation::TComputation() = default;

void TComputation::Compute(const TSpatialPointList& active, const TSpatialPointList& passive,
                           TSpatialPointList& transformList, int& transformCount, double tolerance,
                           int scaleFixed, int precision, TVReferenceFrame* cartesianFrame,
                           std::string& errorText) {
    fSolved = false;
    fResult.reset();
    fCycles = 0;
    fIterations = 0;
    fPass = 0;
    fCycleRecords.clear();
    fRejections.clear();

    PairPoints(active, passive, transformList, transformCount);
    if (!fModel.Build(fPairs, scaleFixed, cartesianFrame, errorText)) {
        return;
    }

    fCovariances.clear();
    if (fPrecision) {
        for (const TPointPairObservation& observation : fModel.GetObservations()) {
            const TPointPair& pair = observation.GetPair();
            double sigmas[2][3];
            fPrecision(pair.GetNameText(), sigmas[0], sigmas[1]);
            if (!CheckSigmas(pair.GetNameText(), sigmas, errorText)) {
                return;
            }
            TPointCovariance covariance;
            const auto propagate = [&](const TSpatialPoint& point, bool newSystem,
                                       const double* sigma, double(&out)[3][3]) {
                return fCovarianceRule
                           ? fCovarianceRule(point, newSystem, sigma, out)
                           : TPointCovariance::Propagate(point, sigma, cartesianFrame, out);
            };
            if (!propagate(*pair.GetActivePoint(), true, sigmas[0], covariance.fNew) ||
                !propagate(*pair.GetPassivePoint(), false, sigmas[1], covariance.fOld)) {
                errorText += "Point " + pair.GetNameText() +
                             ": its precision cannot be carried into the Cartesian frame\n";
                return;
            }
            fCovariances.push_back(covariance);
        }
    }

    fLargestNew = 0.0;
    fLargestOld = 0.0;
    for (const TPointPairObservation& observation : fModel.GetObservations()) {
        for (int c = 0; c < 3; ++c) {
            fLargestNew =
                std::max(fLargestNew, std::fabs(observation.GetNewPosition().GetComponent(c)));
            fLargestOld =
                std::max(fLargestOld, std::fabs(observation.GetOldPosition().GetComponent(c)));
        }
    }

    const double threshold = TConvergenceCheck::ThresholdForPrecision(precision);
    TScaleParameter& scale = fModel.GetScale();
    const int scaleFree = scale.IsFree(0);
    scale.SetFree(0, 0);

    // With the scale to be estimated, pass 1 fits the six other parameters at m = 1 without
    // rejecting, so that pass 2 starts near the solution.
    RunPass(scaleFree == 0, tolerance, threshold, errorText);
    if (scaleFree != 0 && errorText.empty()) {
        scale.SetFree(0, 1);
        for (TPointPairObservation& observation : fModel.GetObservations()) {
            observation.SetActive(1);
        }
        RunPass(true, tolerance, threshold, errorText);
    }
    if (errorText.empty()) {
        AssembleSolution();
    }
}

void TComputation::PairPoints(const TSpatialPointList& active, const TSpatialPointList& passive,
                              TSpatialPointList& transformList, int& transformCount) {
    fPairs.Clear();
    fModel.GetObservations().Clear();

    // The active points of state 0 by name text: the first position of each name, and for
    // each position the next one with the same name (the list normally holds each name
    // once). Building it and pairing take time linear in the number of points.
    const std::size_t none = active.Size();
    std::unordered_map<std::string, std::size_t> first;
    std::vector<std::size_t> next(active.Size(), none);
    first.reserve(active.Size());
    std::unordered_map<std::string, std::size_t> lastOf;
    for (std::size_t i = 0; i < active.Size(); ++i) {
        if (active[i].GetState() != 0) {
            continue;
        }
        const std::string& name = active[i].GetNameText();
        const auto found = lastOf.find(name);
        if (found == lastOf.end()) {
            first.emplace(name, i);
            lastOf.emplace(name, i);
        } else {
            next[found->second] = i;
            found->second = i;
        }
    }

    // At most every passive point is carried over.
    transformList.Reserve(transformList.Size() + passive.Size());
    // The transform list's index is read at random places: its slot for a point is asked
    // for a few points ahead, while the points before are copied.
    constexpr std::size_t kAhead = 16;
    for (std::size_t p = 0; p < passive.Size(); ++p) {
        if (p + kAhead < passive.Size()) {
            transformList.PrefetchName(passive[p + kAhead].GetNameText());
        }
        const TSpatialPoint& passivePoint = passive[p];
        if (passivePoint.GetState() != 0) {
            continue;
        }
        const auto found = first.find(passivePoint.GetNameText());
        if (found != first.end()) {
            for (std::size_t a = found->second; a != none; a = next[a]) {
                fPairs.AddPair(TPointPair(&active[a], &passivePoint));
            }
        } else {
            // The copy would tell the passive list about changes (a copy keeps the listener);
            // the transform list takes it over when it accepts the copy.
            TSpatialPoint copy(passivePoint);
            copy.SetListener(nullptr);
            if (transformList.AddPoint(std::move(copy))) {
                ++transformCount;
            }
        }
    }
}

void TComputation::RunPass(bool reject, double tolerance, double threshold,
                           std::string& errorText) {
    ++fPass;
    std::size_t c = fPairs.Size();
    if (c > 2) {
        // Every observation is active when a pass starts.
        std::unique_ptr<TCycleSums> sums;
        if (reject && c >= fSumsFormFrom && !IsWeighted()) {
            sums = std::make_unique<TCycleSums>();
            sums->Build(fModel.GetObservations());
        }
        std::size_t last = 0;
        while (c > 2 && c != last && errorText.empty()) {
            last = c;
            if (sums != nullptr && c >= fSumsFormFrom &&
                RejectInSumsForm(*sums, tolerance, threshold)) {
                --c;
                continue;
            }
            fModel.Prepare();
            TCycleOutcome outcome = RunCycle(threshold, errorText);
            // A pass that does not reject (the scale held at 1 before it is estimated) only
            // gives pass 2 its start: the weighted fit, far from the data at m = 1, is left
            // to pass 2.
            if (IsWeighted() && reject && outcome == TCycleOutcome::kConverged) {
                outcome = RunWeightedCycle(threshold, tolerance, errorText);
            }
            if (outcome == TCycleOutcome::kJudgedUnweighted) {
                // A gross error holds the weighted fit (see RunWeightedCycle): the cycle's
                // unweighted fit, which rejects, judges the points.
                RejectWorst(tolerance);
                fRejections.back().fUnweighted = true;
                --c;
                continue;
            }
            if (outcome == TCycleOutcome::kIllPosed) {
                errorText += IllPosedMessage();
                break;
            }
            // A cycle whose normal equations could not be solved has no residuals to judge
            // by; a cycle that did not converge is judged by those of its last iteration.
            if (reject && outcome != TCycleOutcome::kSolveFailed && RejectWorst(tolerance)) {
                --c;
                if (sums != nullptr) {
                    sums->Remove(fRejections.back().fIndex);
                }
            }
        }
        fResult.reset();
    }
    if (c < 3) {
        errorText += kNoSolutionMessage;
        errorText += '\n';
    }
}

bool TComputation::RejectInSumsForm(TCycleSums& sums, double tolerance, double threshold) {
    fModel.PrepareParameters();
    const TOrientationParameters orientation = fModel.GetOrientation();
    const TTranslationParameters translation = fModel.GetTranslation();
    const TScaleParameter scale = fModel.GetScale();
    const int iterations = fIterations;

    // Its messages are those of a failed cycle, which runs again pair by pair.
    std::string messages;
    TCycleSums::TResidualMap map;
    if (RunCycle(threshold, messages, &sums, &map) == TCycleOutcome::kConverged) {
        const TCycleSums::TWorst worst = sums.FindWorst(map, tolerance);
        if (worst.fFound) {
            TPointPairObservation& observation = fModel.GetObservations()[worst.fObservation];
            observation.SetActive(0);
            observation.SetResidual(
                TFreeVector(worst.fResidual[0], worst.fResidual[1], worst.fResidual[2], 0));
            fRejections.push_back(TRejection{fCycles, worst.fObservation,
                                             observation.GetPair().GetNameText(), worst.fLength,
                                             tolerance});
            sums.Remove(worst.fObservation);
            return true;
        }
    }
    fModel.GetOrientation() = orientation;
    fModel.GetTranslation() = translation;
    fModel.GetScale() = scale;
    fIterations = iterations;
    --fCycles;
    fCycleRecords.pop_back();
    return false;
}

TComputation::TCycleOutcome TComputation::RunCycle(double threshold, std::string& errorText,
                                                   const TCycleSums* sums,
                                                   TCycleSums::TResidualMap* map) {
    ++fCycles;
    fCycleRecords.push_back(TCycleRecord{fPass, 0, false});
    // The reduced translation of the unweighted fit is 0; a weighted cycle before left its own.
    fModel.GetTranslation().SetCurrent(TFreeVector(0.0, 0.0, 0.0, 0));
    fCycleRecords.back().fSumsForm = sums != nullptr;
    const int u = fModel.GetParameterCount();
    // The sums form keeps no rows.
    const int n = sums != nullptr ? 0 : fModel.GetRowCount();
    fResult = std::make_unique<TLeastSquaresResult>(u, n, n);

    const bool scaleFree = fModel.GetScale().IsFree(0) != 0;
    TClosedFormSimilarity closedForm;
    const TClosedFormSimilarity::TStatus status =
        sums != nullptr ? closedForm.Compute(sums->GetMoments().fSums, scaleFree)
                        : closedForm.Compute(fModel.GetObservations(), scaleFree);
    if (status != TClosedFormSimilarity::TStatus::kSolved) {
        // No iteration could find what the points do not determine.
        errorText += status == TClosedFormSimilarity::TStatus::kCoincidentOrCollinear
                         ? kSingularMessage
                         : kIllConditionedMessage;
        errorText += '\n';
        return TCycleOutcome::kSolveFailed;
    }

    // The iteration from the values the previous cycle left (the approximate values in the
    // first cycle) is kept when it converges to the closed-form solution: to within half a
    // unit of the last decimal the listing gives R and m, 10^-6 x threshold.
    fModel.SetOrientationIncrements(TEstimationModel::TOrientationIncrements::kAngles);
    TCycleOutcome outcome = Iterate(threshold, kPreviousStartIterations, sums, map);
    if (outcome == TCycleOutcome::kConverged && closedForm.Agrees(fModel, kAgreement * threshold) &&
        ResidualsOfFinalValues(kAgreement * threshold)) {
        fCycleRecords.back().fConverged = true;
        return outcome;
    }

    // Otherwise it stopped short (a coarse threshold), went elsewhere (a half turn, a scale far
    // from 1), did not converge, or met phi = +-100 gon: the cycle starts again from the
    // closed-form solution and iterates with turns about the current rotation, which have no
    // such singularity.
    fCycleRecords.back().fClosedFormStart = true;
    closedForm.SetModelStart(fModel);
    fModel.SetOrientationIncrements(
        TEstimationModel::TOrientationIncrements::kAboutCurrentRotation);
    outcome = Iterate(threshold, kMaxIterations - fCycleRecords.back().fIterations, sums, map);
    fModel.SetOrientationIncrements(TEstimationModel::TOrientationIncrements::kAngles);
    switch (outcome) {
    case TCycleOutcome::kConverged:
        fCycleRecords.back().fConverged = true;
        break;
    case TCycleOutcome::kNotConverged:
        errorText += kNotConvergedMessage;
        errorText += '\n';
        break;
    case TCycleOutcome::kSolveFailed:
        // The points were found spread in both systems: the arithmetic, not the geometry,
        // failed.
        errorText += kIllConditionedMessage;
        errorText += '\n';
        break;
    case TCycleOutcome::kIllPosed:
    case TCycleOutcome::kJudgedUnweighted:
        // Only the weighted iteration finds those (RunWeightedCycle).
        break;
    }
    return outcome;
}

TComputation::TCycleOutcome TComputation::Iterate(double threshold, int count,
                                                  const TCycleSums* sums,
                                                  TCycleSums::TResidualMap* map) {
    for (int i = 0; i < count; ++i) {
        ++fIterations;
        ++fCycleRecords.back().fIterations;
        const TCycleOutcome outcome =
            sums != nullptr ? IterateOnSums(threshold, *sums, *map) : IterateOnRows(threshold);
        if (outcome != TCycleOutcome::kNotConverged) {
            return outcome;
        }
    }
    return TCycleOutcome::kNotConverged;
}

TComputation::TCycleOutcome TComputation::IterateOnRows(double threshold) {
    const TPointPairRowBuilder rows(fModel);
    TDesignBuilder builder(fModel, fSystem);
    builder.SizeAndFill();

    TLeastSquaresSolver solver;
    if (!solver.SolveNormalEquations(fSystem, *fResult)) {
        // Going on with increments that were never computed would give a meaningless
        // solution.
        return TCycleOutcome::kSolveFailed;
    }
    solver.ComputeResiduals(fSystem, *fResult);
    rows.ResidualMap(fResult->GetDx(), fLastMap);

    TConvergenceCheck check(fModel);
    check.SetThreshold(threshold);
    check.SetResolution(Resolution());
    return check.Check(*fResult) ? TCycleOutcome::kConverged : TCycleOutcome::kNotConverged;
}

TComputation::TCycleOutcome TComputation::IterateOnSums(double threshold, const TCycleSums& sums,
                                                        TCycleSums::TResidualMap& map) {
    const TPointPairRowBuilder rows(fModel);
    TMatrix normal;
    TColumnVector atw;
    rows.FormNormalEquations(sums, normal, atw);
    TLeastSquaresSolver solver;
    if (!solver.SolveNormalEquations(normal, atw, *fResult)) {
        return TCycleOutcome::kSolveFailed;
    }
    // The residuals are judged once the cycle ends; the standard deviations are left to the
    // cycle that ends the pass.
    rows.ResidualMap(fResult->GetDx(), map);
    fLastMap = map;
    TConvergenceCheck check(fModel);
    check.SetThreshold(threshold);
    check.SetResolution(Resolution());
    return check.ApplyIncrements(*fResult) ? TCycleOutcome::kConverged
                                           : TCycleOutcome::kNotConverged;
}

bool TComputation::RejectWorst(double tolerance) {
    TObservationList& observations = fModel.GetObservations();
    std::size_t worst = observations.Size();
    double worstLength = 0.0;
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        if (observations[i].IsActive() == 0) {
            continue;
        }
        const double length = observations[i].GetResidual().GetLength().GetValue();
        // ">=" on both tests: a residual equal to the tolerance is rejected, and of equal
        // lengths the later observation wins.
        if (length >= tolerance && (worst == observations.Size() || length >= worstLength)) {
            worst = i;
            worstLength = length;
        }
    }
    if (worst == observations.Size() || worstLength == 0.0) {
        return false;
    }
    observations[worst].SetActive(0);
    fRejections.push_back(TRejection{fCycles, worst, observations[worst].GetPair().GetNameText(),
                                     worstLength, tolerance});
    return true;
}

void TComputation::ReducedPoints(std::vector<TWeightedSimilarity::TPoint>& points,
                                 std::vector<std::size_t>& places) const {
    const TObservationList& observations = fModel.GetObservations();
    const TPositionVector& oldCentroid = observations.GetOldCentroid();
    const TPositionVector& newCentroid = observations.GetNewCentroid();
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        if (observations[i].IsActive() == 0) {
            continue;
        }
        TWeightedSimilarity::TPoint point;
        for (int c = 0; c < 3; ++c) {
            point.fOld[c] =
                observations[i].GetOldPosition().GetComponent(c) - oldCentroid.GetComponent(c);
            point.fNew[c] =
                observations[i].GetNewPosition().GetComponent(c) - newCentroid.GetComponent(c);
        }
        if (IsWeighted()) {
            point.fCovariance = fCovariances[i];
        } else {
            // Unit weights of the new coordinates (metres squared), error-free old ones.
            for (int c = 0; c < 3; ++c) {
                point.fCovariance.fNew[c][c] = 1.0;
            }
        }
        points.push_back(point);
        places.push_back(i);
    }
}

TComputation::TCycleOutcome TComputation::RunWeightedCycle(double threshold, double tolerance,
                                                           std::string& errorText) {
    TObservationList& observations = fModel.GetObservations();
    // Whether the cycle's unweighted fit would reject a point (RejectWorst's test).
    bool unweightedRejects = false;
    for (const TPointPairObservation& observation : observations) {
        const double length = observation.GetResidual().GetLength().GetValue();
        unweightedRejects = unweightedRejects ||
                            (observation.IsActive() != 0 && length >= tolerance && length > 0.0);
    }
    const double unweightedScale = fModel.GetScale().GetCurrent().GetValue();
    std::vector<TWeightedSimilarity::TPoint> points;
    std::vector<std::size_t> places;
    ReducedPoints(points, places);
    double r[3][3];
    fModel.GetOrientation().GetCurrentRotation(r);
    const double zero[3] = {0.0, 0.0, 0.0};
    TWeightedSimilarity weighted(r, fModel.GetScale().GetCurrent().GetValue(), zero,
                                 fModel.GetScale().IsFree(0) != 0);
    const TWeightedSimilarity::TStatus status =
        weighted.Solve(points, threshold, Resolution(), kMaxIterations);
    fIterations += weighted.GetIterations();
    fCycleRecords.back().fIterations += weighted.GetIterations();
    if (status == TWeightedSimilarity::TStatus::kSingular) {
        fCycleRecords.back().fConverged = false;
        errorText += kIllConditionedMessage;
        errorText += '\n';
        return TCycleOutcome::kSolveFailed;
    }
    // A gross error of kilometres against sigmas of millimetres can hold the weighted fit: with
    // errors in the old system its share of v^T P v falls as the scale grows (the old errors
    // grow with it), and v^T P v may have its minimum at a scale far from that of the
    // unweighted fit, or none at all. The weighted residuals of such a fit judge no point
    // fairly: while the unweighted fit rejects one, it judges the cycle instead (the model
    // keeps the cycle's unweighted solution and its residuals). Held means the two scales lie
    // more than kHeldScaleSigmas a-priori standard deviations of the weighted scale apart, which
    // no error of the size of the sigmas, nor of a thousand times them, does. A cycle that
    // would reject nothing keeps the weighted minimum, whatever its scale, when there is one.
    bool held = status == TWeightedSimilarity::TStatus::kIllPosed;
    if (!held && unweightedRejects && fModel.GetScale().IsFree(0) != 0) {
        std::vector<TWeightedSimilarity::TFigures> figures;
        const double variance =
            weighted.Figures(points, figures) ? weighted.GetCofactor(6, 6) : 0.0;
        held = variance > 0.0 && std::fabs(weighted.GetScale() - unweightedScale) >
                                     kHeldScaleSigmas * std::sqrt(variance);
    }
    if (held && unweightedRejects) {
        fCycleRecords.back().fJudgedUnweighted = true;
        return TCycleOutcome::kJudgedUnweighted;
    }
    if (status == TWeightedSimilarity::TStatus::kIllPosed) {
        return TCycleOutcome::kIllPosed;
    }
    weighted.GetRotation(r);
    fModel.GetOrientation().SetCurrentRotation(r);
    if (fModel.GetScale().IsFree(0) != 0) {
        fModel.GetScale().SetCurrent(TScalar(weighted.GetScale()));
    }
    fModel.GetTranslation().SetCurrent(TFreeVector(
        weighted.GetTranslation(0), weighted.GetTranslation(1), weighted.GetTranslation(2), 0));
    // The residuals judged are those of the weighted solution: t + m R x~ - X~.
    for (std::size_t k = 0; k < points.size(); ++k) {
        double e[3];
        for (int c = 0; c < 3; ++c) {
            e[c] = weighted.GetTranslation(c) - points[k].fNew[c];
            for (int d = 0; d < 3; ++d) {
                e[c] += weighted.GetScale() * weighted.GetRotation(c, d) * points[k].fOld[d];
            }
        }
        observations[places[k]].SetResidual(TFreeVector(e[0], e[1], e[2], 0));
    }
    if (status == TWeightedSimilarity::TStatus::kNotConverged) {
        fCycleRecords.back().fConverged = false;
        errorText += kNotConvergedMessage;
        errorText += '\n';
        return TCycleOutcome::kNotConverged;
    }
    return TCycleOutcome::kConverged;
}

bool TComputation::PointFigures(std::vector<TWeightedSimilarity::TFigures>& figures, int& unknowns,
                                double& omega) const {
    std::vector<TWeightedSimilarity::TFigures> accepted;
    std::vector<std::size_t> places;
    const std::optional<TWeightedSimilarity> solution = FinalSolution(accepted, places);
    if (!solution) {
        return false;
    }
    unknowns = solution->GetUnknownCount();
    omega = solution->GetOmega();
    figures.assign(fModel.GetObservations().Size(), TWeightedSimilarity::TFigures());
    for (std::size_t k = 0; k < places.size(); ++k) {
        figures[places[k]] = accepted[k];
    }
    return true;
}

std::optional<TWeightedSimilarity>
TComputation::FinalSolution(std::vector<TWeightedSimilarity::TFigures>& accepted,
                            std::vector<std::size_t>& places) const {
    accepted.clear();
    places.clear();
    if (!fSolved) {
        return std::nullopt;
    }
    const TObservationList& observations = fModel.GetObservations();
    const TPositionVector& oldCentroid = observations.GetOldCentroid();
    const TPositionVector& newCentroid = observations.GetNewCentroid();
    double r[3][3];
    fModel.GetOrientation().GetCurrentRotation(r);
    const double m = fModel.GetScale().GetCurrent().GetValue();
    // The reduced translation t = T + m R x_mean - X_mean of the assembled solution.
    double t[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = fModel.GetTranslation().GetCurrent().GetComponent(c) - newCentroid.GetComponent(c);
        for (int d = 0; d < 3; ++d) {
            t[c] += m * r[c][d] * oldCentroid.GetComponent(d);
        }
    }
    std::vector<TWeightedSimilarity::TPoint> points;
    ReducedPoints(points, places);
    std::optional<TWeightedSimilarity> solution(std::in_place, r, m, t,
                                                fModel.GetScale().IsFree(0) != 0);
    if (!solution->Figures(points, accepted)) {
        accepted.clear();
        places.clear();
        return std::nullopt;
    }
    return solution;
}

bool TComputation::CheckSigmas(const std::string& name, const double (&sigmas)[2][3],
                               std::string& errorText) {
    for (int system = 0; system < 2; ++system) {
        for (const double sigma : sigmas[system]) {
            // 0 is an error-free coordinate; beyond the range the squares and the weights'
            // determinants overflow or underflow.
            if (sigma != 0.0 && !(sigma >= kSmallestSigma && sigma <= kLargestSigma)) {
                char text[256];
                std::snprintf(text, sizeof text,
                              "Error in internal iteration: the sigma %.3g mm of point %s (%s "
                              "system) lies outside %.0e to %.0e mm, where its weights cannot be "
                              "formed.\n",
                              sigma * 1000.0, name.c_str(), system == 0 ? "new" : "old",
                              kSmallestSigma * 1000.0, kLargestSigma * 1000.0);
                errorText += text;
                return false;
            }
        }
    }
    return true;
}

std::string TComputation::IllPosedMessage() const {
    // The point of the largest residual of the unweighted fit, which the sigmas cannot hold.
    const TObservationList& observations = fModel.GetObservations();
    std::size_t worst = observations.Size();
    double length = 0.0;
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        const double l = observations[i].GetResidual().GetLength().GetValue();
        if (observations[i].IsActive() != 0 && (worst == observations.Size() || l > length)) {
            worst = i;
            length = l;
        }
    }
    std::string message = kIllPosedMessage;
    if (worst < observations.Size()) {
        char text[160];
        std::snprintf(text, sizeof text, " The largest residual, %.3f m of ", length);
        message += text + observations[worst].GetPair().GetNameText() +
                   ", outweighs the sigmas of millimetres: a common point far off; reject it "
                   "(a smaller tolerance) or correct it.";
    }
    return message + '\n';
}

bool TComputation::ResidualsOfFinalValues(double tolerance) const {
    double r[3][3];
    fModel.GetOrientation().GetCurrentRotation(r);
    const double m = fModel.GetScale().GetCurrent().GetValue();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!(std::fabs(fLastMap.fMap[i][j] - m * r[i][j]) <= tolerance * std::fabs(m))) {
                return false;
            }
        }
    }
    return true;
}

double TComputation::Resolution() const {
    const double m = std::fabs(fModel.GetScale().GetCurrent().GetValue());
    return 16.0 * std::numeric_limits<double>::epsilon() * std::max(fLargestNew, m * fLargestOld);
}

void TComputation::AssembleSolution() {
    const TAngleTriple& angles = fModel.GetOrientation().GetCurrent();
    const TRotation rotation(0, angles.fFirst.GetRadians(), angles.fSecond.GetRadians(),
                             angles.fThird.GetRadians());
    const TEnlargement enlargement(fModel.GetScale().GetCurrent().GetValue());
    const THelmertTransformation rotateAndScale(
        enlargement, rotation, TTranslation(TLength(0.0), TLength(0.0), TLength(0.0)));
    const TObservationList& observations = fModel.GetObservations();
    TPositionVector oldCentroid = observations.GetOldCentroid();
    rotateAndScale.TransformPosition(oldCentroid);
    const TFreeVector translation =
        (observations.GetNewCentroid() - oldCentroid) + fModel.GetTranslation().GetCurrent();
    fModel.GetTranslation().SetCurrent(translation);
    fSolved = true;
}

THelmertTransformation TComputation::BuildTransformation() const {
    return fModel.BuildTransformation();
}

} // namespace kelvo
