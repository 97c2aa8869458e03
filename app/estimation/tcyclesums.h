#ifndef KELVO_APP_ESTIMATION_TCYCLESUMS_H
#define KELVO_APP_ESTIMATION_TCYCLESUMS_H

#include <cstddef>
#include <vector>

#include "estimation/tclosedformsimilarity.h"

namespace kelvo {

class TObservationList;

// What the active pairs of a rejecting pass contribute to an estimation cycle, kept so that a
// rejection updates it instead of rebuilding it.
//
// The design rows of a pair are linear in its reduced old position x~ = x - x_mean, and its
// misclosures in x~ and its reduced new position X~ = X - X_mean (TPointPairRowBuilder). So
// the normal equations at any parameter values, and the closed-form similarity, follow from a
// few sums over the active pairs: their count n, the first moments sum x~ and sum X~ (zero
// but for the rounding of the centroids) and the second moments S = sum x~ x~^T,
// C = sum X~ x~^T and sum X~ X~^T (metres squared). Only the residuals, which decide the
// rejection, need each pair again. Kept:
// - each active observation's lane: its old and new position less a reference point (the
//   positions of the first active observation), in contiguous arrays in list order, so that
//   one pass over them gives every residual;
// - n and the sums of the lanes' positions and of their products, in double-double
//   arithmetic (about 106 bits). Removing a pair subtracts its exact products, so the sums
//   stay those of the remaining pairs to about 1e-30 of their size, whatever the removals
//   before; the moments about the centroids, which cancel many of the sums' digits, come out
//   as accurate as if summed afresh.
//
// Costs: Build O(n); Remove O(1) amortised (a removed lane is skipped, and the lanes are
// packed, in order, once an eighth of them is removed); the moments and Misfit O(1);
// FindWorst one vectorisable pass over the lanes.
class TCycleSums {
public:
    // The residuals of the active pairs as one map of their reduced positions (metres):
    // v = fMap x~ + fOffset - X~.
    struct TResidualMap {
        double fMap[3][3];
        double fOffset[3];
    };
    // The moments of the active pairs about their centroids, rounded to double (metres,
    // metres squared).
    struct TMoments {
        // n, C, S, sum X~ X~^T, and the largest coordinate of each centroid.
        TSimilaritySums fSums;
        double fOldFirst[3] = {}; // sum x~
        double fNewFirst[3] = {}; // sum X~
    };
    // The pair that a cycle rejects (see FindWorst).
    struct TWorst {
        bool fFound = false;
        std::size_t fObservation = 0; // its place in the observation list
        double fResidual[3] = {};     // v, metres
        double fLength = 0.0;         // |v|, as TFreeVector::GetLength gives it
    };

    // A double-double number: the value fHi + fLo, with |fLo| at most half a unit in the last
    // place of fHi.
    struct TWide {
        double fHi = 0.0;
        double fLo = 0.0;
    };

    TCycleSums();

    // Starts afresh from the active observations of the list: O(n).
    void Build(const TObservationList& observations);
    // Takes the observation (its place in the list) out of the sums; nothing happens unless it
    // is one of the pairs kept. O(1) amortised.
    void Remove(std::size_t observation);

    // The number of active pairs kept.
    std::size_t GetCount() const { return fMoments.fSums.fCount; }
    const TMoments& GetMoments() const { return fMoments; }
    // E = P S - C for a 3 x 3 matrix P, formed from the unrounded moments and rounded once.
    // With P = m R, E is the sum of the misclosures times x~^T: near the solution P S and C
    // share most of their digits, and E keeps its own as the sum over the pairs would. O(1).
    void Misfit(const double (&p)[3][3], double (&e)[3][3]) const;

    // The active pair of greatest residual length at or above the tolerance (metres) under the
    // map, the later in the list of equal lengths; none when no length reaches the tolerance
    // or the greatest is 0.0. The lengths are those TFreeVector::GetLength gives for the
    // residual vectors. One pass over the lanes.
    TWorst FindWorst(const TResidualMap& map, double tolerance);

private:
    // The moments from the sums, after each change.
    void UpdateMoments();
    // The lanes of the pairs kept, without the removed ones, in order.
    void Pack();
    // The constant part of the residual under the map: v = fMap a + k - b for a lane's
    // positions a, b.
    void LaneOffset(const TResidualMap& map, double (&k)[3]) const;

    double fOldReference[3] = {};
    double fNewReference[3] = {};
    // Lanes: positions less the references, the weight (1 kept, 0 removed) and the
    // observation's place; fLaneOf gives each observation's lane (none: kNoLane).
    std::vector<double> fOld[3];
    std::vector<double> fNew[3];
    std::vector<double> fWeight;
    std::vector<std::size_t> fObservation;
    std::vector<std::size_t> fLaneOf;
    std::vector<double> fSquares; // FindWorst's squared lengths
    std::size_t fRemoved = 0;     // lanes removed since the last packing

    // The sums over the lanes kept: of a and b, of a a^T, b b^T and b a^T.
    TWide fOldSum[3];
    TWide fNewSum[3];
    TWide fOldProducts[3][3];
    TWide fNewProducts[3][3];
    TWide fCrossProducts[3][3];
    // The centroids of the lanes kept, rounded (relative to the references), and S and C
    // about them, unrounded.
    double fOldCentroid[3] = {};
    double fNewCentroid[3] = {};
    TWide fScatter[3][3];
    TWide fCross[3][3];
    TMoments fMoments;
};

} // namespace kelvo

#endif
