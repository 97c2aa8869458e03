#ifndef KELVO_APP_ESTIMATION_TPOINTPAIR_H
#define KELVO_APP_ESTIMATION_TPOINTPAIR_H

#include <cstddef>
#include <deque>
#include <string>

namespace kelvo {

class TSpatialPoint;

// One common point: the entry of the active list (coordinates in the new system) and the
// entry of the passive list (coordinates in the old system) that carry the same name. The
// pair refers to the listed points and owns neither; the lists must outlive it.
class TPointPair {
public:
    // Both points null, mark 0.
    TPointPair() = default;
    // The two listed points, mark 0.
    TPointPair(const TSpatialPoint* activePoint, const TSpatialPoint* passivePoint);
    TPointPair(const TPointPair& other) = default;
    TPointPair& operator=(const TPointPair& other) = default;
    virtual ~TPointPair() = default;

    // The new-system point (the active file's entry).
    const TSpatialPoint* GetActivePoint() const { return fActivePoint; }
    // The old-system point (the passive file's entry).
    const TSpatialPoint* GetPassivePoint() const { return fPassivePoint; }
    // The name text of the passive point; empty when the pair has no passive point.
    const std::string& GetNameText() const;

    // A mark that is 0 for every pair made by pairing; the pair list refuses any other.
    int GetMark() const { return fMark; }
    void SetMark(int mark) { fMark = mark; }

private:
    const TSpatialPoint* fActivePoint = nullptr;
    const TSpatialPoint* fPassivePoint = nullptr;
    int fMark = 0;
};

// The point pairs of a run, as copies in the order they were added. References to listed
// pairs stay valid while pairs are added (observations refer to them).
class TPointPairList {
public:
    TPointPairList() = default;
    TPointPairList(const TPointPairList&) = delete;
    TPointPairList& operator=(const TPointPairList&) = delete;
    virtual ~TPointPairList() = default;

    // Appends a copy of the pair: true. A pair whose mark is not 0 is refused: false, the
    // list unchanged.
    virtual bool AddPair(const TPointPair& pair);
    // Removes every pair.
    virtual void Clear();

    std::size_t Size() const { return fPairs.size(); }
    // The pair at this position, 0 <= position < Size() (not checked).
    const TPointPair& operator[](std::size_t position) const { return fPairs[position]; }

private:
    std::deque<TPointPair> fPairs;
};

} // namespace kelvo

#endif
