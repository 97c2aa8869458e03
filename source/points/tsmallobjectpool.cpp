/*
 * Hands out small blocks of memory in 16-byte size classes, carving them from chunks that grow in
 * size and reusing freed blocks through one free list per class, all under one mutex. Allocate
 * first pops the class's free list and only then carves from the current chunk, opening a new
 * chunk when the remainder is too small. Deallocate must be given the same size as Allocate so
 * that the block joins the right list. The static Shared functions send in-range sizes to a single
 * pool that is never destroyed, and everything else to the global operator new and delete.
 */
#include "points/tsmallobjectpool.h"

#include <algorithm>
#include <new>

namespace kelvo {

namespace {

// Chunk sizes double from 64 KiB (65536 bytes) and stop at 32 MiB, which is reached after nine
// doublings.
constexpr std::size_t kFirstChunk = std::size_t(64) << 10;
constexpr std::size_t kLargestChunk = std::size_t(32) << 20;

#if defined(__SANITIZE_ADDRESS__)
// With AddressSanitizer, pooling is switched off.
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

} // namespace

void* TSmallObjectPool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest) {
        throw std::bad_alloc();
    }
    // Rounds up to whole granules: a size of 20 gives (20 + 15) / 16 = 2, so the block is 32
    // bytes. Class 0 is never used, because size 0 is rejected.
    const std::size_t sizeClass = SizeClass(size);
    const std::lock_guard<std::mutex> lock(fMutex);
    if (TFreeObject* object = fFree[sizeClass]) {
        fFree[sizeClass] = object->fNext;
        return object;
    }
    // Freshly carved blocks are exactly one class wide, so consecutive blocks stay 16-byte
    // aligned.
    const std::size_t bytes = sizeClass * kGranule;
    if (static_cast<std::size_t>(fEnd - fNext) < bytes) {
        // The rest of the current chunk is left unused (less than one object).
        const std::size_t chunkBytes =
            fChunks.empty() ? kFirstChunk : std::min(fChunks.back().Size() * 2, kLargestChunk);
        fChunks.reserve(fChunks.size() + 1);
        fChunks.emplace_back(chunkBytes);
        // Counts whole chunks taken from the system, not the bytes handed out.
        fReserved += chunkBytes;
        fNext = static_cast<char*>(fChunks.back().Data());
        fEnd = fNext + chunkBytes;
    }
    void* const object = fNext;
    fNext += bytes;
    return object;
}

void TSmallObjectPool::Deallocate(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) {
        return;
    }
    const std::size_t sizeClass = SizeClass(size);
    const std::lock_guard<std::mutex> lock(fMutex);
    // The link is stored inside the freed block itself, which is at least 16 bytes and so always
    // large enough for a pointer.
    fFree[sizeClass] = new (memory) TFreeObject{fFree[sizeClass]};
}

std::size_t TSmallObjectPool::GetReservedBytes() const {
    const std::lock_guard<std::mutex> lock(fMutex);
    return fReserved;
}

TSmallObjectPool& TSmallObjectPool::Shared() {
    // Never destroyed: objects may still be given back while the program exits.
    static TSmallObjectPool* const pool = new TSmallObjectPool();
    return *pool;
}

void* TSmallObjectPool::AllocateShared(std::size_t size) {
    // DeallocateShared uses this same test, so each block goes back to whichever allocator
    // produced it.
    if (!kPooled || size == 0 || size > kLargest) {
        return ::operator new(size);
    }
    return Shared().Allocate(size);
}

void TSmallObjectPool::DeallocateShared(void* memory, std::size_t size) noexcept {
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    Shared().Deallocate(memory, size);
}

} // namespace kelvo
