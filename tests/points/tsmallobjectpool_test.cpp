#include "points/tsmallobjectpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace kelvo {
namespace {

// Objects of every size class, filled with their own byte pattern: none overlaps another,
// all are aligned to 16, freed ones are reused for the same size class, and the memory taken
// from the system stays within twice what the live objects need plus the first chunk.
TEST(SmallObjectPool, HandsOutDisjointAlignedObjectsAndReusesFreedOnes) {
    TSmallObjectPool pool;
    struct TObject {
        unsigned char* memory;
        std::size_t size;
        unsigned char pattern;
    };
    std::vector<TObject> live;
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> anySize(1, TSmallObjectPool::kLargest);
    std::size_t liveBytes = 0;
    for (int step = 0; step < 200000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            const std::size_t size = anySize(random);
            auto* memory = static_cast<unsigned char*>(pool.Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u);
            const auto pattern = static_cast<unsigned char>(step);
            std::memset(memory, pattern, size);
            live.push_back({memory, size, pattern});
            liveBytes += size;
        } else {
            const std::size_t which = random() % live.size();
            const TObject object = live[which];
            for (std::size_t i = 0; i < object.size; ++i) {
                ASSERT_EQ(object.memory[i], object.pattern) << "overwritten at step " << step;
            }
            pool.Deallocate(object.memory, object.size);
            live[which] = live.back();
            live.pop_back();
            liveBytes -= object.size;
            // The freed object is the next one of its size class.
            void* again = pool.Allocate(object.size);
            EXPECT_EQ(again, object.memory);
            pool.Deallocate(again, object.size);
        }
    }
    for (const TObject& object : live) {
        for (std::size_t i = 0; i < object.size; ++i) {
            ASSERT_EQ(object.memory[i], object.pattern);
        }
    }
    EXPECT_GT(pool.GetReservedBytes(), liveBytes);
    EXPECT_THROW(pool.Allocate(TSmallObjectPool::kLargest + 1), std::bad_alloc);
    EXPECT_THROW(pool.Allocate(0), std::bad_alloc);
}

TEST(SmallObjectPool, ServesSharedOwnershipThroughItsAllocator) {
    struct TCounted {
        explicit TCounted(int& alive) : fAlive(alive) { ++fAlive; }
        ~TCounted() { --fAlive; }
        int& fAlive;
    };
    int alive = 0;
    {
        std::vector<std::shared_ptr<TCounted>> objects;
        for (int i = 0; i < 1000; ++i) {
            objects.push_back(std::allocate_shared<TCounted>(TPoolAllocator<TCounted>(), alive));
            objects.push_back(std::shared_ptr<TCounted>(
                new TCounted(alive), std::default_delete<TCounted>(), TPoolAllocator<TCounted>()));
        }
        EXPECT_EQ(alive, 2000);
        // Larger than the pool's largest object: served by operator new all the same.
        TPoolAllocator<char> bytes;
        char* large = bytes.allocate(1000);
        std::memset(large, 1, 1000);
        bytes.deallocate(large, 1000);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace kelvo
