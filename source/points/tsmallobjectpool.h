#ifndef KELVO_POINTS_TSMALLOBJECTPOOL_H
#define KELVO_POINTS_TSMALLOBJECTPOOL_H

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "points/tlargememoryblock.h"

namespace kelvo {

// Memory for the small objects every listed point owns (its position, the position's status,
// the shared ownership of the position): a file of a million points needs three million of
// them. The pool carves them from chunks that double in size up to 32 MiB, the large ones
// huge-page memory (TLargeMemoryBlock), and keeps freed ones in a free list per size class
// (multiples of 16 bytes up to 256), for reuse. Filling a large list then touches a few
// hundred huge pages instead of some forty thousand small ones, and no object carries a
// heap header. Memory goes back to the system only when the pool is destroyed; the shared
// pool never is (objects may be freed during the program's exit).
//
// Thread-safe: one mutex guards the pool.
class TSmallObjectPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargest = 256;

    TSmallObjectPool() = default;
    TSmallObjectPool(const TSmallObjectPool&) = delete;
    TSmallObjectPool& operator=(const TSmallObjectPool&) = delete;
    ~TSmallObjectPool() = default;

    // Memory for an object of 1 to kLargest bytes, aligned to 16. Throws std::bad_alloc.
    void* Allocate(std::size_t size);
    // Gives back what Allocate returned for this size.
    void Deallocate(void* memory, std::size_t size) noexcept;
    // Bytes taken from the system so far.
    std::size_t GetReservedBytes() const;

    // The shared pool, for objects up to kLargest bytes; larger ones, and every object in a
    // build with AddressSanitizer (which then still sees each object's own life), go to the
    // global operator new and delete.
    static void* AllocateShared(std::size_t size);
    static void DeallocateShared(void* memory, std::size_t size) noexcept;

private:
    struct TFreeObject {
        TFreeObject* fNext;
    };

    static std::size_t SizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule; }
    static TSmallObjectPool& Shared();

    mutable std::mutex fMutex;
    TFreeObject* fFree[kLargest / kGranule + 1] = {};
    std::vector<TLargeMemoryBlock> fChunks;
    char* fNext = nullptr;
    char* fEnd = nullptr;
    std::size_t fReserved = 0;
};

// A standard allocator on the shared pool, for std::allocate_shared and for the shared
// ownership blocks of std::shared_ptr.
template <class T> class TPoolAllocator {
public:
    using value_type = T;

    TPoolAllocator() noexcept = default;
    template <class U> TPoolAllocator(const TPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(TSmallObjectPool::AllocateShared(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        TSmallObjectPool::DeallocateShared(memory, count * sizeof(T));
    }

    template <class U> bool operator==(const TPoolAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const TPoolAllocator<U>&) const noexcept { return false; }
};

} // namespace kelvo

#endif
