#include "points/tspatialpointlist.h"

#include <utility>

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
    return Insert(point, false);
}

bool TSpatialPointList::AddPoint(TSpatialPoint&& point) {
    return Insert(point, true);
}

bool TSpatialPointList::Insert(TSpatialPoint& point, bool move) {
    const auto append = [this, &point, move]() {
        if (move) {
            fPoints.push_back(std::move(point));
        } else {
            fPoints.push_back(point);
        }
    };
    const std::size_t position = fPoints.size();
    if (point.GetNameText().empty()) {
        // The duplicate test comes first, so a generated name is never tested.
        if (fFirstPositionOf.Find(point.GetNameText()) != TPointNameIndex::kNone) {
            return false;
        }
        ++fCounter;
        TSpatialPointName generated = point.GetName();
        generated.SetFromText("SpPt" + std::to_string(fCounter));
        point.SetName(generated);
        point.SetListener(this);
        append();
        // A generated name may repeat a listed one: the earlier point stays the first of it.
        fFirstPositionOf.Insert(fPoints.back().GetNameText(), position);
        return true;
    }
    // One look-up both tests for a duplicate and indexes the name.
    if (!fFirstPositionOf.Insert(point.GetNameText(), position).second) {
        return false;
    }
    point.SetListener(this);
    try {
        append();
    } catch (...) {
        fFirstPositionOf.Erase(point.GetNameText(), position);
        throw;
    }
    return true;
}

const TSpatialPoint* TSpatialPointList::GetPoint(std::size_t position) const {
    return position < fPoints.size() ? &fPoints[position] : nullptr;
}

std::size_t TSpatialPointList::FindPosition(const std::string& nameText) const {
    const std::size_t found = fFirstPositionOf.Find(nameText);
    return found == TPointNameIndex::kNone ? fPoints.size() : found;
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
    if (fFirstPositionOf.Find(oldText) == position) {
        // This point was the first of its old name; the next one of that name, if any, lies
        // behind it. Renaming a listed point is rare, so a scan is affordable here.
        std::size_t next = position + 1;
        while (next < fPoints.size() && fPoints[next].GetNameText() != oldText) {
            ++next;
        }
        if (next < fPoints.size()) {
            fFirstPositionOf.Reposition(oldText, next);
        } else {
            fFirstPositionOf.Erase(oldText, position);
        }
    }
    const auto added = fFirstPositionOf.Insert(newText, position);
    if (!added.second && position < added.first) {
        fFirstPositionOf.Reposition(newText, position);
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

const std::string& TSpatialPointList::TIndexedTexts::IndexedText(std::size_t position) const {
    for (const TChange& change : fList.fChanges) {
        if (change.position == position) {
            return change.indexedText;
        }
    }
    return fList.fPoints[position].GetNameText();
}

} // namespace kelvo
