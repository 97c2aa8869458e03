/*
 * Implements point pairs that refer to two listed points, and a list that copies pairs, accepting
 * only those with mark 0.
 */
#include "estimation/tpointpair.h"

#include <string>

#include "points/tspatialpoint.h"

namespace kelvo {

namespace {
// A static empty string lets GetNameText return a reference even when the passive point is null.
const std::string kNoName;
} // namespace

TPointPair::TPointPair(const TSpatialPoint* activePoint, const TSpatialPoint* passivePoint)
    : fActivePoint(activePoint), fPassivePoint(passivePoint) {}

const std::string& TPointPair::GetNameText() const {
    return fPassivePoint != nullptr ? fPassivePoint->GetNameText() : kNoName;
}

bool TPointPairList::AddPair(const TPointPair& pair) {
    if (pair.GetMark() != 0) {
        return false;
    }
    fPairs.push_back(pair);
    return true;
}

void TPointPairList::Clear() {
    fPairs.clear();
}

} // namespace kelvo
