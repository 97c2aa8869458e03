#include "points/tpointnameindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvo {
namespace {

// Positions with their texts, as a point list tells them.
class TTexts : public TPointNameIndex::TKeySource {
public:
    const std::string& IndexedText(std::size_t position) const override {
        return fTexts.at(position);
    }
    std::vector<std::string> fTexts;
};

// Random inserts, erasures and repositionings on a few thousand names, checked after every
// step against a standard map from the same texts. Erasures from the middle of probe runs
// are what the backward shift must get right; many steps happen at the table's fullest.
TEST(PointNameIndex, AgreesWithAMapUnderRandomChanges) {
    TTexts texts;
    TPointNameIndex index(texts);
    std::unordered_map<std::string, std::size_t> reference;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyName(0, 2999);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 40000; ++step) {
        const std::string name = "N" + std::to_string(anyName(random));
        const int a = action(random);
        const auto known = reference.find(name);
        if (a < 6) {
            // A new point of this name at the end.
            const std::size_t position = texts.fTexts.size();
            texts.fTexts.push_back(name);
            const auto added = index.Insert(name, position);
            EXPECT_EQ(added.second, known == reference.end()) << "step " << step;
            if (added.second) {
                reference.emplace(name, position);
            }
            EXPECT_EQ(added.first, reference.at(name)) << "step " << step;
        } else if (a < 9 && known != reference.end()) {
            index.Erase(name, known->second);
            reference.erase(known);
        } else if (known != reference.end()) {
            // Another listed point of the same text takes over the entry.
            const std::size_t position = texts.fTexts.size();
            texts.fTexts.push_back(name);
            index.Reposition(name, position);
            known->second = position;
        }
        ASSERT_EQ(index.Size(), reference.size()) << "step " << step;
        const auto kept = reference.find(name);
        ASSERT_EQ(index.Find(name), kept == reference.end() ? TPointNameIndex::kNone : kept->second)
            << "step " << step;
    }
    for (int n = 0; n < 3000; ++n) {
        const std::string name = "N" + std::to_string(n);
        const auto kept = reference.find(name);
        ASSERT_EQ(index.Find(name), kept == reference.end() ? TPointNameIndex::kNone : kept->second)
            << name;
    }
}

TEST(PointNameIndex, ErasesByHashAndPositionWithoutComparingTexts) {
    // The point at position 0 was renamed from "A" to "B" before the index heard of it: the
    // entry is still found and removed under "A", and "B" is not indexed by it.
    TTexts texts;
    texts.fTexts = {"A"};
    TPointNameIndex index(texts);
    ASSERT_TRUE(index.Insert("A", 0).second);
    texts.fTexts[0] = "B";
    EXPECT_EQ(index.Find("B"), TPointNameIndex::kNone);
    index.Erase("A", 1); // not the position the entry gives: nothing happens
    EXPECT_EQ(index.Size(), 1u);
    index.Erase("A", 0);
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Insert("B", 0).second);
    EXPECT_EQ(index.Find("B"), 0u);
}

TEST(PointNameIndex, ReserveKeepsEntriesAndEmptyIndexFindsNothing) {
    TTexts texts;
    TPointNameIndex index(texts);
    EXPECT_EQ(index.Find(""), TPointNameIndex::kNone);
    index.Prefetch("x"); // a hint only, also on an empty index
    index.Erase("x", 0);
    index.Reposition("x", 3);
    EXPECT_EQ(index.Size(), 0u);
    for (int i = 0; i < 100; ++i) {
        texts.fTexts.push_back("P" + std::to_string(i));
        index.Insert(texts.fTexts.back(), static_cast<std::size_t>(i));
    }
    index.Reserve(100000);
    index.Prefetch("P7");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(index.Find("P" + std::to_string(i)), static_cast<std::size_t>(i));
    }
}

} // namespace
} // namespace kelvo
