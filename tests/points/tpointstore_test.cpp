#include "points/tpointstore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvo {
namespace {

// Across block boundaries (every 256 points, then 16,384, 32,768 and 65,536) and into large
// blocks: every point is found at its position, references taken early stay valid, iteration
// visits all in order.
TEST(PointStore, KeepsPointsInPlaceAcrossBlockBoundaries) {
    TPointStore store;
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.begin(), store.end());
    std::vector<const TSpatialPoint*> addresses;
    const std::size_t count = 70000;
    for (std::size_t i = 0; i < count; ++i) {
        TSpatialPoint point;
        point.SetNameTextSilently("P" + std::to_string(i));
        point.SetRemark(i % 3 == 0 ? "r" + std::to_string(i) : "");
        if (i % 2 == 0) {
            store.push_back(point);
        } else {
            store.push_back(std::move(point));
        }
        addresses.push_back(&store[i]);
        ASSERT_EQ(&store.back(), addresses.back());
    }
    ASSERT_EQ(store.size(), count);
    std::size_t i = 0;
    for (const TSpatialPoint& point : store) {
        ASSERT_EQ(&point, addresses[i]) << i;
        ASSERT_EQ(point.GetNameText(), "P" + std::to_string(i));
        ASSERT_EQ(point.GetRemark(), i % 3 == 0 ? "r" + std::to_string(i) : "");
        ++i;
    }
    EXPECT_EQ(i, count);
    for (std::size_t position :
         {0u, 255u, 256u, 16383u, 16384u, 32767u, 32768u, 65535u, 65536u, 69999u}) {
        EXPECT_EQ(store[position].GetNameText(), "P" + std::to_string(position));
    }
}

} // namespace
} // namespace kelvo
