/*
 * Tests the spatial point list: it keeps its own copy of each point it accepts, or moves the point
 * in, and refuses a name that is already listed. It gives each unnamed point a name of the form
 * SpPtN from a counter, and keeps an index of names that FindPosition and Find use. Modify keeps
 * that index right after silent, nested or aborted renames. The list passes point changes on to
 * its broadcaster's observers, each tagged with the point's position in the list. A random run and
 * a large run check the index against a plain scan.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "points/tpointchangebroadcaster.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "points/tspatialposition.h"

namespace kelvo {
namespace {

// Remembers every change as "Operation:position".
class TRecordingObserver : public TVPointChangeObserver {
public:
    void DescriptionChanged(std::size_t position) override { Record("Description", position); }
    void NameChanged(std::size_t position) override { Record("Name", position); }
    void PositionChanged(std::size_t position) override { Record("Position", position); }
    void TagValueChanged(std::size_t position) override { Record("TagValue", position); }
    void StateChanged(std::size_t position) override { Record("State", position); }

    // Events in arrival order, so a test can compare the whole sequence against its expected list.
    std::vector<std::string> fEvents;

private:
    // For example, Record("State", 2) appends "State:2".
    void Record(const std::string& operation, std::size_t position) {
        fEvents.push_back(operation + ":" + std::to_string(position));
    }
};

// Offers a point of this name (empty: unnamed) through one reused buffer, as the file
// reader does.
bool Offer(TSpatialPointList& list, TSpatialPoint& buffer, const std::string& name) {
    // The silent setter refills the buffer without telling its listener, which is the list after
    // the first accepted offer, so refilling reports no change.
    buffer.SetNameTextSilently(name);
    // False when the name is already listed. When the point is accepted unnamed, the buffer itself
    // keeps the generated name.
    return list.AddPoint(buffer);
}

std::vector<std::string> NamesOf(const TSpatialPointList& list) {
    std::vector<std::string> names;
    for (const TSpatialPoint& point : list) {
        names.push_back(point.GetNameText());
    }
    return names;
}

TEST(SpatialPointList, NamesUnnamedPointsAndRefusesListedNames) {
    TSpatialPointList list;
    TSpatialPoint buffer;
    EXPECT_TRUE(Offer(list, buffer, ""));
    EXPECT_TRUE(Offer(list, buffer, "A12"));
    EXPECT_TRUE(Offer(list, buffer, ""));
    EXPECT_FALSE(Offer(list, buffer, "A12"));
    EXPECT_EQ(list.GetCounter(), 2) << "a refused point does not advance the counter";
    EXPECT_TRUE(Offer(list, buffer, ""));

    // Trace: the first unnamed point takes SpPt1 and the counter becomes 1. A12 is kept as given.
    // The next unnamed point takes SpPt2. The refused A12 leaves the counter at 2, so the last
    // unnamed point takes SpPt3.
    const std::vector<std::string> expected = {"SpPt1", "A12", "SpPt2", "SpPt3"};
    EXPECT_EQ(NamesOf(list), expected);
    EXPECT_EQ(list.Size(), 4u);
    // The offered point keeps the generated name and has the list as its listener; so does
    // the copy.
    EXPECT_EQ(buffer.GetNameText(), "SpPt3");
    EXPECT_EQ(buffer.GetListener(), &list);
    EXPECT_EQ(list[3].GetListener(), &list);
    // A generated name keeps the offered point's tag fields.
    TSpatialPointName tagged;
    // The new name carries only a tag number and no text, so the point is offered unnamed and gets
    // SpPt4 with tag 4 kept.
    tagged.SetTagNumber(4);
    buffer.SetName(tagged);
    ASSERT_TRUE(list.AddPoint(buffer));
    EXPECT_EQ(list[4].GetNameText(), "SpPt4");
    EXPECT_EQ(list[4].GetName().GetTagNumber(), 4);
}

TEST(SpatialPointList, KeepsCopiesOfTheOfferedPoints) {
    TSpatialPointList list;
    TSpatialPoint point;
    point.SetNameText("P1");
    // The point owns its position through the unique_ptr it is given.
    point.SetPosition(std::make_unique<TSpatialPosition>(nullptr, 1.0, 2.0, 3.0, 0));
    ASSERT_TRUE(list.AddPoint(point));

    // Refilling the offered point leaves the listed copy alone.
    point.GetPosition()->SetVector(TPositionVector(7.0, 8.0, 9.0, 0));
    point.SetDescription("changed");
    ASSERT_NE(list[0].GetPosition(), nullptr);
    EXPECT_EQ(list[0].GetPosition()->GetVector().GetComponent(0), 1.0);
    EXPECT_EQ(list[0].GetDescription(), "");
    // There is one point, so position 1 is out of range and gives null.
    EXPECT_EQ(list.GetPoint(1), nullptr);
}

TEST(SpatialPointList, MovesAnAcceptedPointInAndLeavesARefusedOneAlone) {
    TSpatialPointList list;
    TSpatialPoint point;
    point.SetNameText("A");
    point.SetRemark("first");
    point.SetPosition(std::make_unique<TSpatialPosition>(nullptr));
    ASSERT_TRUE(list.AddPoint(std::move(point)));
    // An accepted point is moved, which leaves the source without its position.
    EXPECT_EQ(point.GetPosition(), nullptr);
    EXPECT_EQ(list[0].GetRemark(), "first");
    EXPECT_NE(list[0].GetPosition(), nullptr);
    EXPECT_EQ(list[0].GetListener(), &list);

    TSpatialPoint twin;
    twin.SetNameText("A");
    twin.SetRemark("second");
    twin.SetPosition(std::make_unique<TSpatialPosition>(nullptr));
    // A refused point is not moved from: its remark and position stay with it.
    EXPECT_FALSE(list.AddPoint(std::move(twin)));
    EXPECT_EQ(twin.GetRemark(), "second");
    EXPECT_NE(twin.GetPosition(), nullptr);
    EXPECT_EQ(list.Size(), 1u);
}

TEST(SpatialPointList, AGeneratedNameMayRepeatAListedOne) {
    TSpatialPointList list;
    TSpatialPoint buffer;
    ASSERT_TRUE(Offer(list, buffer, "SpPt2"));
    ASSERT_TRUE(Offer(list, buffer, ""));
    // Generated names come from the counter and are not checked against listed names.
    ASSERT_TRUE(Offer(list, buffer, "")); // becomes a second SpPt2
    const std::vector<std::string> expected = {"SpPt2", "SpPt1", "SpPt2"};
    EXPECT_EQ(NamesOf(list), expected);
    // FindPosition gives the first position holding the name, even when the name repeats.
    EXPECT_EQ(list.FindPosition("SpPt2"), 0u) << "the first of the name";
    EXPECT_FALSE(Offer(list, buffer, "SpPt2"));

    // Renaming the first one leaves the second as the first of the name.
    ASSERT_TRUE(list.Modify(0, [](TSpatialPoint& p) { p.SetNameText("B"); }));
    // SetNameText tells the list, so the index moves SpPt2 to its next holder at 2.
    EXPECT_EQ(list.FindPosition("SpPt2"), 2u);
    EXPECT_EQ(list.FindPosition("B"), 0u);
}

TEST(SpatialPointList, IndexFollowsRenamedPoints) {
    TSpatialPointList list;
    TSpatialPoint buffer;
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(Offer(list, buffer, name));
    }
    // A silent rename and an Assign change the name without telling the list.
    list.Modify(1, [](TSpatialPoint& p) { p.SetNameTextSilently("X"); });
    // FindPosition gives Size() when no point has the name: here 3.
    EXPECT_EQ(list.FindPosition("B"), 3u) << "gone: the size of the list";
    EXPECT_EQ(list.Find("X"), &list[1]);
    // B is free again, so it is listed at 3.
    EXPECT_TRUE(Offer(list, buffer, "B"));
    EXPECT_FALSE(Offer(list, buffer, "X"));

    TSpatialPoint other;
    other.SetNameText("C");
    list.Modify(0, [&other](TSpatialPoint& p) { p.Assign(other); });
    // Assign copies the name C, so C is now at 0 and 2, and the lower position wins.
    EXPECT_EQ(list.FindPosition("C"), 0u) << "the renamed point comes first";
    EXPECT_EQ(list.FindPosition("A"), list.Size());

    // Nested changes and a change that gives up half way.
    list.Modify(2, [&list](TSpatialPoint& p) {
        p.SetNameTextSilently("Y");
        list.Modify(2, [](TSpatialPoint& q) { q.SetNameTextSilently("Z"); });
        list.Modify(1, [](TSpatialPoint& q) { q.SetNameTextSilently("Y"); });
    });
    // The rename to W stays although the change throws, and the index still follows it.
    EXPECT_THROW(list.Modify(3,
                             [](TSpatialPoint& p) {
                                 p.SetNameTextSilently("W");
                                 throw std::runtime_error("stop");
                             }),
                 std::runtime_error);
    const std::vector<std::string> expected = {"C", "Y", "Z", "W"};
    ASSERT_EQ(NamesOf(list), expected);
    for (std::size_t i = 0; i < list.Size(); ++i) {
        // After the renames every name is unique, so each name must resolve to its own position.
        EXPECT_EQ(list.FindPosition(list[i].GetNameText()), i);
    }
    EXPECT_EQ(list.FindPosition("X"), list.Size());
    // Position 4 is out of range, so Modify returns false.
    EXPECT_FALSE(list.Modify(4, [](TSpatialPoint&) {}));
}

// The position of the first listed point of this name, by a scan from the front.
std::size_t ScanFor(const TSpatialPointList& list, const std::string& name) {
    // Returns Size() when absent, the same convention FindPosition uses.
    std::size_t position = 0;
    while (position < list.Size() && list[position].GetNameText() != name) {
        ++position;
    }
    return position;
}

TEST(SpatialPointList, IndexAgreesWithAScanUnderRandomAddsAndRenames) {
    // Few names, some of the generated form, so that generated names and renames repeat
    // names often; 0 stands for no name.
    const auto nameOf = [](int n) {
        // Maps 0 to no name, 1 to 3 to SpPt1 to SpPt3, and 4 to 11 to N4 to N11.
        return n == 0  ? std::string()
               : n < 4 ? "SpPt" + std::to_string(n)
                       : "N" + std::to_string(n);
    };
    // A fixed seed makes every run take the same steps.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> anyName(0, 11);
    std::uniform_int_distribution<int> action(0, 3);
    TSpatialPointList list;
    TSpatialPoint buffer;
    for (int step = 0; step < 3000; ++step) {
        const int a = action(random);
        const std::string name = nameOf(anyName(random));
        if (a == 0 || list.IsEmpty()) {
            // An offer is expected to succeed exactly when the scan finds no listed point of that
            // name.
            const bool free = ScanFor(list, name) == list.Size();
            EXPECT_EQ(Offer(list, buffer, name), free) << "step " << step;
        } else {
            const std::size_t position =
                std::uniform_int_distribution<std::size_t>(0, list.Size() - 1)(random);
            list.Modify(position, [&](TSpatialPoint& p) {
                // Action 1 renames with notice, and actions 2 and 3 rename silently, so silent
                // renames are twice as likely.
                if (a == 1) {
                    p.SetNameText(name);
                } else {
                    p.SetNameTextSilently(name);
                }
            });
        }
        // After every step, all twelve names, absent ones included, must resolve as the scan does.
        for (int n = 0; n < 12; ++n) {
            ASSERT_EQ(list.FindPosition(nameOf(n)), ScanFor(list, nameOf(n)))
                << "step " << step << " name " << nameOf(n);
        }
    }
}

TEST(SpatialPointList, RelaysChangesWithTheListPosition) {
    TSpatialPointList list;
    // A new list has no observers.
    EXPECT_EQ(list.GetBroadcaster().GetObserverCount(), 0u);
    TRecordingObserver first;
    TRecordingObserver second;
    list.GetBroadcaster().AddObserver(&first);
    list.GetBroadcaster().AddObserver(&second);

    TSpatialPoint buffer;
    // A is set silently and added, so it reports nothing.
    ASSERT_TRUE(Offer(list, buffer, "A"));
    // Naming SpPt1 reaches the list (the buffer's listener) before SpPt1 is listed.
    ASSERT_TRUE(Offer(list, buffer, ""));
    // Each notifying setter reports once with position 0. The remark setter reports nothing.
    list.Modify(0, [](TSpatialPoint& p) {
        p.SetPosition(nullptr);
        p.SetTagValue(1.0);
        p.SetDescription("d");
        p.SetState(2);
        p.SetNameText("N"); // found by its new name
        p.SetRemark("r");   // not told
    });
    // The buffer tells the list too, under its own name: SpPt1 is listed at 1.
    buffer.SetState(1);
    buffer.SetNameText("Q");

    const std::vector<std::string> expected = {"Name:1",        "Position:0", "TagValue:0",
                                               "Description:0", "State:0",    "Name:0",
                                               "State:1",       "Name:2"};
    EXPECT_EQ(first.fEvents, expected);
    EXPECT_EQ(second.fEvents, expected);

    list.GetBroadcaster().RemoveObserver(&first);
    // After removal only the second observer hears, with State at position 1.
    list.Modify(1, [](TSpatialPoint& p) { p.SetState(0); });
    EXPECT_EQ(first.fEvents.size(), expected.size());
    EXPECT_EQ(second.fEvents.back(), "State:1");
}

TEST(PointChangeBroadcaster, ObserversMayDeregisterWhileBeingTold) {
    TPointChangeBroadcaster broadcaster;
    TRecordingObserver last;
    // Removes the observer after it from the registrations when told.
    class TRemover : public TRecordingObserver {
    public:
        TRemover(TPointChangeBroadcaster& broadcaster, TVPointChangeObserver* victim)
            : fBroadcaster(broadcaster), fVictim(victim) {}
        void StateChanged(std::size_t position) override {
            TRecordingObserver::StateChanged(position);
            fBroadcaster.RemoveObserver(fVictim);
            fBroadcaster.RemoveObserver(this);
        }

    private:
        TPointChangeBroadcaster& fBroadcaster;
        TVPointChangeObserver* fVictim;
    } remover(broadcaster, &last);
    // Only two registrations count: the repeated observer, null and the broadcaster itself are not
    // added.
    broadcaster.AddObserver(&remover);
    broadcaster.AddObserver(&last);
    broadcaster.AddObserver(&last);
    broadcaster.AddObserver(nullptr);
    broadcaster.AddObserver(&broadcaster);
    EXPECT_EQ(broadcaster.GetObserverCount(), 2u);

    broadcaster.NameChanged(5);
    // The remover hears State:6 and removes the last observer and itself mid-broadcast, so the
    // last observer never hears State:6.
    broadcaster.StateChanged(6);
    // Nobody is registered any more, so this reaches no one.
    broadcaster.StateChanged(7);
    EXPECT_EQ(remover.fEvents, (std::vector<std::string>{"Name:5", "State:6"}));
    EXPECT_EQ(last.fEvents, (std::vector<std::string>{"Name:5"}));
    EXPECT_EQ(broadcaster.GetObserverCount(), 0u);
}

TEST(SpatialPointList, BuildsAndSearchesALargeList) {
    // Every fifth record is unnamed; every seventh repeats the name of the record before it.
    const std::size_t records = 100000;
    TSpatialPointList list;
    TSpatialPoint buffer;
    std::vector<std::string> expected;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < records; ++i) {
        std::string name;
        if (i % 5 != 0) {
            // For example, record 14 offers P13 again and is refused, while record 21 offers P20.
            // P20 was never listed because record 20 is unnamed.
            name = "P" + std::to_string(i % 7 == 0 ? i - 1 : i);
        }
        if (Offer(list, buffer, name)) {
            expected.push_back(buffer.GetNameText());
        } else {
            ++refused;
        }
    }
    ASSERT_EQ(list.Size(), expected.size());
    ASSERT_EQ(NamesOf(list), expected);
    // 20000 unnamed records (0, 5, …, 99995), one generated name each.
    EXPECT_EQ(list.GetCounter(), 20000);
    // i % 7 == 0 and i % 5 != 0 and the record before named: refused.
    std::size_t repeats = 0;
    for (std::size_t i = 0; i < records; ++i) {
        // A repeat is refused only if the record before it was named, so that its name is listed.
        repeats += (i % 7 == 0 && i % 5 != 0 && (i - 1) % 5 != 0) ? 1 : 0;
    }
    EXPECT_EQ(refused, repeats);
    for (std::size_t i = 0; i < list.Size(); ++i) {
        ASSERT_EQ(list.FindPosition(expected[i]), i);
    }
    // Record 99999 is named (99999 % 5 = 4, and 99999 % 7 = 4) and is the last one accepted.
    EXPECT_EQ(list.Find("P99999"), &list[list.Size() - 1]);
    // A name that was never offered gives null.
    EXPECT_EQ(list.Find("P1000000"), nullptr);
}

} // namespace
} // namespace kelvo
