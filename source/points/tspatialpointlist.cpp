#include "points/tspatialpointlist.h"

namespace kelvo {

void TSpatialPointList::DescriptionChanged(const TSpatialPointName& name) {
    ReindexChanges();
    fBroadcaster.DescriptionChanged(FindPosition(name.ToText()));
}

void TSpatialPointList::NameChanged(const TSpatialPointName& name) {
    ReindexChanges();
    fBroadcaster.NameChanged(FindPosition(name.ToText()));
}

void TSpatialPointList::PositionChanged(const TSpatialPointName& name) {
    ReindexChanges();
    fBroadcaster.PositionChanged(FindPosition(name.ToText()));
}

void TSpatialPointList::TagValueChanged(const TSpatialPointName& name) {
    ReindexChanges();
    fBroadcaster.TagValueChanged(FindPosition(name.ToText()));
}

void TSpatialPointList::StateChanged(const TSpatialPointName& name) {
    ReindexChanges();
    fBroadcaster.StateChanged(FindPosition(name.ToText()));
}

bool TSpatialPointList::AddPoint(TSpatialPoint& point) {
    const std::size_t position = fPoints.size();
    if (point.GetNameText().empty()) {
        // The duplicate test comes first, so a generated name is never tested.
        if (fFirstPositionOf.count(point.GetNameText()) != 0) {
            return false;
        }
        ++fCounter;
        TSpatialPointName generated = point.GetName();
        generated.SetFromText("SpPt" + std::to_string(fCounter));
        point.SetName(generated);
        point.SetListener(this);
        fPoints.push_back(point);
        // A generated name may repeat a listed one: the earlier point stays the first of it.
        fFirstPositionOf.emplace(fPoints.back().GetNameText(), position);
        return true;
    }
    // One look-up both tests for a duplicate and indexes the name.
    const auto indexed = fFirstPositionOf.try_emplace(point.GetNameText(), position);
    if (!indexed.second) {
        return false;
    }
    point.SetListener(this);
    try {
        fPoints.push_back(point);
    } catch (...) {
        fFirstPositionOf.erase(indexed.first);
        throw;
    }
    return true;
}

const TSpatialPoint* TSpatialPointList::GetPoint(std::size_t position) const {
    return position < fPoints.size() ? &fPoints[position] : nullptr;
}

std::size_t TSpatialPointList::FindPosition(const std::string& nameText) const {
    const auto found = fFirstPositionOf.find(nameText);
    return found == fFirstPositionOf.end() ? fPoints.size() : found->second;
}

const TSpatialPoint* TSpatialPointList::Find(const std::string& nameText) const {
    return GetPoint(FindPosition(nameText));
}

bool TSpatialPointList::Modify(std::size_t position,
                               const std::function<void(TSpatialPoint&)>& change) {
    if (position >= fPoints.size() || !change) {
        return false;
    }
    // Changes may nest (change may modify other listed points, or this one again): every
    // point under change is remembered, with the name the index knows it by, until its own
    // Modify ends. The index is brought up to date first, so that name is the current one.
    ReindexChanges();
    fChanges.push_back(TChange{position, fPoints[position].GetNameText()});
    const std::size_t depth = fChanges.size();
    auto finish = [this, depth]() {
        ReindexChanges();
        fChanges.resize(depth - 1);
    };
    try {
        change(fPoints[position]);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

void TSpatialPointList::Reindex(std::size_t position, const std::string& oldText) {
    const std::string& newText = fPoints[position].GetNameText();
    if (newText == oldText) {
        return;
    }
    const auto old = fFirstPositionOf.find(oldText);
    if (old != fFirstPositionOf.end() && old->second == position) {
        // This point was the first of its old name; the next one of that name, if any, lies
        // behind it. Renaming a listed point is rare, so a scan is affordable here.
        std::size_t next = position + 1;
        while (next < fPoints.size() && fPoints[next].GetNameText() != oldText) {
            ++next;
        }
        if (next < fPoints.size()) {
            old->second = next;
        } else {
            fFirstPositionOf.erase(old);
        }
    }
    const auto added = fFirstPositionOf.emplace(newText, position);
    if (!added.second && position < added.first->second) {
        added.first->second = position;
    }
}

void TSpatialPointList::ReindexChanges() {
    // Reindex is idempotent for an exact index, so the same point under two nested changes
    // is harmless.
    for (TChange& change : fChanges) {
        Reindex(change.position, change.indexedText);
        change.indexedText = fPoints[change.position].GetNameText();
    }
}

} // namespace kelvo
