#include "estimation/tcyclesums.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "estimation/tobservationlist.h"

namespace kelvo {

namespace {

using TWide = TCycleSums::TWide;

constexpr std::size_t kNoLane = std::numeric_limits<std::size_t>::max();

// Error-free transformations and double-double arithmetic (T. J. Dekker, "A floating-point
// technique for extending the available precision", Numer. Math. 18, 1971; the accurate sum
// of D. H. Bailey's double-double library).

// a + b exactly, for any a and b.
TWide TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return TWide{sum, (a - (sum - bPart)) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| (or a = 0).
TWide QuickTwoSum(double a, double b) {
    const double sum = a + b;
    return TWide{sum, b - (sum - a)};
}

// a b exactly (the fused multiply-add rounds once).
TWide TwoProduct(double a, double b) {
    const double product = a * b;
    return TWide{product, std::fma(a, b, -product)};
}

TWide Add(const TWide& x, const TWide& y) {
    TWide high = TwoSum(x.fHi, y.fHi);
    const TWide low = TwoSum(x.fLo, y.fLo);
    high.fLo += low.fHi;
    high = QuickTwoSum(high.fHi, high.fLo);
    high.fLo += low.fLo;
    return QuickTwoSum(high.fHi, high.fLo);
}

TWide Negated(const TWide& x) {
    return TWide{-x.fHi, -x.fLo};
}

TWide Times(const TWide& x, double y) {
    TWide product = TwoProduct(x.fHi, y);
    product.fLo += x.fLo * y;
    return QuickTwoSum(product.fHi, product.fLo);
}

double Rounded(const TWide& x) {
    return x.fHi + x.fLo;
}

// sum + sign a b, exactly up to the double-double rounding.
void AddProduct(TWide& sum, double a, double b, double sign) {
    sum = Add(sum, TwoProduct(sign * a, b));
}

// The moment about the centroids of a sum of products: sum (p - pm)(q - qm) =
// products - pm qSum - pSum qm + n pm qm, with pSum, qSum the sums and pm, qm the centroids.
TWide Centred(const TWide& products, double pMean, const TWide& pSum, double qMean,
              const TWide& qSum, double count) {
    TWide moment = Add(products, Negated(Times(qSum, pMean)));
    moment = Add(moment, Negated(Times(pSum, qMean)));
    return Add(moment, Times(TwoProduct(pMean, qMean), count));
}

// One residual component: ((m0 a0 + m1 a1) + m2 a2) + k - b. FindWorst's pass and the
// rejected pair's residual use this same expression, so that both give the same bits.
inline double Component(const double (&m)[3], double a0, double a1, double a2, double k, double b) {
    return ((m[0] * a0 + m[1] * a1) + m[2] * a2) + k - b;
}

} // namespace

TCycleSums::TCycleSums() = default;

void TCycleSums::Build(const TObservationList& observations) {
    for (int c = 0; c < 3; ++c) {
        fOld[c].clear();
        fNew[c].clear();
        fOldSum[c] = TWide();
        fNewSum[c] = TWide();
        for (int d = 0; d < 3; ++d) {
            fOldProducts[c][d] = TWide();
            fNewProducts[c][d] = TWide();
            fCrossProducts[c][d] = TWide();
        }
    }
    fWeight.clear();
    fObservation.clear();
    fLaneOf.assign(observations.Size(), kNoLane);
    for (int c = 0; c < 3; ++c) {
        fOld[c].reserve(observations.Size());
        fNew[c].reserve(observations.Size());
    }
    fWeight.reserve(observations.Size());
    fObservation.reserve(observations.Size());
    fRemoved = 0;

    bool first = true;
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        const TPointPairObservation& observation = observations[i];
        if (observation.IsActive() == 0) {
            continue;
        }
        if (first) {
            for (int c = 0; c < 3; ++c) {
                fOldReference[c] = observation.GetOldPosition().GetComponent(c);
                fNewReference[c] = observation.GetNewPosition().GetComponent(c);
            }
            first = false;
        }
        double a[3];
        double b[3];
        for (int c = 0; c < 3; ++c) {
            a[c] = observation.GetOldPosition().GetComponent(c) - fOldReference[c];
            b[c] = observation.GetNewPosition().GetComponent(c) - fNewReference[c];
            fOld[c].push_back(a[c]);
            fNew[c].push_back(b[c]);
            fOldSum[c] = Add(fOldSum[c], TWide{a[c], 0.0});
            fNewSum[c] = Add(fNewSum[c], TWide{b[c], 0.0});
        }
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 3; ++d) {
                AddProduct(fOldProducts[c][d], a[c], a[d], 1.0);
                AddProduct(fNewProducts[c][d], b[c], b[d], 1.0);
                AddProduct(fCrossProducts[c][d], b[c], a[d], 1.0);
            }
        }
        fLaneOf[i] = fWeight.size();
        fWeight.push_back(1.0);
        fObservation.push_back(i);
    }
    fMoments.fSums.fCount = fWeight.size();
    UpdateMoments();
}

void TCycleSums::Remove(std::size_t observation) {
    if (observation >= fLaneOf.size() || fLaneOf[observation] == kNoLane) {
        return;
    }
    const std::size_t lane = fLaneOf[observation];
    double a[3];
    double b[3];
    for (int c = 0; c < 3; ++c) {
        a[c] = fOld[c][lane];
        b[c] = fNew[c][lane];
        fOldSum[c] = Add(fOldSum[c], TWide{-a[c], 0.0});
        fNewSum[c] = Add(fNewSum[c], TWide{-b[c], 0.0});
    }
    for (int c = 0; c < 3; ++c) {
        for (int d = 0; d < 3; ++d) {
            AddProduct(fOldProducts[c][d], a[c], a[d], -1.0);
            AddProduct(fNewProducts[c][d], b[c], b[d], -1.0);
            AddProduct(fCrossProducts[c][d], b[c], a[d], -1.0);
        }
    }
    fWeight[lane] = 0.0;
    fLaneOf[observation] = kNoLane;
    --fMoments.fSums.fCount;
    ++fRemoved;
    if (8 * fRemoved > fWeight.size()) {
        Pack();
    }
    UpdateMoments();
}

void TCycleSums::Pack() {
    std::size_t kept = 0;
    for (std::size_t lane = 0; lane < fWeight.size(); ++lane) {
        if (fWeight[lane] == 0.0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            fOld[c][kept] = fOld[c][lane];
            fNew[c][kept] = fNew[c][lane];
        }
        fWeight[kept] = 1.0;
        fObservation[kept] = fObservation[lane];
        fLaneOf[fObservation[kept]] = kept;
        ++kept;
    }
    for (int c = 0; c < 3; ++c) {
        fOld[c].resize(kept);
        fNew[c].resize(kept);
    }
    fWeight.resize(kept);
    fObservation.resize(kept);
    fRemoved = 0;
}

void TCycleSums::UpdateMoments() {
    TMoments& moments = fMoments;
    TSimilaritySums& sums = moments.fSums;
    const double n = static_cast<double>(sums.fCount);
    if (sums.fCount == 0) {
        return;
    }
    for (int c = 0; c < 3; ++c) {
        fOldCentroid[c] = Rounded(fOldSum[c]) / n;
        fNewCentroid[c] = Rounded(fNewSum[c]) / n;
        moments.fOldFirst[c] =
            Rounded(Add(fOldSum[c], Negated(Times(TWide{fOldCentroid[c], 0.0}, n))));
        moments.fNewFirst[c] =
            Rounded(Add(fNewSum[c], Negated(Times(TWide{fNewCentroid[c], 0.0}, n))));
    }
    for (int c = 0; c < 3; ++c) {
        for (int d = 0; d < 3; ++d) {
            fScatter[c][d] = Centred(fOldProducts[c][d], fOldCentroid[c], fOldSum[c],
                                     fOldCentroid[d], fOldSum[d], n);
            fCross[c][d] = Centred(fCrossProducts[c][d], fNewCentroid[c], fNewSum[c],
                                   fOldCentroid[d], fOldSum[d], n);
            sums.fOldScatter[c][d] = Rounded(fScatter[c][d]);
            sums.fCross[c][d] = Rounded(fCross[c][d]);
            sums.fNewScatter[c][d] = Rounded(Centred(fNewProducts[c][d], fNewCentroid[c],
                                                     fNewSum[c], fNewCentroid[d], fNewSum[d], n));
        }
    }
    sums.fOldMagnitude = 0.0;
    sums.fNewMagnitude = 0.0;
    for (int c = 0; c < 3; ++c) {
        sums.fOldMagnitude =
            std::max(sums.fOldMagnitude, std::fabs(fOldReference[c] + fOldCentroid[c]));
        sums.fNewMagnitude =
            std::max(sums.fNewMagnitude, std::fabs(fNewReference[c] + fNewCentroid[c]));
    }
}

void TCycleSums::Misfit(const double (&p)[3][3], double (&e)[3][3]) const {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            TWide sum = Negated(fCross[i][j]);
            for (int k = 0; k < 3; ++k) {
                sum = Add(sum, Times(fScatter[k][j], p[i][k]));
            }
            e[i][j] = Rounded(sum);
        }
    }
}

void TCycleSums::LaneOffset(const TResidualMap& map, double (&k)[3]) const {
    // v = M (a - a_mean) + offset - (b - b_mean) = M a - b + (offset + b_mean - M a_mean).
    for (int r = 0; r < 3; ++r) {
        k[r] = (map.fOffset[r] + fNewCentroid[r]) -
               ((map.fMap[r][0] * fOldCentroid[0] + map.fMap[r][1] * fOldCentroid[1]) +
                map.fMap[r][2] * fOldCentroid[2]);
    }
}

TCycleSums::TWorst TCycleSums::FindWorst(const TResidualMap& map, double tolerance) {
    TWorst worst;
    const std::size_t size = fWeight.size();
    if (GetCount() == 0) {
        return worst;
    }
    double k[3];
    LaneOffset(map, k);
    const double(&m0)[3] = map.fMap[0];
    const double(&m1)[3] = map.fMap[1];
    const double(&m2)[3] = map.fMap[2];
    fSquares.resize(size);
    const double* a0 = fOld[0].data();
    const double* a1 = fOld[1].data();
    const double* a2 = fOld[2].data();
    const double* b0 = fNew[0].data();
    const double* b1 = fNew[1].data();
    const double* b2 = fNew[2].data();
    const double* weight = fWeight.data();
    double* squares = fSquares.data();
    // The squared lengths, (x x + y y) + z z as TFreeVector::GetLength sums them; a removed
    // lane's weight makes its 0.
    for (std::size_t i = 0; i < size; ++i) {
        const double x = Component(m0, a0[i], a1[i], a2[i], k[0], b0[i]);
        const double y = Component(m1, a0[i], a1[i], a2[i], k[1], b1[i]);
        const double z = Component(m2, a0[i], a1[i], a2[i], k[2], b2[i]);
        squares[i] = weight[i] * ((x * x + y * y) + z * z);
    }
    // The greatest, the later of equal ones (a NaN never wins).
    std::size_t lane = kNoLane;
    double greatest = -1.0;
    for (std::size_t i = 0; i < size; ++i) {
        if (squares[i] >= greatest) {
            greatest = squares[i];
            lane = i;
        }
    }
    if (lane == kNoLane) {
        return worst;
    }
    // Distinct squares may have the same root: of equal lengths the later lane wins. Such a
    // square lies within a few units in the last place of the greatest.
    const double length = std::sqrt(greatest);
    const double near = greatest * (1.0 - 8.0 * std::numeric_limits<double>::epsilon());
    for (std::size_t i = lane + 1; i < size; ++i) {
        if (squares[i] >= near && std::sqrt(squares[i]) == length) {
            lane = i;
        }
    }
    if (!(length >= tolerance) || length == 0.0) {
        return worst;
    }
    worst.fFound = true;
    worst.fObservation = fObservation[lane];
    worst.fResidual[0] = Component(m0, a0[lane], a1[lane], a2[lane], k[0], b0[lane]);
    worst.fResidual[1] = Component(m1, a0[lane], a1[lane], a2[lane], k[1], b1[lane]);
    worst.fResidual[2] = Component(m2, a0[lane], a1[lane], a2[lane], k[2], b2[lane]);
    worst.fLength = length;
    return worst;
}

} // namespace kelvo
