/*
 * Maps name texts to list positions with an open-addressing table of 8-byte slots. An entry is
 * matched by its 32-bit hash and confirmed by asking fSource for the text at the stored position.
 * Probe walks linearly to the matching slot or the first empty slot, and Find, Insert and
 * Reposition use it. Erase matches on hash and position instead, and removal shifts the entries
 * that follow back into the hole.
 */
#include "points/tpointnameindex.h"

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace kelvo {

namespace {

constexpr std::size_t kFirstSlots = 16;
constexpr std::uint32_t kLargestPosition = 0xFFFFFFFEu;

// At most kLoadNumerator / kLoadDenominator of the slots are in use.
constexpr std::size_t kLoadNumerator = 4;
constexpr std::size_t kLoadDenominator = 5;

// The slots needed for this many entries.
std::size_t SlotsFor(std::size_t entries) {
    // This is the ceiling of entries * 5 / 4, split so that the product cannot overflow: 13
    // entries give 3*5 + (1*5+3)/4 = 15 + 2 = 17 slots.
    return entries / kLoadNumerator * kLoadDenominator +
           (entries % kLoadNumerator * kLoadDenominator + kLoadNumerator - 1) / kLoadNumerator;
}

__extension__ typedef unsigned __int128 TWideUnsigned;

} // namespace

std::uint32_t TPointNameIndex::Hash(const std::string& text) {
    const std::size_t hash = std::hash<std::string>()(text);
    // Both halves take part, so that a 64-bit hash loses nothing to the truncation.
    return static_cast<std::uint32_t>(hash ^ (static_cast<unsigned long long>(hash) >> 32));
}

// The 128-bit product keeps hash * slots from overflowing and maps every hash to 0..slots-1: with
// 20 slots, hash 2^31 lands in slot 10.
std::size_t TPointNameIndex::Home(std::uint32_t hash, std::size_t slots) {
    // hash / 2^32 of the way through the table.
    return static_cast<std::size_t>((static_cast<TWideUnsigned>(hash) * slots) >> 32);
}

void TPointNameIndex::Reserve(std::size_t count) {
    if (SlotsFor(count) > fSlotCount) {
        Grow(SlotsFor(count));
    }
}

std::size_t TPointNameIndex::Probe(const std::string& text, std::uint32_t hash) const {
    for (std::size_t slot = Home(hash);; slot = Next(slot)) {
        const TSlot& entry = SlotAt(slot);
        // The loop ends because growth keeps at least one fifth of the slots empty; the texts are
        // compared only when the hashes agree.
        if (entry.position == 0 ||
            (entry.hash == hash && fSource.IndexedText(entry.position - 1) == text)) {
            return slot;
        }
    }
}

std::size_t TPointNameIndex::Find(const std::string& text) const {
    // An index that has never held an entry has no table yet (fSlotCount 0), so Probe must not
    // run.
    if (fSize == 0) {
        return kNone;
    }
    const TSlot& entry = SlotAt(Probe(text, Hash(text)));
    return entry.position == 0 ? kNone : entry.position - 1;
}

void TPointNameIndex::Prefetch(const std::string& text) const {
    if (fSlotCount != 0) {
#if defined(__GNUC__)
        __builtin_prefetch(&SlotAt(Home(Hash(text))));
#endif
    }
}

std::pair<std::size_t, bool> TPointNameIndex::Insert(const std::string& text,
                                                     std::size_t position) {
    if (position > kLargestPosition) {
        throw std::length_error("point list: too many points for the name index");
    }
    // Growing comes before probing because it moves every entry and would leave the probed slot
    // stale; on the first insert Grow(0) makes kFirstSlots slots.
    if (SlotsFor(fSize + 1) > fSlotCount) {
        Grow(fSlotCount + fSlotCount / 2);
    }
    const std::uint32_t hash = Hash(text);
    TSlot& entry = SlotAt(Probe(text, hash));
    // An existing entry wins: the text keeps its earlier position and the given one is dropped.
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
    for (std::size_t slot = Home(hash); SlotAt(slot).position != 0; slot = Next(slot)) {
        if (SlotAt(slot).hash == hash && SlotAt(slot).position == stored) {
            RemoveSlot(slot);
            return;
        }
    }
}

void TPointNameIndex::RemoveSlot(std::size_t slot) {
    // Backward shift: every following entry of the run that may move closer to its home slot
    // without passing it moves into the hole.
    const auto distance = [this](std::size_t from, std::size_t to) {
        return to >= from ? to - from : to + fSlotCount - from; // cyclic, from -> to
    };
    std::size_t hole = slot;
    for (std::size_t next = Next(hole); SlotAt(next).position != 0; next = Next(next)) {
        const std::size_t home = Home(SlotAt(next).hash);
        // The entry may fill the hole when its home does not lie cyclically in (hole, next].
        const bool homeAfterHole = distance(home, next) < distance(hole, next);
        if (!homeAfterHole) {
            SlotAt(hole) = SlotAt(next);
            hole = next;
        }
    }
    // The last hole becomes empty, which ends the probe run there.
    SlotAt(hole) = TSlot();
    --fSize;
}

void TPointNameIndex::Grow(std::size_t minimumSlots) {
    const std::size_t slots = std::max(minimumSlots, kFirstSlots);
    if (slots <= fSlotCount) {
        return;
    }
    TLargeMemoryBlock memory(slots * sizeof(TSlot));
    TSlot* const table = static_cast<TSlot*>(memory.Data());
    for (std::size_t slot = 0; slot < slots; ++slot) {
        // The block's memory is not initialised, so every slot is first made empty.
        new (table + slot) TSlot();
    }
    for (std::size_t old = 0; old < fSlotCount; ++old) {
        const TSlot& entry = SlotAt(old);
        if (entry.position == 0) {
            continue;
        }
        // Entries are placed by the new slot count without any text comparison, since the entries
        // are already distinct.
        std::size_t slot = Home(entry.hash, slots);
        while (table[slot].position != 0) {
            slot = slot + 1 == slots ? 0 : slot + 1;
        }
        table[slot] = entry;
    }
    fMemory = std::move(memory);
    fSlotCount = slots;
}

} // namespace kelvo
