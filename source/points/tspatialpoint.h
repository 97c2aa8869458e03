#ifndef KELVO_POINTS_TSPATIALPOINT_H
#define KELVO_POINTS_TSPATIALPOINT_H

#include <memory>
#include <string>

#include "points/tspatialpointname.h"
#include "points/tspatialposition.h"

namespace kelvo {

class TVReferenceFrame;
class TVSpatialPtListener;

// The record of one surveyed point: a name, an optional position held in a reference frame,
// a tag value, description and remark texts, a state mark, four completion flags, and the
// bookkeeping of how many observations determine it (active flag, observation count and
// required count).
//
// The point owns its name and its position; it does not own its listener. The setters that
// change the name, position, tag value, description or state tell the listener, passing a
// copy of the name after the change. The state is a mark: 0 plain record, 1 record marked
// "!", 2 record marked "?"; in state 3 the point is being filled in part by part and returns
// to state 0 when its name and its three other parts are given (see SetNameText).
//
// Activity: a point is active while it has enough observations. The required count is the
// dimension class of the position's status (0 to 3, see TSpatialStatus), recomputed by
// UpdateRequirement; AddObservations, Deactivate and Activate move the observation count and
// the active flag. Counts saturate at the limits of int instead of overflowing.
//
// Copying behaves as a deep copy (the copy's position is a position of its own, whose status
// is fresh); Assign is the assignment, which keeps the active flag and the observation count.
// Copies share one record of everything but the listener (name, tag value, texts, position,
// state, flags and counts) until one of them changes something: the changing point first
// takes a copy of its own (copy on write). Carrying a million points from one list into
// another thus costs a handle of three words a point, not a second record. Every non-const
// operation that changes the point, the non-const GetPosition included, counts as a change;
// the position is changed only through that GetPosition.
//
// Copies may be used on different threads: the record's count of sharing copies is atomic,
// and a shared record is never changed in place. One point, like any object, is used by one
// thread at a time.
class TSpatialPoint {
public:
    // Active, empty name, no position, tag value -1 (as for a record without tag block),
    // empty texts, counts 0, state 0, no listener, completion flags false.
    TSpatialPoint();
    // A copy of every field, the active flag, both counts and the listener included (the
    // position shared until changed, see above).
    TSpatialPoint(const TSpatialPoint& other);
    // Takes every field of other, which is left as a new point (with its listener): fit to be
    // refilled or destroyed.
    TSpatialPoint(TSpatialPoint&& other) noexcept;
    // Use Assign.
    TSpatialPoint& operator=(const TSpatialPoint&) = delete;
    virtual ~TSpatialPoint();

    // Unless other is this point: takes other's name (all fields), tag value, description,
    // remark, listener, state and completion flags and a copy of its position (none when it
    // has none), then runs UpdateRequirement. The active flag and the observation count are
    // not copied (only UpdateRequirement may change them). Nobody is notified.
    virtual void Assign(const TSpatialPoint& other);
    // Name texts equal.
    virtual bool HasSameName(const TSpatialPoint& other) const;
    // This name text orders before the other's (byte-wise).
    virtual bool NameLess(const TSpatialPoint& other) const;
    // Takes the position (may be null: the point then has none), releasing the old one, and
    // notifies PositionChanged. The point keeps the position's contents (frame, vector and
    // status, a shared status staying shared) in its own record; the object given is
    // released. The required count is not recomputed: call UpdateRequirement.
    virtual void SetPosition(std::unique_ptr<TSpatialPosition> position);
    // The point's own position; null when the point has none. A point sharing its record
    // with copies first takes a record of its own. Changing the position through this pointer
    // notifies nobody.
    virtual TSpatialPosition* GetPosition();
    // The point's position expressed in the given frame, as a copy: the position is copied
    // and the copy converted (TSpatialPosition::ConvertTo, which asks the position's frame's
    // ConvertPosition) when its frame is not the given one. The point's own position is never
    // changed. True when out received the position; false, with out untouched, when the point
    // has no position or the conversion fails (no route, no frame, a null target). out gets a
    // fresh status of the position's status kind.
    virtual bool GetPositionIn(TSpatialPosition& out, TVReferenceFrame* frame) const;
    // Takes all name fields and notifies NameChanged.
    virtual void SetName(const TSpatialPointName& name);
    virtual TSpatialPointName GetName() const;
    // Notifies TagValueChanged.
    virtual void SetTagValue(double value);
    virtual double GetTagValue() const;
    // Notifies DescriptionChanged.
    virtual void SetDescription(const std::string& description);
    virtual std::string GetDescription() const;
    // Notifies nobody.
    virtual void SetRemark(const std::string& remark);
    virtual std::string GetRemark() const;
    // Replaces the name text (the tag fields stay). In state 3 the name counts as given.
    // Notifies NameChanged; then, in state 3 with all four completion flags set, the point is
    // complete and goes to state 0 through SetState (which notifies StateChanged).
    virtual void SetNameText(const std::string& text);
    // Replaces the name text only: no flag, no notification.
    virtual void SetNameTextSilently(const std::string& text);
    virtual const std::string& GetNameText() const;
    // Notifies StateChanged.
    virtual void SetState(int state);
    virtual int GetState() const;
    // The listener to notify from now on (null: nobody); not owned.
    virtual void SetListener(TVSpatialPtListener* listener);
    virtual bool IsActive() const;
    // If active: inactive, observation count 0, then OnDeactivated.
    virtual void Deactivate();
    // If inactive: OnActivated, which decides about the flag (SetActiveFlag); the default
    // hook does nothing, so the point stays inactive.
    virtual void Activate();

protected:
    // Hooks of Deactivate and Activate; empty here.
    virtual void OnDeactivated();
    virtual void OnActivated();

public:
    virtual int GetObservationCount() const;
    // n > 0: an active point counts them; an inactive one counts them and becomes active
    // only when count + n reaches the required count, otherwise nothing changes.
    // n < 0: only an active point counts them (the count shrinks) and becomes inactive when
    // the count falls below the required count. n = 0 changes nothing.
    virtual void AddObservations(int n);
    // Same effect as SetListener.
    virtual void AttachListener(TVSpatialPtListener* listener);
    // The dimension class of the position's status, 0 to 3; 0 when the point has no position.
    virtual int GetDimensionClass() const;
    // The completion flags: three parts besides the name, then the name.
    virtual bool IsSecondPartGiven() const;
    virtual bool IsThirdPartGiven() const;
    virtual bool IsFourthPartGiven() const;
    virtual bool IsNameGiven() const;
    // Recomputes the required count as the dimension class of the position (0 without a
    // position) and, with d = old - new required count: an inactive point whose count lies
    // strictly between the new and the old requirement (d > 0) is activated (Activate); an
    // active point whose requirement rose above its count (d < 0) is deactivated.
    virtual void UpdateRequirement();

    // Non-virtual accessors.
    const TSpatialPosition* GetPosition() const;
    int GetRequiredCount() const;
    TVSpatialPtListener* GetListener() const { return fListener; }
    // Set the completion flags of the three parts besides the name (nothing is notified).
    void SetSecondPartGiven(bool given);
    void SetThirdPartGiven(bool given);
    void SetFourthPartGiven(bool given);

protected:
    // For the OnActivated and OnDeactivated hooks of derived points.
    void SetActiveFlag(bool active);

private:
    struct TRecord;

    // The record to read: the shared one, or the default contents when the point has none (a
    // new point, or one whose record was moved away).
    const TRecord& Read() const;
    // The record to change: this point's own, made or copied first when it has none or
    // shares it.
    TRecord& Write();
    // Drops this point's share of its record, deleting it with the last share.
    void Release() noexcept;

    // Calls the operation on the listener, if any, with a copy of the name.
    void Notify(void (TVSpatialPtListener::*operation)(const TSpatialPointName&)) const;

    TRecord* fRecord = nullptr;
    TVSpatialPtListener* fListener = nullptr;
};

} // namespace kelvo

#endif
