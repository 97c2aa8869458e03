#include "points/tpointstore.h"

#include <new>
#include <utility>

namespace kelvo {

namespace {

// The first points go into small blocks from the ordinary heap (reused freely when lists
// come and go); from kSmallPoints on, blocks double: block kSmallBlocks + k holds
// kSmallPoints * 2^k points and starts at position kSmallPoints * 2^k.
constexpr std::size_t kSmallBlockPoints = 256;
constexpr std::size_t kSmallBlocks = 64;
constexpr std::size_t kSmallPoints = kSmallBlockPoints * kSmallBlocks;

void Locate(std::size_t position, std::size_t& block, std::size_t& offset) {
    if (position < kSmallPoints) {
        block = position / kSmallBlockPoints;
        offset = position % kSmallBlockPoints;
        return;
    }
    const unsigned long long doublings = position / kSmallPoints; // 1 or more
    const std::size_t k = static_cast<std::size_t>(63 - __builtin_clzll(doublings));
    block = kSmallBlocks + k;
    offset = position - (kSmallPoints << k);
}

std::size_t BlockPoints(std::size_t block) {
    return block < kSmallBlocks ? kSmallBlockPoints : kSmallPoints << (block - kSmallBlocks);
}

} // namespace

TPointStore::~TPointStore() {
    for (std::size_t position = fSize; position > 0; --position) {
        Slot(position - 1)->~TSpatialPoint();
    }
}

TSpatialPoint* TPointStore::Slot(std::size_t position) const {
    std::size_t block = 0;
    std::size_t offset = 0;
    Locate(position, block, offset);
    return static_cast<TSpatialPoint*>(fBlocks[block].Data()) + offset;
}

void* TPointStore::NextSlot() {
    std::size_t block = 0;
    std::size_t offset = 0;
    Locate(fSize, block, offset);
    if (block == fBlocks.size()) {
        fBlocks.reserve(block + 1);
        fBlocks.emplace_back(BlockPoints(block) * sizeof(TSpatialPoint));
    }
    return static_cast<TSpatialPoint*>(fBlocks[block].Data()) + offset;
}

void TPointStore::push_back(const TSpatialPoint& point) {
    new (NextSlot()) TSpatialPoint(point);
    ++fSize;
}

void TPointStore::push_back(TSpatialPoint&& point) {
    new (NextSlot()) TSpatialPoint(std::move(point));
    ++fSize;
}

} // namespace kelvo
