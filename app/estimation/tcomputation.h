#ifndef KELVO_APP_ESTIMATION_TCOMPUTATION_H
#define KELVO_APP_ESTIMATION_TCOMPUTATION_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "estimation/tcyclesums.h"
#include "estimation/testimationmodel.h"
#include "estimation/tleastsquaresresult.h"
#include "estimation/tleastsquaressystem.h"
#include "estimation/tpointpair.h"
#include "estimation/tweightedsimilarity.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

class TSpatialPoint;
class TSpatialPointList;
class TVReferenceFrame;

// The computation of a run: pairs the common points of the active list (new system) and the
// passive list (old system) by name, estimates the similarity transformation
// X = m R x + T by iterated least squares in one or two passes, rejects the worst common
// point whose residual reaches the tolerance one at a time, and assembles the solution.
//
// Results, read after Compute: the pair list; the model with its observations (active flag:
// 1 accepted, 0 rejected; residual of the last cycle in which the observation was active;
// new and old positions), the centroids of the last cycle and the final omega, phi, kappa
// (radians), T (metres, the translation group's current value once solved) and m; and the
// error text. HasSolution tells whether the solution was assembled, BuildTransformation
// gives it as a THelmertTransformation.
//
// The pairs refer to the points of the active and passive lists: those lists must outlive
// the computation's results and not change while they are read.
class TComputation {
public:
    // At most this many least-squares iterations per estimation cycle.
    static constexpr int kMaxIterations = 49;
    // Of these, at most this many from the values the previous cycle left (see RunPass).
    static constexpr int kPreviousStartIterations = 10;
    // The iteration from the previous values is kept when its R and m lie within this times
    // the threshold of the closed-form solution: half a unit of the last of the p + 7
    // decimals that the listing gives them at precision p (threshold 10^-(p + 1)).
    static constexpr double kAgreement = 0.5e-6;
    // A rejecting pass runs its cycles in the sums form (see RunPass) while at least this many
    // pairs are active; below, every cycle forms the rows of its pairs.
    static constexpr std::size_t kSumsFormFrom = 64;

    static const char* const kNotConvergedMessage;
    // The active common points coincide or lie on one line, in the old or the new system.
    static const char* const kSingularMessage;
    // The normal equations could not be solved although the points are spread.
    static const char* const kIllConditionedMessage;
    static const char* const kNoSolutionMessage;
    // The weighted estimate has no minimum near the unweighted fit (see
    // TWeightedSimilarity::kIllPosed); IllPosedMessage adds the point that causes it.
    static const char* const kIllPosedMessage;
    // A weighted fit whose scale lies more than this many of its a-priori standard deviations
    // from the cycle's unweighted one is held by a gross error (see RunWeightedCycle).
    static constexpr double kHeldScaleSigmas = 1000.0;
    // A sigma (metres) outside [kSmallestSigma, kLargestSigma] ends the computation: the
    // weights of its point cannot be formed in doubles (a picometre to a million kilometres).
    static constexpr double kSmallestSigma = 1e-15;
    static constexpr double kLargestSigma = 1e9;

    // One rejection of the last Compute, in the order they were made.
    struct TRejection {
        int fCycle;         // the estimation cycle after which it was made (1 = the first)
        std::size_t fIndex; // the observation's place in the observation list
        std::string fName;  // the pair's name
        double fLength;     // its residual length then, in metres
        double fTolerance;  // the tolerance it reached, in metres
        // Judged on the cycle's unweighted fit, the weighted one having no solution with the
        // point (see RunPass).
        bool fUnweighted = false;
    };
    // One estimation cycle of the last Compute, in the order they ran.
    struct TCycleRecord {
        int fPass;       // 1 or 2 (see Compute)
        int fIterations; // least-squares iterations made, from both starts
        bool fConverged; // the increments fell below the threshold
        // The cycle started again from the closed-form solution (see RunPass).
        bool fClosedFormStart = false;
        // The cycle ran in the sums form (see RunPass).
        bool fSumsForm = false;
        // The cycle's rejection was judged on its unweighted fit (see RunWeightedCycle).
        bool fJudgedUnweighted = false;
    };

    // The a-priori standard deviations of a common point's coordinates (metres, along the
    // axes of its files: x, y, z or x, y, h) in the new and the old system.
    using TPrecisionLookup =
        std::function<void(const std::string& name, double newSigma[3], double oldSigma[3])>;

    TComputation();
    TComputation(const TComputation&) = delete;
    TComputation& operator=(const TComputation&) = delete;
    virtual ~TComputation() = default;

    // Starts afresh (pairs, model, solution) and computes:
    // - pairing: each passive point of state 0, in list order, pairs with the active points
    //   of state 0 and the same name text; a passive point without partner is copied into
    //   transformList (transformCount rises by one for each copy the list accepts). Points of
    //   state 1 or 2 take part in neither; so a plain passive point whose only namesake in
    //   the active list is marked has no partner and is carried over.
    // - the model (TEstimationModel::Build): scale held at 1 when scaleFixed is not 0;
    //   positions that are not 3D Cartesian are carried into cartesianFrame (the registered
    //   frame "ZCS"); null means every position must already be 3D Cartesian.
    // - pass 1 with the scale held at 1, which rejects only when the scale is held for good;
    //   when the scale is free and no message has arisen, pass 2 with the scale free, every
    //   observation active again, starting from the values of pass 1, and rejecting.
    // - the solution, when the error text is still empty.
    // tolerance is in metres; precision p sets the convergence threshold
    // (TConvergenceCheck::ThresholdForPrecision). Messages are appended to errorText, each
    // ending with a line feed; the caller passes it empty (with messages in it already, no
    // estimation cycle runs).
    virtual void Compute(const TSpatialPointList& active, const TSpatialPointList& passive,
                         TSpatialPointList& transformList, int& transformCount, double tolerance,
                         int scaleFixed, int precision, TVReferenceFrame* cartesianFrame,
                         std::string& errorText);

    // The pairing step of Compute alone (the pair list is cleared first).
    virtual void PairPoints(const TSpatialPointList& active, const TSpatialPointList& passive,
                            TSpatialPointList& transformList, int& transformCount);

    // One pass over the c pairs: estimation cycles, each followed (when reject is true) by
    // the rejection of the active observation of greatest residual length among those whose
    // length is at least the tolerance (of equal lengths the later one in the list; none when
    // that length is 0.0), until a cycle rejects nothing, a message arises or fewer than three
    // pairs remain. A cycle that did not converge is still judged by its residuals; one whose
    // normal equations could not be solved is not. Fewer than three pairs at the start or at
    // the end append kNoSolutionMessage. The current result is released at the end.
    //
    // One estimation cycle, on the active observations:
    // 1. The closed-form least-squares similarity (TClosedFormSimilarity, O(n)). When the
    //    points coincide or lie on one line in either system, kSingularMessage (no rotation
    //    is determined); when they do not fix the rotation otherwise, kIllConditionedMessage.
    // 2. The iteration of omega, phi, kappa, t and m from the values the previous cycle left,
    //    at most kPreviousStartIterations times. When it converges, agrees with the closed
    //    form (kAgreement) and its residuals are those of its final values, the cycle ends
    //    with it. The residuals judged are v = A dx + w of the last iteration, linear in the
    //    increments; near phi = +-100 gon large increments of omega and kappa that cancel
    //    turn R by their squares only, so the last step may pass the threshold while v misses
    //    the fit by millimetres. Its map of the reduced positions (m R + dm R + m dR) must
    //    therefore lie within kAgreement x threshold (relative to m) of m R at the final
    //    values, element by element, like the rotation itself: a test of matrices, not of
    //    angles, that no conditioning of the angles defeats.
    // 3. Otherwise the iteration starts again from the closed-form solution, with turns about
    //    the current rotation as orientation increments, for the rest of the kMaxIterations.
    //    It then normally converges at its first iteration, whatever the rotation, the scale
    //    or the precision. Non-convergence appends kNotConvergedMessage, a failed solve
    //    kIllConditionedMessage.
    // Translation increments pass also within the resolution of the coordinates (16 epsilon
    // times the largest new coordinate or m times the largest old one, see
    // TConvergenceCheck::SetResolution): at 10^9 m no finer increment can come.
    // So the residuals judged are always those of the least-squares fit, the rotation is
    // proper and the scale positive.
    //
    // Sums form. In a rejecting pass, while at least GetSumsFormFrom() pairs are active, a
    // cycle costs O(1) but for one pass over the pairs that judges the residuals, and a
    // rejection O(1), instead of each cycle filling the rows of every pair: the pass keeps the
    // pairs' sums (TCycleSums, built once, O(n)) and takes the rejected pair out of them; the
    // closed form comes from the sums, each iteration forms its normal equations from them
    // (TPointPairRowBuilder::FormNormalEquations) and the residuals v = A dx + w of the last
    // iteration are judged in one pass over the pairs' positions. Such a cycle only ever
    // rejects: when it rejects nothing or fails, it is undone and run again as above, from
    // the same values. So the cycle that ends a pass, with its messages, residuals and
    // standard deviations, is always formed pair by pair, and the sums form serves only the
    // cycles in between. Both forms solve the same least-squares problem and their residuals
    // differ only in their rounding (some 1e-13 m for coordinates of 1 km), so they reject the
    // same pair unless two residual lengths, or the greatest and the tolerance, lie within
    // that of each other (exact ties fall alike: to the later pair).
    virtual void RunPass(bool reject, double tolerance, double threshold, std::string& errorText);

    // The model's omega, phi, kappa and m with a zero translation, applied to the old
    // centroid x_mean of the last cycle: T = X_mean - m R x_mean + t, stored as the
    // translation group's current value.
    virtual void AssembleSolution();

    // With a lookup, Compute estimates in the Gauss-Helmert model (TWeightedSimilarity) with
    // the covariances of every pair, carried into the Cartesian frame of the estimation
    // (TPointCovariance::Propagate); with old standard deviations all 0 that is the weighted
    // Gauss-Markov model. Every cycle of a rejecting pass then first runs as without it (its closed
    // form and iteration, from a zero reduced translation) and continues from that solution with
    // the weighted iteration; the residuals it leaves for the rejection are t + m R x~ - X~ of the
    // weighted solution, unless a gross error holds the weighted fit while the unweighted fit
    // rejects a point (RunWeightedCycle: that cycle's rejection is judged on the unweighted
    // fit, TRejection::fUnweighted). The sums form is not used. An empty lookup (the default)
    // leaves the unweighted estimation as it is.
    void SetPrecision(TPrecisionLookup lookup) { fPrecision = std::move(lookup); }
    // How a point's standard deviations become the covariance of its coordinates in the
    // Cartesian frame of the estimation, in place of TPointCovariance::Propagate (newSystem:
    // the pair's active point); false when they cannot. Empty (the default): Propagate.
    using TCovarianceRule = std::function<bool(const TSpatialPoint& point, bool newSystem,
                                               const double sigma[3], double (&covariance)[3][3])>;
    void SetCovarianceRule(TCovarianceRule rule) { fCovarianceRule = std::move(rule); }
    bool IsWeighted() const { return static_cast<bool>(fPrecision); }
    // The covariances of every observation (list order) of the last Compute; empty when
    // unweighted.
    const std::vector<TPointCovariance>& GetCovariances() const { return fCovariances; }

    // The figures of the solution (TWeightedSimilarity::Figures at the assembled omega, phi,
    // kappa, m and T) for every observation in list order, those of rejected ones left at
    // zero, with u and Omega = v^T P v. Without a precision the new coordinates have unit
    // covariances (metres squared) and the old ones none. False before a solution or when
    // the normal equations cannot be inverted.
    bool PointFigures(std::vector<TWeightedSimilarity::TFigures>& figures, int& unknowns,
                      double& omega) const;
    // The solution behind PointFigures: TWeightedSimilarity at the assembled values (reduced to
    // the observations' centroids) after its Figures, so with N^-1 and Omega; the figures of
    // the accepted observations in list order and their places in the list. Empty before a
    // solution or when the normal equations cannot be inverted.
    std::optional<TWeightedSimilarity>
    FinalSolution(std::vector<TWeightedSimilarity::TFigures>& accepted,
                  std::vector<std::size_t>& places) const;

    // H(x) = m R x + T from the model's current omega, phi, kappa, m and translation; the
    // transformation from the old into the new system once HasSolution is true.
    THelmertTransformation BuildTransformation() const;
    bool HasSolution() const { return fSolved; }

    const TPointPairList& GetPairList() const { return fPairs; }
    TEstimationModel& GetModel() { return fModel; }
    const TEstimationModel& GetModel() const { return fModel; }
    const TLeastSquaresSystem& GetSystem() const { return fSystem; }
    // The result of the running cycle; null outside a pass.
    const TLeastSquaresResult* GetCurrentResult() const { return fResult.get(); }
    // Estimation cycles and least-squares iterations of the last Compute, for diagnostics.
    int GetCycleCount() const { return fCycles; }
    int GetIterationCount() const { return fIterations; }
    const std::vector<TCycleRecord>& GetCycleRecords() const { return fCycleRecords; }
    const std::vector<TRejection>& GetRejections() const { return fRejections; }

    // The number of active pairs from which a rejecting pass uses the sums form (see RunPass):
    // kSumsFormFrom unless set; set to less than 4, it is 4 (a cycle in the sums form never
    // ends a pass, so it must leave at least three pairs).
    std::size_t GetSumsFormFrom() const { return fSumsFormFrom; }
    void SetSumsFormFrom(std::size_t count) { fSumsFormFrom = count < 4 ? 4 : count; }

private:
    enum class TCycleOutcome {
        kConverged,
        kNotConverged,
        kSolveFailed,
        kIllPosed,        // the weighted fit has no solution (RunWeightedCycle)
        kJudgedUnweighted // the cycle's unweighted fit judges its rejection (RunWeightedCycle)
    };

    // One estimation cycle on the prepared model (see RunPass), with a fresh result. With
    // sums, in the sums form: its closed form and iterations come from them, and map receives
    // the residual map of its last iteration.
    TCycleOutcome RunCycle(double threshold, std::string& errorText,
                           const TCycleSums* sums = nullptr,
                           TCycleSums::TResidualMap* map = nullptr);
    // At most count iterations from the model's current values until one converges (with
    // sums: in the sums form, see RunCycle).
    TCycleOutcome Iterate(double threshold, int count, const TCycleSums* sums,
                          TCycleSums::TResidualMap* map);
    // One iteration: from the rows of the active observations (the system, the residuals and
    // standard deviations stored), or from the sums (the increments applied and the residual
    // map of v = A dx + w kept, nothing else stored).
    TCycleOutcome IterateOnRows(double threshold);
    TCycleOutcome IterateOnSums(double threshold, const TCycleSums& sums,
                                TCycleSums::TResidualMap& map);
    // One cycle in the sums form followed by its rejection (see RunPass): true when it
    // rejected a pair, which it also takes out of the sums. Otherwise the cycle is undone
    // (parameters, counts and records as before it) and false.
    bool RejectInSumsForm(TCycleSums& sums, double tolerance, double threshold);
    // Clears the active flag of the worst observation (see RunPass): true when one was
    // rejected.
    bool RejectWorst(double tolerance);
    // The active observations reduced to the model's centroids, with their covariances (unit
    // ones for the new coordinates when unweighted), and their places in the list.
    void ReducedPoints(std::vector<TWeightedSimilarity::TPoint>& points,
                       std::vector<std::size_t>& places) const;
    // The weighted iteration from the unweighted solution of the cycle (see SetPrecision).
    // kJudgedUnweighted, the model left at the unweighted fit, when a gross error holds the
    // weighted fit (its scale more than kHeldScaleSigmas of its standard deviations from the
    // unweighted one's, or running away: TWeightedSimilarity::kIllPosed) while the unweighted
    // fit rejects a point at the tolerance; kIllPosed when the weighted fit has no solution
    // and nothing to reject.
    TCycleOutcome RunWeightedCycle(double threshold, double tolerance, std::string& errorText);
    // False, with the message naming the sigma, when a pair's sigma (metres; 0 an error-free
    // coordinate) lies outside [kSmallestSigma, kLargestSigma].
    static bool CheckSigmas(const std::string& name, const double (&sigmas)[2][3],
                            std::string& errorText);
    // kIllPosedMessage with the point of the largest residual of the unweighted fit, and a line
    // feed.
    std::string IllPosedMessage() const;
    // Whether the residual map of the last iteration lies within tolerance x m of m R at the
    // model's current values (see RunPass, step 2).
    bool ResidualsOfFinalValues(double tolerance) const;
    // The smallest translation increment the coordinates resolve at the current scale, in
    // metres (see RunPass).
    double Resolution() const;

    TPointPairList fPairs;
    TEstimationModel fModel;
    TLeastSquaresSystem fSystem;
    std::unique_ptr<TLeastSquaresResult> fResult;
    bool fSolved = false;
    int fCycles = 0;
    int fIterations = 0;
    int fPass = 0;
    std::size_t fSumsFormFrom = kSumsFormFrom;
    std::vector<TCycleRecord> fCycleRecords;
    std::vector<TRejection> fRejections;
    // The residual map v = A dx + w of the last iteration (TPointPairRowBuilder::ResidualMap).
    TCycleSums::TResidualMap fLastMap = {};
    // The largest magnitude of a coordinate among the new and among the old positions of all
    // observations (metres).
    double fLargestNew = 0.0;
    double fLargestOld = 0.0;
    TPrecisionLookup fPrecision;
    TCovarianceRule fCovarianceRule;
    std::vector<TPointCovariance> fCovariances;
};

} // namespace kelvo

#endif
