#ifndef KELVO_POINTS_TLARGEMEMORYBLOCK_H
#define KELVO_POINTS_TLARGEMEMORYBLOCK_H

#include <cstddef>

namespace kelvo {

// One block of raw memory, owned, for the large tables that grow with the number of points
// (a point list's points and name index, the small-object pool's chunks, the carried
// coordinates of the result files). A block of 2 MiB or more is aligned to 2 MiB and, on Linux,
// advised for transparent huge pages: a list of a million points is then touched through a few
// hundred pages instead of a quarter of a million, which saves most of the page faults and TLB
// misses of filling and searching it. Smaller blocks come from operator new. The memory is not
// initialised.
class TLargeMemoryBlock {
public:
    TLargeMemoryBlock() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit TLargeMemoryBlock(std::size_t bytes);
    TLargeMemoryBlock(TLargeMemoryBlock&& other) noexcept;
    TLargeMemoryBlock& operator=(TLargeMemoryBlock&& other) noexcept;
    TLargeMemoryBlock(const TLargeMemoryBlock&) = delete;
    TLargeMemoryBlock& operator=(const TLargeMemoryBlock&) = delete;
    ~TLargeMemoryBlock();

    void* Data() const { return fData; }
    std::size_t Size() const { return fBytes; }

private:
    void Release();

    void* fData = nullptr;
    std::size_t fBytes = 0;
    bool fHuge = false;
};

} // namespace kelvo

#endif
