/*
 * Owns one raw block: requests below 2 MiB come from operator new, larger ones from aligned_alloc
 * rounded up to whole 2 MiB units. fHuge records which path was taken, so Release frees the memory
 * with the matching call.
 */
#include "points/tlargememoryblock.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvo {

namespace {

// 2 << 20 bytes is 2 MiB, which serves as both the alignment and the rounding unit.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

TLargeMemoryBlock::TLargeMemoryBlock(std::size_t bytes) : fBytes(bytes) {
    if (bytes == 0) {
        return;
    }
    if (bytes < kHugePage) {
        fData = ::operator new(bytes);
        return;
    }
    // aligned_alloc wants a size that is a multiple of the alignment: 3 MiB rounds up to 4 MiB,
    // while Size() still reports 3 MiB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    fData = std::aligned_alloc(kHugePage, rounded);
    if (fData == nullptr) {
        throw std::bad_alloc();
    }
    fHuge = true;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block works all the same.
    madvise(fData, rounded, MADV_HUGEPAGE);
#endif
}

TLargeMemoryBlock::TLargeMemoryBlock(TLargeMemoryBlock&& other) noexcept
    : fData(std::exchange(other.fData, nullptr)), fBytes(std::exchange(other.fBytes, 0)),
      fHuge(std::exchange(other.fHuge, false)) {}

TLargeMemoryBlock& TLargeMemoryBlock::operator=(TLargeMemoryBlock&& other) noexcept {
    if (this != &other) {
        Release();
        fData = std::exchange(other.fData, nullptr);
        fBytes = std::exchange(other.fBytes, 0);
        fHuge = std::exchange(other.fHuge, false);
    }
    return *this;
}

TLargeMemoryBlock::~TLargeMemoryBlock() {
    Release();
}

void TLargeMemoryBlock::Release() {
    if (fData == nullptr) {
        return;
    }
    if (fHuge) {
        std::free(fData);
    } else {
        ::operator delete(fData);
    }
    // Resetting the fields makes a later Release, such as the destructor's after a move-assign, do
    // nothing.
    fData = nullptr;
    fBytes = 0;
    fHuge = false;
}

} // namespace kelvo
