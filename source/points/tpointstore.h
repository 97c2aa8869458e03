#ifndef KELVO_POINTS_TPOINTSTORE_H
#define KELVO_POINTS_TPOINTSTORE_H

#include <cstddef>
#include <iterator>
#include <vector>

#include "points/tlargememoryblock.h"
#include "points/tspatialpoint.h"

namespace kelvo {

// The storage of a point list: points appended at the end and never moved, so references
// to them stay valid while more are added. The first 16,384 points live in blocks of 256
// from the ordinary heap; beyond them blocks double in size (16,384 points, then 32,768,
// ...), so a list of a million points has 70 blocks, at most as many point slots again as
// points, and its large blocks are huge-page memory (see TLargeMemoryBlock). Slots beyond
// the last point are never touched.
class TPointStore {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TSpatialPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = const TSpatialPoint*;
        using reference = const TSpatialPoint&;

        const_iterator() = default;
        reference operator*() const { return (*fStore)[fPosition]; }
        pointer operator->() const { return &(*fStore)[fPosition]; }
        const_iterator& operator++() {
            ++fPosition;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++fPosition;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return fStore == other.fStore && fPosition == other.fPosition;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class TPointStore;
        const_iterator(const TPointStore* store, std::size_t position)
            : fStore(store), fPosition(position) {}

        const TPointStore* fStore = nullptr;
        std::size_t fPosition = 0;
    };

    TPointStore() = default;
    TPointStore(const TPointStore&) = delete;
    TPointStore& operator=(const TPointStore&) = delete;
    ~TPointStore();

    std::size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    // Positions below size() only.
    const TSpatialPoint& operator[](std::size_t position) const { return *Slot(position); }
    TSpatialPoint& operator[](std::size_t position) { return *Slot(position); }
    TSpatialPoint& back() { return *Slot(fSize - 1); }

    // Appends a copy of the point, or the point moved in. When this throws (no memory, or the
    // point's copy throws), the store is as it was.
    void push_back(const TSpatialPoint& point);
    void push_back(TSpatialPoint&& point);

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, fSize); }

private:
    // The slot of a position (below the capacity of the blocks made so far).
    TSpatialPoint* Slot(std::size_t position) const;
    // The slot for the next point, making its block when it is the first point of a block.
    void* NextSlot();

    std::vector<TLargeMemoryBlock> fBlocks;
    std::size_t fSize = 0;
};

} // namespace kelvo

#endif
