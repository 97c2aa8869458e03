#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dynamicpriorityqueue.h"

namespace kelvo {
namespace {

// The smallest key among the elements still in the queue, found by brute force.
int SmallestLiveKey(const std::vector<int>& keys, const std::vector<bool>& live) {
    int smallest = 0;
    bool any = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (live[i] && (!any || keys[i] < smallest)) {
            smallest = keys[i];
            any = true;
        }
    }
    return smallest;
}

TEST(DynamicPriorityQueue, PopsInKeyOrderAfterRandomKeyChanges) {
    std::mt19937 random(12345);
    for (const std::size_t n : {1u, 2u, 3u, 4u, 7u, 16u, 33u, 200u}) {
        std::uniform_int_distribution<int> keyOf(0, 50);
        std::vector<int> keys(n);
        for (int& k : keys) {
            k = keyOf(random);
        }
        DynamicPriorityQueue queue;
        queue.Build(keys);
        std::vector<bool> live(n, true);
        std::size_t popped = 0;
        while (!queue.IsEmpty()) {
            // Change a few live keys, up and down, then check the top against brute force.
            for (int change = 0; change < 3; ++change) {
                const std::size_t idx =
                    std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
                if (live[idx]) {
                    queue.ChangeKey(idx, keyOf(random));
                }
            }
            const std::size_t top = queue.Top();
            ASSERT_TRUE(live[top]) << "n=" << n;
            ASSERT_EQ(keys[top], SmallestLiveKey(keys, live)) << "n=" << n;
            queue.Pop();
            live[top] = false;
            ++popped;
        }
        EXPECT_EQ(popped, n);
    }
}

TEST(DynamicPriorityQueue, ChangeKeyWritesTheCallersArray) {
    std::vector<int> keys = {5000, 5000, 0, 5000};
    DynamicPriorityQueue queue;
    queue.Build(keys);
    EXPECT_EQ(queue.Top(), 2u);
    queue.Pop();
    queue.ChangeKey(3, 1);
    EXPECT_EQ(keys[3], 1);
    EXPECT_EQ(queue.Top(), 3u);
}

TEST(DynamicPriorityQueue, EqualKeysLeaveInHeapOrder) {
    // Bottom-up construction walks each hole down to a leaf even among equal keys, and the
    // sifts move nothing on equality. By hand, for five equal keys: after the construction
    // the heap holds 2, 4, 0, 3, 1; each pop moves the last entry to the root.
    std::vector<int> keys(5, 7);
    DynamicPriorityQueue queue;
    queue.Build(keys);
    std::vector<std::size_t> order;
    while (!queue.IsEmpty()) {
        order.push_back(queue.Top());
        queue.Pop();
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 3, 0, 4}));
}

TEST(DynamicPriorityQueueDeathTest, ChangingAPoppedElementStopsTheProgram) {
    std::vector<int> keys = {0, 1, 2};
    DynamicPriorityQueue queue;
    queue.Build(keys);
    queue.Pop();
    EXPECT_DEATH(queue.ChangeKey(0, 5),
                 "Assertion failed: idx < csize, file include/dynamicpriorityqueue, line 76");
    queue.Pop();
    queue.Pop();
    EXPECT_DEATH(queue.ChangeKey(2, 5),
                 "Assertion failed: idx < csize, file include/dynamicpriorityqueue, line 76");
}

} // namespace
} // namespace kelvo
