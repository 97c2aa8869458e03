#ifndef KELVO_POINTS_TSPATIALPOINTLIST_H
#define KELVO_POINTS_TSPATIALPOINTLIST_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "points/tpointchangebroadcaster.h"
#include "points/tpointnameindex.h"
#include "points/tpointstore.h"
#include "points/tspatialpoint.h"
#include "points/tvspatialptlistener.h"

namespace kelvo {

// The points of one point file: copies of the points offered to it, in the order they were
// taken, at most one per name as offered (AddPoint refuses a name already listed). Points
// without a name get a generated one, "SpPt" followed by a running number.
//
// The list listens to the points it takes and to their copies, and relays every change it
// hears of to its broadcaster, with the position of the first listed point of the name the
// change came with (the list's size when there is none). The broadcaster has no observers
// unless some are registered.
//
// Names are found through an index from name text to the position of the first listed point
// of that name, so adding and finding cost O(1) on average and filling a list of n points
// O(n). The index is kept exact by handing out listed points read-only: the only way to
// change a listed point is Modify, after which (and within which, when the point announces
// a new name) the list brings the index up to date. A change can give a listed point the
// name of another one; finding that name then gives the first of them in list order, like
// a scan from the front would.
//
// Offered points keep the list as their listener: they must not outlive it while still
// telling it about changes (give them another listener, or none, first). The list can be
// neither copied nor moved, since its points refer to it. References to listed points stay
// valid while points are added.
class TSpatialPointList : public TVSpatialPtListener {
public:
    using const_iterator = TPointStore::const_iterator;

    TSpatialPointList() = default;
    TSpatialPointList(const TSpatialPointList&) = delete;
    TSpatialPointList& operator=(const TSpatialPointList&) = delete;
    ~TSpatialPointList() override = default;

    // Each relays the change to the broadcaster's operation of the same name with the
    // position of the first listed point whose name text equals the name's text (the size of
    // the list when there is none).
    void DescriptionChanged(const TSpatialPointName& name) override;
    void NameChanged(const TSpatialPointName& name) override;
    void PositionChanged(const TSpatialPointName& name) override;
    void TagValueChanged(const TSpatialPointName& name) override;
    void StateChanged(const TSpatialPointName& name) override;

    // Offers a point. Refused (false, nothing changed) when a listed point has the same name
    // text. Otherwise a point with an empty name text first gets the text "SpPt" followed by
    // the incremented counter in decimal (SpPt1 first; its tag fields stay) through SetName,
    // which notifies the point's listener; then the list becomes the point's listener and a
    // copy of the point is appended: true. The offered point keeps the generated name and
    // the listener. A generated name is not tested against the listed names, so it may
    // repeat one: the point is appended all the same.
    bool AddPoint(TSpatialPoint& point);
    // The same, except that an accepted point is moved into the list instead of copied (see
    // the move constructor of TSpatialPoint for what is left of it). A refused point is left
    // as it was.
    bool AddPoint(TSpatialPoint&& point);

    // Prepares the name index for this many listed points in all, so that filling the list
    // up to that size does not rehash it. Nothing else changes.
    void Reserve(std::size_t count) { fFirstPositionOf.Reserve(count); }

    std::size_t Size() const { return fPoints.size(); }
    bool IsEmpty() const { return fPoints.empty(); }
    // The number behind the last generated name; 0 before the first.
    int GetCounter() const { return fCounter; }

    // The listed point at this position, 0 <= position < Size() (not checked).
    const TSpatialPoint& operator[](std::size_t position) const { return fPoints[position]; }
    // The listed point at this position; null when the position is not below Size().
    const TSpatialPoint* GetPoint(std::size_t position) const;
    const_iterator begin() const { return fPoints.begin(); }
    const_iterator end() const { return fPoints.end(); }

    // The position of the first listed point with this name text; Size() when none.
    std::size_t FindPosition(const std::string& nameText) const;
    // A hint that a point of this name text is about to be offered or looked up: the index
    // starts loading what that will read (worth it in a loop over many points, a dozen
    // points ahead). Changes nothing.
    void PrefetchName(const std::string& nameText) const { fFirstPositionOf.Prefetch(nameText); }
    // The first listed point with this name text; null when none.
    const TSpatialPoint* Find(const std::string& nameText) const;

    // Runs change on the listed point at this position; false, without running it, when the
    // position is not below Size() or change is empty. Whatever change does to the point
    // (the name included, with or without notification), the index follows. The point tells
    // its listener (normally this list) about its changes as usual.
    bool Modify(std::size_t position, const std::function<void(TSpatialPoint&)>& change);

    TPointChangeBroadcaster& GetBroadcaster() { return fBroadcaster; }
    const TPointChangeBroadcaster& GetBroadcaster() const { return fBroadcaster; }

private:
    // A listed point under Modify, with the name text under which the index knows it.
    struct TChange {
        std::size_t position;
        std::string indexedText;
    };

    // Tells the index the name text under which it knows a listed point: the text of the
    // point's pending change, if it is under Modify, otherwise its name text.
    class TIndexedTexts : public TPointNameIndex::TKeySource {
    public:
        explicit TIndexedTexts(const TSpatialPointList& list) : fList(list) {}
        const std::string& IndexedText(std::size_t position) const override;

    private:
        const TSpatialPointList& fList;
    };

    // AddPoint with the point copied into the list, or moved when `move` is true.
    bool Insert(TSpatialPoint& point, bool move);
    // Moves the point at this position from oldText to its current name text in the index.
    void Reindex(std::size_t position, const std::string& oldText);
    // Brings the index up to date for every point under Modify.
    void ReindexChanges();

    int fCounter = 0;
    TPointStore fPoints;
    std::vector<TChange> fChanges;
    TIndexedTexts fIndexedTexts{*this};
    TPointNameIndex fFirstPositionOf{fIndexedTexts};
    TPointChangeBroadcaster fBroadcaster;
};

} // namespace kelvo

#endif
