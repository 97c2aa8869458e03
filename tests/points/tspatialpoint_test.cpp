/*
 * Tests TSpatialPoint and TSpatialPointName: name ordering and equality, deep and copy-on-write
 * copies (also across two threads), and listener notifications. It further covers the state-3
 * completion rule, observation counting with activation and deactivation, the required count
 * derived from the position's dimension class, Assign, and GetPositionIn. TRecordingListener logs
 * each notification as text so the order and the name seen can be compared. TCountingPoint counts
 * its hooks and requirement updates, and PositionOfKind builds a position with a chosen status
 * kind. The required counts in these tests equal the dimension class of the position's status
 * kind: 9 requires 3, 6 requires 2, 3 requires 1, and 2 requires 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "points/tspatialpoint.h"
#include "points/tspatialpointname.h"
#include "points/tvspatialptlistener.h"
#include "testframe.h"

namespace kelvo {
namespace {

using testing::TTestFrame;

// Remembers every notification as "Operation:name text".
class TRecordingListener : public TVSpatialPtListener {
public:
    // Each callback records the name as it reads at the moment of the call, so the log shows
    // whether a point notifies before or after applying a rename.
    void DescriptionChanged(const TSpatialPointName& name) override { Record("Description", name); }
    void NameChanged(const TSpatialPointName& name) override { Record("Name", name); }
    void PositionChanged(const TSpatialPointName& name) override { Record("Position", name); }
    void TagValueChanged(const TSpatialPointName& name) override { Record("TagValue", name); }
    void StateChanged(const TSpatialPointName& name) override { Record("State", name); }

    std::vector<std::string> fEvents;

private:
    // An entry reads, for example, "Name:A1".
    void Record(const std::string& operation, const TSpatialPointName& name) {
        fEvents.push_back(operation + ":" + name.ToText());
    }
};

// A point that counts its hooks and its requirement updates; its activation hook sets the
// flag, as a derived point is expected to.
class TCountingPoint : public TSpatialPoint {
public:
    // The base method is still called, so counting does not change how the requirement is
    // computed.
    void UpdateRequirement() override {
        ++fUpdates;
        TSpatialPoint::UpdateRequirement();
    }
    // Puts the point into the given activity with the given count, hooks uncounted.
    void Prepare(bool active, int count) {
        // Forcing the flag on first makes the following Deactivate act, since it does nothing on
        // an inactive point and it zeroes the observation count.
        SetActiveFlag(true);
        Deactivate();
        // The point is made active again so that AddObservations adds the whole count instead of
        // only what would reach the requirement.
        SetActiveFlag(true);
        AddObservations(count);
        // The wanted activity is set last, overriding whatever AddObservations decided. The hook
        // counters are then cleared, so hooks fired while preparing do not show in a case.
        SetActiveFlag(active);
        fActivations = 0;
        fDeactivations = 0;
    }
    int fUpdates = 0;
    int fActivations = 0;
    int fDeactivations = 0;
    bool fHookActivates = false;

protected:
    // The base Activate does not set the flag itself, so only this hook, when asked to, makes
    // activation stick.
    void OnActivated() override {
        ++fActivations;
        if (fHookActivates) {
            SetActiveFlag(true);
        }
    }
    void OnDeactivated() override { ++fDeactivations; }
};

// The constructor gives kind 2 through the defined vector; the kind is then overwritten. x lets
// tests tell two positions apart by their first component.
std::unique_ptr<TSpatialPosition> PositionOfKind(int statusKind, TVReferenceFrame* frame = nullptr,
                                                 double x = 1.0) {
    auto position = std::make_unique<TSpatialPosition>(frame, x, 2.0, 3.0, 0);
    position->SetStatusKind(statusKind);
    return position;
}

// Ordering compares bytes, not numbers: "A10" sorts before "A9" because '1' is below '9'. Case
// matters, and the tag number and tag text are ignored.
TEST(SpatialPointName, ComparesAndOrdersByTextOnlyByteWise) {
    TSpatialPointName a10("A10");
    a10.SetTagNumber(7);
    a10.SetTagText("pillar ");
    const TSpatialPointName a9("A9");
    EXPECT_TRUE(a10 < a9);
    EXPECT_FALSE(a9 < a10);
    EXPECT_EQ(a10, TSpatialPointName("A10")) << "the tag fields take no part";
    EXPECT_NE(a10, TSpatialPointName("a10"));
    // Byte-wise: a Latin-1 letter (0xE9) orders after every ASCII letter.
    EXPECT_TRUE(TSpatialPointName("z") < TSpatialPointName("\xE9"));
    // The order is strict: an empty name is not less than another empty name.
    EXPECT_FALSE(TSpatialPointName("") < TSpatialPointName(""));

    // A default name has tag number -1. SetFromText replaces only the text, so the copy keeps tag
    // 7 and "pillar ".
    EXPECT_EQ(TSpatialPointName().GetTagNumber(), -1);
    TSpatialPointName copy = a10;
    copy.SetFromText("B1");
    EXPECT_EQ(copy.GetTagNumber(), 7);
    EXPECT_EQ(copy.GetTagText(), "pillar ");
    EXPECT_EQ(a10.ToText(), "A10");

    TSpatialPoint p10;
    TSpatialPoint p9;
    p10.SetName(a10);
    p9.SetName(a9);
    // Point comparisons go through their names: renaming p9 to "A10" makes the two equal despite
    // the tags.
    EXPECT_TRUE(p10.NameLess(p9));
    EXPECT_FALSE(p10.HasSameName(p9));
    p9.SetNameText("A10");
    EXPECT_TRUE(p10.HasSameName(p9));
}

// A fresh point is active with no position, tag value -1.0, zero counts, state 0 and no listener.
TEST(SpatialPoint, StartsEmptyAndActive) {
    const TSpatialPoint point;
    EXPECT_TRUE(point.IsActive());
    EXPECT_EQ(point.GetNameText(), "");
    EXPECT_EQ(point.GetName().GetTagNumber(), -1);
    EXPECT_EQ(point.GetTagValue(), -1.0);
    EXPECT_EQ(point.GetPosition(), nullptr);
    EXPECT_EQ(point.GetObservationCount(), 0);
    EXPECT_EQ(point.GetRequiredCount(), 0);
    EXPECT_EQ(point.GetState(), 0);
    EXPECT_EQ(point.GetListener(), nullptr);
    EXPECT_FALSE(point.IsNameGiven() || point.IsSecondPartGiven() || point.IsThirdPartGiven() ||
                 point.IsFourthPartGiven());
    EXPECT_EQ(point.GetDimensionClass(), 0) << "no position";
}

TEST(SpatialPoint, CopyIsDeepAndIndependent) {
    TTestFrame frame("F");
    TRecordingListener listener;
    TSpatialPoint source;
    source.SetNameText("P1");
    source.SetPosition(PositionOfKind(9, &frame));
    source.SetDescription("old pillar");
    source.SetRemark("remark");
    source.SetTagValue(12.5);
    source.SetState(2);
    source.SetSecondPartGiven(true);
    // Kind 9 requires 3, which is above count 0, so UpdateRequirement deactivates the point before
    // the four observations come in.
    source.UpdateRequirement();
    source.AddObservations(4); // activates with required count 3
    source.SetListener(&listener);

    // The listener pointer is copied as is; both points notify the same listener.
    TSpatialPoint copy(source);
    EXPECT_TRUE(copy.HasSameName(source));
    EXPECT_EQ(copy.GetDescription(), "old pillar");
    EXPECT_EQ(copy.GetRemark(), "remark");
    EXPECT_EQ(copy.GetTagValue(), 12.5);
    EXPECT_EQ(copy.GetState(), 2);
    EXPECT_TRUE(copy.IsSecondPartGiven());
    EXPECT_EQ(copy.IsActive(), source.IsActive());
    EXPECT_EQ(copy.GetObservationCount(), 4);
    EXPECT_EQ(copy.GetRequiredCount(), 3);
    EXPECT_EQ(copy.GetListener(), &listener);

    // The copy's position and status are its own.
    ASSERT_NE(copy.GetPosition(), nullptr);
    // The copy owns a separate position object with the same frame; changing its vector and kind
    // below leaves the source at 1.0 and kind 9.
    EXPECT_NE(copy.GetPosition(), source.GetPosition());
    EXPECT_EQ(copy.GetPosition()->GetFrame(), &frame);
    copy.GetPosition()->SetVector(TPositionVector(9.0, 9.0, 9.0, 0));
    copy.GetPosition()->SetStatusKind(3);
    EXPECT_EQ(source.GetPosition()->GetVector().GetComponent(0), 1.0);
    EXPECT_EQ(source.GetPosition()->GetStatusKind(), 9);
    copy.SetNameTextSilently("P2");
    EXPECT_EQ(source.GetNameText(), "P1");

    // Changing the source after copying or assigning it leaves the copies alone as well.
    const TSpatialPoint second(source);
    TSpatialPoint assigned;
    assigned.Assign(source);
    source.GetPosition()->SetStatusKind(5);
    source.GetPosition()->SetVector(TPositionVector(7.0, 7.0, 7.0, 0));
    for (const TSpatialPoint* other : {&second, static_cast<const TSpatialPoint*>(&assigned)}) {
        EXPECT_EQ(other->GetPosition()->GetStatusKind(), 9);
        EXPECT_EQ(other->GetPosition()->GetVector().GetComponent(0), 1.0);
    }
}

// Everything a point shows of itself, to compare two points field by field.
std::string Snapshot(const TSpatialPoint& point) {
    const TSpatialPosition* position = point.GetPosition();
    // Fields are joined with '|' and the five flags appear as digits, such as "10000". The
    // position part is left out when there is none, so dropping the position also changes the
    // snapshot.
    std::string text =
        point.GetNameText() + "|" + std::to_string(point.GetName().GetTagNumber()) + "|" +
        point.GetName().GetTagText() + "|" + std::to_string(point.GetTagValue()) + "|" +
        point.GetDescription() + "|" + point.GetRemark() + "|" + std::to_string(point.GetState()) +
        "|" + std::to_string(point.IsActive()) + std::to_string(point.IsNameGiven()) +
        std::to_string(point.IsSecondPartGiven()) + std::to_string(point.IsThirdPartGiven()) +
        std::to_string(point.IsFourthPartGiven()) + "|" +
        std::to_string(point.GetObservationCount()) + "|" +
        std::to_string(point.GetRequiredCount()) + "|";
    if (position != nullptr) {
        text += std::to_string(position->GetVector().GetComponent(0)) + "," +
                std::to_string(position->GetStatusKind());
    }
    return text;
}

// Copies share their contents until one of them changes (copy on write): whatever operation
// changes one of two copies, the other keeps every field as it was, whichever of them changes.
TEST(SpatialPoint, ChangingACopyOrItsSourceLeavesTheOtherAsItWas) {
    // Captureless lambdas convert to this plain function pointer, so the table needs no
    // std::function.
    struct Change {
        const char* what;
        void (*apply)(TSpatialPoint&);
    };
    // Each change must alter at least one snapshot field of the prepared source.
    // AddObservations(-2) takes count 4 to 2, below the required 3, which deactivates; Assign from
    // a default point wipes the name and the position.
    const Change changes[] = {
        {"SetNameText", [](TSpatialPoint& p) { p.SetNameText("Q9"); }},
        {"SetNameTextSilently", [](TSpatialPoint& p) { p.SetNameTextSilently("Q9"); }},
        {"SetName", [](TSpatialPoint& p) { p.SetName(TSpatialPointName("Q9")); }},
        {"SetTagValue", [](TSpatialPoint& p) { p.SetTagValue(7.25); }},
        {"SetDescription", [](TSpatialPoint& p) { p.SetDescription("new"); }},
        {"SetRemark", [](TSpatialPoint& p) { p.SetRemark(""); }},
        {"SetState", [](TSpatialPoint& p) { p.SetState(1); }},
        {"AddObservations", [](TSpatialPoint& p) { p.AddObservations(-2); }},
        {"Deactivate", [](TSpatialPoint& p) { p.Deactivate(); }},
        {"SetSecondPartGiven", [](TSpatialPoint& p) { p.SetSecondPartGiven(true); }},
        {"SetPosition", [](TSpatialPoint& p) { p.SetPosition(PositionOfKind(3, nullptr, 5.0)); }},
        {"SetPosition(null)", [](TSpatialPoint& p) { p.SetPosition(nullptr); }},
        {"GetPosition()->SetVector",
         [](TSpatialPoint& p) { p.GetPosition()->SetVector(TPositionVector(8.0, 8.0, 8.0, 0)); }},
        {"GetPosition()->SetStatusKind",
         [](TSpatialPoint& p) { p.GetPosition()->SetStatusKind(4); }},
        {"UpdateRequirement after a status change",
         [](TSpatialPoint& p) {
             // Kind 6 lowers the requirement from 3 to 2, and both the kind and the new required
             // count show in the snapshot.
             p.GetPosition()->SetStatusKind(6);
             p.UpdateRequirement();
         }},
        {"Assign", [](TSpatialPoint& p) { p.Assign(TSpatialPoint()); }},
    };
    // The source ends with a kind-9 position, required count 3 and four observations, and it is
    // active.
    TSpatialPoint source;
    TSpatialPointName name("P1");
    name.SetTagNumber(9);
    name.SetTagText("bolt ");
    source.SetName(name);
    source.SetPosition(PositionOfKind(9));
    source.SetDescription("old pillar");
    source.SetRemark("remark");
    source.SetTagValue(12.5);
    source.UpdateRequirement();
    source.AddObservations(4);
    const std::string before = Snapshot(source);

    for (const Change& change : changes) {
        for (const bool changeTheCopy : {true, false}) {
            // Both points are copies of the source, so whichever one changes, the source itself
            // must still match the snapshot at the end.
            TSpatialPoint original(source);
            TSpatialPoint copy(original);
            TSpatialPoint& changed = changeTheCopy ? copy : original;
            const TSpatialPoint& other = changeTheCopy ? original : copy;
            // Recording the other point's position address checks that the change gives the
            // changed point contents of its own, rather than moving or replacing the other's.
            const TSpatialPosition* otherPosition = other.GetPosition();
            change.apply(changed);
            EXPECT_NE(Snapshot(changed), before) << change.what << ": the change shows";
            EXPECT_EQ(Snapshot(other), before)
                << change.what << (changeTheCopy ? " on the copy" : " on the source");
            EXPECT_EQ(other.GetPosition(), otherPosition) << change.what;
        }
    }
    EXPECT_EQ(Snapshot(source), before);
}

// Copies of one point changed and destroyed on two threads at once each end up with their own
// contents (ThreadSanitizer checks the sharing in the test command).
TEST(SpatialPoint, CopiesChangeIndependentlyOnTwoThreads) {
    TSpatialPoint source;
    source.SetNameText("P1");
    source.SetPosition(PositionOfKind(9));
    constexpr int kCopies = 2000;
    // Every element starts as a copy of the same source, so all of them share its contents.
    std::vector<TSpatialPoint> first(kCopies, source);
    std::vector<TSpatialPoint> second(kCopies, source);
    const auto work = [](std::vector<TSpatialPoint>& points, double x) {
        for (TSpatialPoint& point : points) {
            // Each temporary copy shares the point's contents while the point is changed, and is
            // destroyed at the end of the iteration while the other thread does the same on its
            // own copies.
            const TSpatialPoint keep(point);
            point.GetPosition()->SetVector(TPositionVector(x, x, x, 0));
            point.SetTagValue(x);
        }
    };
    // std::ref makes the thread work on the vector second itself instead of on a copy of it.
    std::thread other(work, std::ref(second), 4.0);
    work(first, 3.0);
    other.join();
    // The source keeps 1.0 and its default tag value -1.0, whatever the copies did.
    EXPECT_EQ(source.GetPosition()->GetVector().GetComponent(0), 1.0);
    EXPECT_EQ(source.GetTagValue(), -1.0);
    for (int i = 0; i < kCopies; ++i) {
        ASSERT_EQ(first[i].GetPosition()->GetVector().GetComponent(0), 3.0);
        ASSERT_EQ(first[i].GetTagValue(), 3.0);
        ASSERT_EQ(second[i].GetPosition()->GetVector().GetComponent(0), 4.0);
        ASSERT_EQ(second[i].GetTagValue(), 4.0);
    }
}

// Every recorded name is the one after the change: renaming to "A2" logs "Name:A2", and later
// events carry A2.
TEST(SpatialPoint, NotifiesItsListenerWithTheNameAfterTheChange) {
    TRecordingListener listener;
    TSpatialPoint point;
    point.SetListener(&listener);
    point.SetNameText("A1");
    point.SetName(TSpatialPointName("A2"));
    point.SetPosition(PositionOfKind(2));
    point.SetTagValue(3.0);
    point.SetDescription("text");
    point.SetState(1);
    // Silent ones.
    point.SetRemark("r");
    point.SetNameTextSilently("A3");
    point.UpdateRequirement();
    // Removing the position does notify, and the event carries "A3", the name set silently just
    // before.
    point.SetPosition(nullptr);
    // With the listener detached, the following SetState reaches no one and the log ends here.
    point.AttachListener(nullptr);
    point.SetState(0);

    const std::vector<std::string> expected = {"Name:A1",     "Name:A2",        "Position:A2",
                                               "TagValue:A2", "Description:A2", "State:A2",
                                               "Position:A3"};
    EXPECT_EQ(listener.fEvents, expected);
}

// SetNameText marks the name as given only in state 3. Once all four parts are given, the point
// drops to state 0 and notifies the name change first, then the state change.
TEST(SpatialPoint, SetNameTextCompletesAPointInStateThree) {
    TRecordingListener listener;
    TSpatialPoint point;
    point.SetListener(&listener);

    // Outside state 3 the name does not count as given.
    point.SetNameText("A");
    EXPECT_FALSE(point.IsNameGiven());

    // This state change and the flag setters notify or not as they may; the log is cleared before
    // the sequence that is checked.
    point.SetState(3);
    point.SetSecondPartGiven(true);
    point.SetThirdPartGiven(true);
    point.SetNameText("B");
    EXPECT_TRUE(point.IsNameGiven());
    EXPECT_EQ(point.GetState(), 3) << "the fourth part is missing";

    point.SetFourthPartGiven(true);
    listener.fEvents.clear();
    point.SetNameText("C");
    EXPECT_EQ(point.GetState(), 0);
    const std::vector<std::string> expected = {"Name:C", "State:C"};
    EXPECT_EQ(listener.fEvents, expected);

    // The flags travel with copies and with Assign.
    EXPECT_TRUE(TSpatialPoint(point).IsNameGiven());
    TSpatialPoint assigned;
    assigned.Assign(point);
    EXPECT_TRUE(assigned.IsNameGiven() && assigned.IsFourthPartGiven());
}

TEST(SpatialPoint, AddObservationsMovesCountAndActivity) {
    TSpatialPoint point;
    // Kind 9 is dimension class 3, so the required count becomes 3.
    point.SetPosition(PositionOfKind(9)); // dimension class 3
    point.UpdateRequirement();            // requirement rose above the count: deactivated
    ASSERT_FALSE(point.IsActive());
    ASSERT_EQ(point.GetRequiredCount(), 3);

    struct Step {
        int n;
        bool active;
        int count;
    };
    const Step steps[] = {
        {2, false, 0},  // not enough to activate: nothing changes
        {3, true, 3},   // reaches the requirement
        {0, true, 3},   // nothing
        {-1, false, 2}, // below the requirement
        {-1, false, 2}, // inactive points do not lose observations
        {1, true, 3},   // count + n equal to the requirement is enough
        {5, true, 8},
    };
    // Observations that do not reach the requirement are not kept on an inactive point: 0 + 2
    // leaves the count at 0, while 0 + 3 activates with count 3.
    for (const Step& s : steps) {
        point.AddObservations(s.n);
        EXPECT_EQ(point.IsActive(), s.active) << "after " << s.n;
        EXPECT_EQ(point.GetObservationCount(), s.count) << "after " << s.n;
    }

    // Counts saturate instead of overflowing.
    point.AddObservations(2147483647);
    EXPECT_EQ(point.GetObservationCount(), 2147483647);
}

// Deactivate drops the count from 4 to 0 and runs its hook once.
TEST(SpatialPoint, DeactivateAndActivateRunTheirHooks) {
    TCountingPoint point;
    point.AddObservations(4);
    point.Deactivate();
    EXPECT_FALSE(point.IsActive());
    EXPECT_EQ(point.GetObservationCount(), 0);
    point.Deactivate(); // already inactive: no hook
    EXPECT_EQ(point.fDeactivations, 1);

    // The default hook leaves the flag alone; this one sets it.
    TSpatialPoint plain;
    // The plain point's default OnActivated leaves the flag off, so Activate alone does not make
    // it active.
    plain.Deactivate();
    plain.Activate();
    EXPECT_FALSE(plain.IsActive());
    point.fHookActivates = true;
    point.Activate();
    point.Activate(); // already active: no hook
    EXPECT_TRUE(point.IsActive());
    EXPECT_EQ(point.fActivations, 1);
}

TEST(SpatialPoint, UpdateRequirementFollowsThePositionsDimensionClass) {
    // Status kind of the old position, activity and count; status kind of the new position;
    // then the new required count and the hooks that UpdateRequirement ran.
    struct Case {
        int oldKind;
        bool active;
        int count;
        int newKind;
        int required;
        int activations;
        int deactivations;
    };
    const Case cases[] = {
        // inactive, requirement fell from 3 to 1 with 1 < count 2 < 3: Activate
        {9, false, 2, 3, 1, 1, 0},
        // inactive, the count is not strictly above the new requirement: nothing
        {9, false, 1, 3, 1, 0, 0},
        // inactive, the count is not below the old requirement: nothing
        {6, false, 2, 3, 1, 0, 0},
        // active, requirement rose from 0 to 3 above count 2: Deactivate
        {2, true, 2, 9, 3, 0, 1},
        // active, requirement rose to the count: nothing
        {2, true, 2, 6, 2, 0, 0},
    };
    // Each case first sets the old requirement from the old kind (9 gives 3, 6 gives 2, 2 gives
    // 0), then prepares the activity and count. It then changes the kind and updates again; the
    // new kind 3 requires 1, 9 requires 3 and 6 requires 2.
    for (const Case& c : cases) {
        TCountingPoint point;
        point.SetPosition(PositionOfKind(c.oldKind));
        point.UpdateRequirement();
        point.Prepare(c.active, c.count);
        point.GetPosition()->SetStatusKind(c.newKind);
        point.UpdateRequirement();
        EXPECT_EQ(point.GetRequiredCount(), c.required) << c.oldKind << " -> " << c.newKind;
        EXPECT_EQ(point.fActivations, c.activations) << c.oldKind << " -> " << c.newKind;
        EXPECT_EQ(point.fDeactivations, c.deactivations) << c.oldKind << " -> " << c.newKind;
    }
}

TEST(SpatialPoint, AssignCopiesAllButActivityAndUpdatesTheRequirement) {
    TTestFrame frame("F");
    TRecordingListener listener;
    TSpatialPoint source;
    TSpatialPointName name("S1");
    name.SetTagNumber(5);
    source.SetName(name);
    source.SetPosition(PositionOfKind(6, &frame));
    source.SetTagValue(1.5);
    source.SetDescription("d");
    source.SetRemark("r");
    source.SetState(1);
    source.SetThirdPartGiven(true);
    source.SetListener(&listener);
    source.Deactivate();

    // The target starts active with count 1. Assign copies the kind-6 position, which requires 2,
    // and its single UpdateRequirement finds 2 above 1 and deactivates. That zeroes the count; the
    // source's own inactivity is not copied.
    TCountingPoint target;
    target.AddObservations(1);
    target.Assign(source);
    EXPECT_EQ(target.fUpdates, 1);
    EXPECT_EQ(target.GetName().GetTagNumber(), 5);
    EXPECT_EQ(target.GetNameText(), "S1");
    EXPECT_EQ(target.GetTagValue(), 1.5);
    EXPECT_EQ(target.GetDescription(), "d");
    EXPECT_EQ(target.GetRemark(), "r");
    EXPECT_EQ(target.GetState(), 1);
    EXPECT_TRUE(target.IsThirdPartGiven());
    EXPECT_EQ(target.GetListener(), &listener);
    ASSERT_NE(target.GetPosition(), nullptr);
    EXPECT_NE(target.GetPosition(), source.GetPosition());
    EXPECT_EQ(target.GetPosition()->GetStatusKind(), 6);
    EXPECT_TRUE(listener.fEvents.empty()) << "Assign notifies nobody";
    // Activity is the target's own; the requirement rose from 0 to 2 above its count 1.
    EXPECT_EQ(target.GetRequiredCount(), 2);
    EXPECT_FALSE(target.IsActive());
    EXPECT_EQ(target.GetObservationCount(), 0);

    // From a point without a position: none, and nothing to require.
    TSpatialPoint empty;
    // Assigning a point without a position clears the target's position and brings the requirement
    // back to 0.
    target.Assign(empty);
    EXPECT_EQ(target.GetPosition(), nullptr);
    EXPECT_EQ(target.GetRequiredCount(), 0);
    EXPECT_EQ(target.GetDimensionClass(), 0);

    // To itself: nothing, not even the requirement update.
    target.SetPosition(PositionOfKind(9));
    const int updates = target.fUpdates;
    target.Assign(target);
    EXPECT_EQ(target.fUpdates, updates);
    EXPECT_EQ(target.GetRequiredCount(), 0);
    ASSERT_NE(target.GetPosition(), nullptr);
}

// GetPositionIn fills the caller's position and reports whether it could; the point's own position
// is never converted.
TEST(SpatialPoint, GetPositionInConvertsACopyOnly) {
    TTestFrame home("HOME", 100.0, 200.0, 300.0);
    TTestFrame other("OTHER");
    TSpatialPoint point;
    TSpatialPosition out(nullptr);
    EXPECT_FALSE(point.GetPositionIn(out, &home)) << "no position";

    point.SetPosition(PositionOfKind(9, &home));
    // The point is already in the asked frame, so no frame is asked to convert and the result is a
    // plain copy with kind 9.
    ASSERT_TRUE(point.GetPositionIn(out, &home));
    EXPECT_EQ(out.GetFrame(), &home);
    EXPECT_EQ(out.GetVector().GetComponent(0), 1.0);
    EXPECT_EQ(out.GetStatusKind(), 9);
    EXPECT_EQ(home.GetConversionCount(), 0);

    // HOME converts a copy into OTHER by adding its translation: 1 becomes 101 and 3 becomes 303.
    ASSERT_TRUE(point.GetPositionIn(out, &other));
    EXPECT_EQ(out.GetFrame(), &other);
    EXPECT_EQ(out.GetVector().GetComponent(0), 101.0);
    EXPECT_EQ(out.GetVector().GetComponent(2), 303.0);
    // The point stays where it was.
    EXPECT_EQ(point.GetPosition()->GetFrame(), &home);
    EXPECT_EQ(point.GetPosition()->GetVector().GetComponent(0), 1.0);
    // The result has its own status, not a shared handle to the point's.
    EXPECT_NE(out.GetStatus(), point.GetPosition()->GetStatus());

    // A failed conversion leaves out as it was.
    home.Refuse();
    // A refusing home frame and a null target both answer false, and out still reads 101 in its
    // former frame.
    const TSpatialPosition before(out);
    EXPECT_FALSE(point.GetPositionIn(out, &other));
    EXPECT_FALSE(point.GetPositionIn(out, nullptr));
    EXPECT_EQ(out.GetFrame(), before.GetFrame());
    EXPECT_EQ(out.GetVector().GetComponent(0), 101.0);
}

} // namespace
} // namespace kelvo
