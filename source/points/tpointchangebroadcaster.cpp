#include "points/tpointchangebroadcaster.h"

#include <algorithm>

namespace kelvo {

void TPointChangeBroadcaster::DescriptionChanged(std::size_t position) {
    Broadcast(&TVPointChangeObserver::DescriptionChanged, position);
}

void TPointChangeBroadcaster::NameChanged(std::size_t position) {
    Broadcast(&TVPointChangeObserver::NameChanged, position);
}

void TPointChangeBroadcaster::PositionChanged(std::size_t position) {
    Broadcast(&TVPointChangeObserver::PositionChanged, position);
}

void TPointChangeBroadcaster::TagValueChanged(std::size_t position) {
    Broadcast(&TVPointChangeObserver::TagValueChanged, position);
}

void TPointChangeBroadcaster::StateChanged(std::size_t position) {
    Broadcast(&TVPointChangeObserver::StateChanged, position);
}

void TPointChangeBroadcaster::AddObserver(TVPointChangeObserver* observer) {
    if (observer != nullptr && observer != this &&
        std::find(fObservers.begin(), fObservers.end(), observer) == fObservers.end()) {
        fObservers.push_back(observer);
    }
}

void TPointChangeBroadcaster::RemoveObserver(TVPointChangeObserver* observer) {
    const auto found = std::find(fObservers.begin(), fObservers.end(), observer);
    if (found != fObservers.end()) {
        fObservers.erase(found);
    }
}

void TPointChangeBroadcaster::Broadcast(void (TVPointChangeObserver::*operation)(std::size_t),
                                        std::size_t position) {
    if (fObservers.empty()) {
        return;
    }
    // Observers may change the registrations while being told: walk the registrations as
    // they were when the change arrived, and skip whoever has been removed meanwhile (it may
    // be gone). The lists are a handful of entries, so the look-up costs nothing worth
    // keeping an index for.
    const std::vector<TVPointChangeObserver*> snapshot(fObservers);
    for (TVPointChangeObserver* const observer : snapshot) {
        if (std::find(fObservers.begin(), fObservers.end(), observer) != fObservers.end()) {
            (observer->*operation)(position);
        }
    }
}

} // namespace kelvo
