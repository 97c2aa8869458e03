#ifndef KELVO_POINTS_TPOINTNAMEINDEX_H
#define KELVO_POINTS_TPOINTNAMEINDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "points/tlargememoryblock.h"

namespace kelvo {

// The name index of a point list: from a name text to one position in the list (the first
// listed point of that name, as the list keeps it). The texts themselves are not stored: an
// entry holds the position and a hash of the text it is indexed under, and the list tells
// that text on demand (TKeySource), normally the current name of the point at the position.
// A slot costs 8 bytes and at most four fifths of the slots are in use; the table grows by
// half when it would pass that (Reserve sizes it for a known count at once), so an entry
// costs 10 to 15 bytes. Finding or adding a name reads a few neighbouring slots (one cache
// line, mostly) and the listed point only when the hashes agree.
//
// Open addressing with linear probing over a table of any size (the hash picks the home slot
// by multiplication, not by a mask); removal shifts the following entries back, so the table
// never fills with tombstones. Positions must stay below 2^32 - 1.
class TPointNameIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The text under which a position is indexed.
    class TKeySource {
    public:
        virtual const std::string& IndexedText(std::size_t position) const = 0;

    protected:
        ~TKeySource() = default;
    };

    // The source must outlive the index.
    explicit TPointNameIndex(const TKeySource& source) : fSource(source) {}
    TPointNameIndex(const TPointNameIndex&) = delete;
    TPointNameIndex& operator=(const TPointNameIndex&) = delete;

    // Room for this many entries without growing.
    void Reserve(std::size_t count);
    std::size_t Size() const { return fSize; }

    // The position indexed under the text; kNone when there is none.
    std::size_t Find(const std::string& text) const;
    // Starts loading the table slot where the text's search begins, so that a Find or Insert
    // of it shortly after need not wait for memory. Changes nothing.
    void Prefetch(const std::string& text) const;
    // Indexes the text at the position unless the text is indexed already. The position
    // indexed under the text afterwards, and whether it was added.
    std::pair<std::size_t, bool> Insert(const std::string& text, std::size_t position);
    // The entry of the text: it now gives newPosition. Nothing happens without an entry.
    void Reposition(const std::string& text, std::size_t newPosition);
    // Removes the entry of the text that gives this position, if there is one. The text is
    // only hashed, never compared: the point at the position may already carry another name.
    void Erase(const std::string& text, std::size_t position);

private:
    struct TSlot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0; // position + 1; 0 marks an empty slot
    };

    static std::uint32_t Hash(const std::string& text);
    // The slot where the search for a hash starts.
    std::size_t Home(std::uint32_t hash) const { return Home(hash, fSlotCount); }
    static std::size_t Home(std::uint32_t hash, std::size_t slots);
    std::size_t Next(std::size_t slot) const { return slot + 1 == fSlotCount ? 0 : slot + 1; }
    // The slot of the text's entry, or the empty slot where it would go.
    std::size_t Probe(const std::string& text, std::uint32_t hash) const;
    // Makes a table of at least this many slots (the first one, or a larger one) and
    // re-enters every entry.
    void Grow(std::size_t minimumSlots);
    void RemoveSlot(std::size_t slot);

    TSlot& SlotAt(std::size_t slot) const { return static_cast<TSlot*>(fMemory.Data())[slot]; }

    const TKeySource& fSource;
    TLargeMemoryBlock fMemory;  // the slots
    std::size_t fSlotCount = 0; // 0 before the first entry
    std::size_t fSize = 0;
};

} // namespace kelvo

#endif
