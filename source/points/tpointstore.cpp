#include "points/tpointstore.h"

#include <new>
#include <utility>

namespace kelvo {

namespace {

constexpr std::size_t kFirstBlock = 64;

// Block b holds kFirstBlock * 2^b points and starts at position kFirstBlock * (2^b - 1).
void Locate(std::size_t position, std::size_t& block, std::size_t& offset) {
    const unsigned long long j = position / kFirstBlock + 1;
    block = static_cast<std::size_t>(63 - __builtin_clzll(j));
    offset = position - kFirstBlock * ((std::size_t(1) << block) - 1);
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
        fBlocks.emplace_back((kFirstBlock << block) * sizeof(TSpatialPoint));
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
