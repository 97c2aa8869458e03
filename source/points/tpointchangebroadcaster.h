#ifndef KELVO_POINTS_TPOINTCHANGEBROADCASTER_H
#define KELVO_POINTS_TPOINTCHANGEBROADCASTER_H

#include <cstddef>
#include <vector>

namespace kelvo {

// Told about changes of the points of a point list, each identified by its position in the
// list (0 for the first point; the list's size when no listed point has the name the change
// came with).
class TVPointChangeObserver {
public:
    virtual ~TVPointChangeObserver() = default;

    virtual void DescriptionChanged(std::size_t position) = 0;
    virtual void NameChanged(std::size_t position) = 0;
    virtual void PositionChanged(std::size_t position) = 0;
    virtual void TagValueChanged(std::size_t position) = 0;
    virtual void StateChanged(std::size_t position) = 0;

protected:
    TVPointChangeObserver() = default;
    TVPointChangeObserver(const TVPointChangeObserver&) = default;
    TVPointChangeObserver& operator=(const TVPointChangeObserver&) = default;
};

// Forwards every change to each registered observer, in the order of registration. It holds
// no observers until some are registered, and owns none. Observers may register and
// deregister observers while being told: a change goes to the observers registered when it
// arrived that are still registered when their turn comes.
class TPointChangeBroadcaster : public TVPointChangeObserver {
public:
    TPointChangeBroadcaster() = default;
    ~TPointChangeBroadcaster() override = default;

    void DescriptionChanged(std::size_t position) override;
    void NameChanged(std::size_t position) override;
    void PositionChanged(std::size_t position) override;
    void TagValueChanged(std::size_t position) override;
    void StateChanged(std::size_t position) override;

    // Appends the observer (not owned; it must stay alive while registered). Null and an
    // observer already registered are ignored.
    void AddObserver(TVPointChangeObserver* observer);
    // Removes the observer if registered.
    void RemoveObserver(TVPointChangeObserver* observer);
    std::size_t GetObserverCount() const { return fObservers.size(); }

private:
    void Broadcast(void (TVPointChangeObserver::*operation)(std::size_t), std::size_t position);

    std::vector<TVPointChangeObserver*> fObservers;
};

} // namespace kelvo

#endif
