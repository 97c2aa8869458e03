// The sums of a rejecting pass: the moments after many removals against the same moments
// summed afresh in long double, and the judging of the residuals against a plain search over
// the observations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "estimation/tcomputation.h"
#include "estimation/tcyclesums.h"

namespace kelvo {
namespace {

using testing::TPointRecord;
using testing::TVec3;

// The observations of the pairs of old (passive) and new (active) points, all active.
struct TPairs {
    TPairs(const std::vector<TPointRecord>& oldPoints, const std::vector<TPointRecord>& newPoints) {
        testing::AddPoints(active, newPoints, &frame);
        testing::AddPoints(passive, oldPoints, &frame);
        int count = 0;
        computation.PairPoints(active, passive, transformList, count);
        std::string errorText;
        EXPECT_TRUE(computation.GetModel().Build(computation.GetPairList(), 0, nullptr, errorText));
    }
    TObservationList& Observations() { return computation.GetModel().GetObservations(); }

    testing::TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    TComputation computation;
};

double Component(const TPositionVector& v, int c) {
    return v.GetComponent(c);
}

// The moments of the active observations in long double (64-bit significand): the centroids
// first, then the sums of the products of the reduced positions.
struct TReferenceMoments {
    explicit TReferenceMoments(const TObservationList& observations) {
        for (const TPointPairObservation& observation : observations) {
            if (observation.IsActive() == 0) {
                continue;
            }
            ++count;
            for (int c = 0; c < 3; ++c) {
                oldMean[c] += Component(observation.GetOldPosition(), c);
                newMean[c] += Component(observation.GetNewPosition(), c);
            }
        }
        for (int c = 0; c < 3; ++c) {
            oldMean[c] /= static_cast<long double>(count);
            newMean[c] /= static_cast<long double>(count);
        }
        for (const TPointPairObservation& observation : observations) {
            if (observation.IsActive() == 0) {
                continue;
            }
            long double a[3];
            long double b[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = Component(observation.GetOldPosition(), c) - oldMean[c];
                b[c] = Component(observation.GetNewPosition(), c) - newMean[c];
            }
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    scatter[i][j] += a[i] * a[j];
                    cross[i][j] += b[i] * a[j];
                    newScatter[i][j] += b[i] * b[j];
                }
            }
        }
    }

    std::size_t count = 0;
    long double oldMean[3] = {};
    long double newMean[3] = {};
    long double scatter[3][3] = {};
    long double cross[3][3] = {};
    long double newScatter[3][3] = {};
};

// Each element of a within tolerance times the largest element of the reference.
void ExpectMatrixNear(const double (&a)[3][3], const long double (&reference)[3][3],
                      double relative, const std::string& what) {
    long double largest = 0.0L;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            largest = std::max(largest, std::fabs(reference[i][j]));
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(a[i][j], static_cast<double>(reference[i][j]),
                        relative * static_cast<double>(largest))
                << what << " (" << i << ", " << j << ")";
        }
    }
}

TEST(CycleSums, RemovalsLeaveTheMomentsOfTheRemainingPairsAsIfSummedAfresh) {
    // 2000 pairs 1 km across, 600 km from the origin, removed in a scrambled order down to 4.
    // The moments about the centroids cancel most digits of the sums over the positions:
    // sums kept in double would drift by about 1e-13 of the moments of the last pairs here;
    // the double-double sums keep them to a few units in the last place. Tolerance 1e-14 of
    // the largest element.
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    testing::MakeCommonPoints({2e-5, -3e-5, 0.4, 1.000012, 1200.5, -800.25, 45.1}, 2000,
                              {600000.0, 200000.0, 400.0}, 500.0, 0.002, 5, oldPoints, newPoints);
    TPairs pairs(oldPoints, newPoints);
    TObservationList& observations = pairs.Observations();
    TCycleSums sums;
    sums.Build(observations);

    std::vector<std::size_t> order(observations.Size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    const std::vector<std::size_t> checked = {2000, 1999, 1000, 64, 4};
    for (std::size_t removed = 0;; ++removed) {
        const std::size_t remaining = observations.Size() - removed;
        if (std::find(checked.begin(), checked.end(), remaining) != checked.end()) {
            const std::string what = std::to_string(remaining) + " pairs left";
            const TReferenceMoments reference(observations);
            const TSimilaritySums& moments = sums.GetMoments().fSums;
            ASSERT_EQ(sums.GetCount(), remaining);
            ASSERT_EQ(moments.fCount, reference.count);
            ExpectMatrixNear(moments.fOldScatter, reference.scatter, 1e-14, what + ", S");
            ExpectMatrixNear(moments.fCross, reference.cross, 1e-14, what + ", C");
            ExpectMatrixNear(moments.fNewScatter, reference.newScatter, 1e-14, what + ", new");
            // The largest centroid coordinates, for the closed form's test of coincidence.
            EXPECT_NEAR(moments.fOldMagnitude,
                        static_cast<double>(std::max({std::fabs(reference.oldMean[0]),
                                                      std::fabs(reference.oldMean[1]),
                                                      std::fabs(reference.oldMean[2])})),
                        1e-9)
                << what;
            for (int c = 0; c < 3; ++c) {
                // Sums of the reduced positions: zero but for the rounding of the centroids.
                EXPECT_LE(std::fabs(sums.GetMoments().fOldFirst[c]), 1e-9) << what;
                EXPECT_LE(std::fabs(sums.GetMoments().fNewFirst[c]), 1e-9) << what;
            }
        }
        if (remaining == 4) {
            break;
        }
        sums.Remove(order[removed]);
        observations[order[removed]].SetActive(0);
    }
    // A pair taken out already, or never kept, changes nothing.
    const double before = sums.GetMoments().fSums.fOldScatter[0][0];
    sums.Remove(order[0]);
    sums.Remove(observations.Size() + 5);
    EXPECT_EQ(sums.GetCount(), 4u);
    EXPECT_EQ(sums.GetMoments().fSums.fOldScatter[0][0], before);
}

TEST(CycleSums, TheWorstResidualIsTheGreatestAtOrAboveTheToleranceAndTheLaterOfEqualOnes) {
    // The corners of a cube, new = old + e with dyadic e of sum zero: under the identity map
    // every residual is exactly -e. Lengths: P1 5, P2 1, P3 1, P4 2, P5 5, P6 sqrt 10, P7 0,
    // P8 0.
    const TVec3 offsets[8] = {{3, 4, 0},   {0, 0, 1},  {0, 0, -1}, {-2, 0, 0},
                              {0, -4, -3}, {-1, 0, 3}, {0, 0, 0},  {0, 0, 0}};
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    std::vector<TPointRecord> sameNewPoints;
    int i = 0;
    for (const double x : {4.0, -4.0}) {
        for (const double y : {4.0, -4.0}) {
            for (const double z : {4.0, -4.0}) {
                const std::string name = "P" + std::to_string(i + 1);
                oldPoints.push_back({name, {x, y, z}});
                newPoints.push_back({name, {x + offsets[i].x, y + offsets[i].y, z + offsets[i].z}});
                sameNewPoints.push_back({name, {x, y, z}});
                ++i;
            }
        }
    }
    const TCycleSums::TResidualMap identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    TPairs pairs(oldPoints, newPoints);
    TPairs same(oldPoints, sameNewPoints);

    struct TCase {
        const char* what;
        TPairs& pairs;
        double tolerance;
        bool found;
        std::size_t observation;
        double length;
    };
    const TCase cases[] = {
        {"of the two of length 5 the later", pairs, 0.5, true, 4, 5.0},
        {"a length equal to the tolerance reaches it", pairs, 5.0, true, 4, 5.0},
        {"none at or above the tolerance", pairs, std::nextafter(5.0, 6.0), false, 0, 0.0},
        {"residuals of exactly 0 with tolerance 0", same, 0.0, false, 0, 0.0},
    };
    for (const TCase& c : cases) {
        TCycleSums sums;
        sums.Build(c.pairs.Observations());
        const TCycleSums::TWorst worst = sums.FindWorst(identity, c.tolerance);
        EXPECT_EQ(worst.fFound, c.found) << c.what;
        if (worst.fFound && c.found) {
            EXPECT_EQ(worst.fObservation, c.observation) << c.what;
            EXPECT_EQ(worst.fLength, c.length) << c.what;
            const TVec3& e = offsets[c.observation];
            EXPECT_EQ(worst.fResidual[0], -e.x) << c.what;
            EXPECT_EQ(worst.fResidual[1], -e.y) << c.what;
            EXPECT_EQ(worst.fResidual[2], -e.z) << c.what;
        }
    }
}

TEST(CycleSums, RemovalAfterRemovalTheWorstIsThatOfAPlainSearchOverTheActivePairs) {
    // 600 pairs 600 km from the origin, under a map of rotation and scale with an offset;
    // the worst pair is removed each time, down to 10 pairs, so the lanes are packed again
    // and again. The plain search forms v = M (x - x_mean) + offset - (X - X_mean) in long
    // double over the active observations. The lanes' residuals carry a rounding error of
    // about 1e-13 m: tolerance 1e-9 m on the length.
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    testing::MakeCommonPoints({1e-5, 2e-5, -0.7, 1.00002, 100.0, 200.0, 5.0}, 600,
                              {600000.0, 200000.0, 300.0}, 400.0, 0.01, 8, oldPoints, newPoints);
    TPairs pairs(oldPoints, newPoints);
    TObservationList& observations = pairs.Observations();
    double r[3][3];
    testing::HandRotation(1e-5, 2e-5, -0.7, r);
    TCycleSums::TResidualMap map;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            map.fMap[i][j] = 1.00002 * r[i][j];
        }
        map.fOffset[i] = 1e-3 * (i + 1);
    }
    TCycleSums sums;
    sums.Build(observations);
    while (sums.GetCount() > 10) {
        const TReferenceMoments centroids(observations);
        std::size_t expected = observations.Size();
        long double greatest = -1.0L;
        for (std::size_t o = 0; o < observations.Size(); ++o) {
            if (observations[o].IsActive() == 0) {
                continue;
            }
            long double squares = 0.0L;
            for (int i = 0; i < 3; ++i) {
                long double v = map.fOffset[i] - (Component(observations[o].GetNewPosition(), i) -
                                                  centroids.newMean[i]);
                for (int j = 0; j < 3; ++j) {
                    v += map.fMap[i][j] *
                         (Component(observations[o].GetOldPosition(), j) - centroids.oldMean[j]);
                }
                squares += v * v;
            }
            if (squares >= greatest) {
                greatest = squares;
                expected = o;
            }
        }
        const TCycleSums::TWorst worst = sums.FindWorst(map, 0.0);
        ASSERT_TRUE(worst.fFound) << sums.GetCount();
        ASSERT_EQ(worst.fObservation, expected) << sums.GetCount();
        EXPECT_NEAR(worst.fLength, static_cast<double>(std::sqrt(greatest)), 1e-9)
            << sums.GetCount();
        EXPECT_EQ(worst.fLength, std::sqrt(worst.fResidual[0] * worst.fResidual[0] +
                                           worst.fResidual[1] * worst.fResidual[1] +
                                           worst.fResidual[2] * worst.fResidual[2]));
        sums.Remove(worst.fObservation);
        observations[worst.fObservation].SetActive(0);
    }
}

} // namespace
} // namespace kelvo
