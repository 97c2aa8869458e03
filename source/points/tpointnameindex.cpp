#include "points/tpointnameindex.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace kelvo {

namespace {

constexpr std::size_t kFirstSlots = 16;
constexpr std::uint32_t kLargestPosition = 0xFFFFFFFEu;

} // namespace

std::uint32_t TPointNameIndex::Hash(const std::string& text) {
    const std::size_t hash = std::hash<std::string>()(text);
    // Both halves take part, so that a 64-bit hash loses nothing to the truncation.
    return static_cast<std::uint32_t>(hash ^ (static_cast<unsigned long long>(hash) >> 32));
}

void TPointNameIndex::Reserve(std::size_t count) {
    // At most half the slots are in use.
    if (count > fSlotCount / 2) {
        Grow(count * 2);
    }
}

std::size_t TPointNameIndex::Probe(const std::string& text, std::uint32_t hash) const {
    const std::size_t mask = fSlotCount - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TSlot& entry = SlotAt(slot);
        if (entry.position == 0 ||
            (entry.hash == hash && fSource.IndexedText(entry.position - 1) == text)) {
            return slot;
        }
    }
}

std::size_t TPointNameIndex::Find(const std::string& text) const {
    if (fSize == 0) {
        return kNone;
    }
    const TSlot& entry = SlotAt(Probe(text, Hash(text)));
    return entry.position == 0 ? kNone : entry.position - 1;
}

void TPointNameIndex::Prefetch(const std::string& text) const {
    if (fSlotCount != 0) {
#if defined(__GNUC__)
        __builtin_prefetch(&SlotAt(Hash(text) & (fSlotCount - 1)));
#endif
    }
}

std::pair<std::size_t, bool> TPointNameIndex::Insert(const std::string& text,
                                                     std::size_t position) {
    if (position > kLargestPosition) {
        throw std::length_error("point list: too many points for the name index");
    }
    if ((fSize + 1) * 2 > fSlotCount) {
        Grow(fSlotCount == 0 ? kFirstSlots : fSlotCount * 2);
    }
    const std::uint32_t hash = Hash(text);
    TSlot& entry = SlotAt(Probe(text, hash));
    if (entry.position != 0) {
        return {entry.position - 1, false};
    }
    entry.hash = hash;
    entry.position = static_cast<std::uint32_t>(position + 1);
    ++fSize;
    return {position, true};
}

void TPointNameIndex::Reposition(const std::string& text, std::size_t newPosition) {
    if (fSize == 0) {
        return;
    }
    if (newPosition > kLargestPosition) {
        throw std::length_error("point list: too many points for the name index");
    }
    TSlot& entry = SlotAt(Probe(text, Hash(text)));
    if (entry.position != 0) {
        entry.position = static_cast<std::uint32_t>(newPosition + 1);
    }
}

void TPointNameIndex::Erase(const std::string& text, std::size_t position) {
    if (fSize == 0 || position > kLargestPosition) {
        return;
    }
    const std::uint32_t hash = Hash(text);
    const std::uint32_t stored = static_cast<std::uint32_t>(position + 1);
    const std::size_t mask = fSlotCount - 1;
    for (std::size_t slot = hash & mask; SlotAt(slot).position != 0; slot = (slot + 1) & mask) {
        if (SlotAt(slot).hash == hash && SlotAt(slot).position == stored) {
            RemoveSlot(slot);
            return;
        }
    }
}

void TPointNameIndex::RemoveSlot(std::size_t slot) {
    // Backward shift: every following entry of the run that may move closer to its home slot
    // without passing it moves into the hole.
    const std::size_t mask = fSlotCount - 1;
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask; SlotAt(next).position != 0;
         next = (next + 1) & mask) {
        const std::size_t home = SlotAt(next).hash & mask;
        // The entry may fill the hole when its home does not lie cyclically in (hole, next].
        const bool homeAfterHole = ((next - home) & mask) < ((next - hole) & mask);
        if (!homeAfterHole) {
            SlotAt(hole) = SlotAt(next);
            hole = next;
        }
    }
    SlotAt(hole) = TSlot();
    --fSize;
}

void TPointNameIndex::Grow(std::size_t minimumSlots) {
    std::size_t slots = kFirstSlots;
    while (slots < minimumSlots) {
        slots *= 2;
    }
    if (slots <= fSlotCount) {
        return;
    }
    TLargeMemoryBlock memory(slots * sizeof(TSlot));
    TSlot* const table = static_cast<TSlot*>(memory.Data());
    for (std::size_t slot = 0; slot < slots; ++slot) {
        new (table + slot) TSlot();
    }
    const std::size_t mask = slots - 1;
    for (std::size_t old = 0; old < fSlotCount; ++old) {
        const TSlot& entry = SlotAt(old);
        if (entry.position == 0) {
            continue;
        }
        std::size_t slot = entry.hash & mask;
        while (table[slot].position != 0) {
            slot = (slot + 1) & mask;
        }
        table[slot] = entry;
    }
    fMemory = std::move(memory);
    fSlotCount = slots;
}

} // namespace kelvo
