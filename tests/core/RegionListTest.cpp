#include "core/RegionList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace palcut::core {
namespace {

std::vector<std::string> namesOf(const RegionList& list)
{
    std::vector<std::string> names;
    for (const NamedRegion& region : list.regions())
        names.push_back(region.name);
    return names;
}

TEST(RegionList, NamesAreUniqueWithinTheList)
{
    RegionList list;
    EXPECT_TRUE(list.add({"hero", {0, 0, 16, 16}}));
    EXPECT_TRUE(list.add({"enemy", {16, 0, 16, 16}}));
    EXPECT_FALSE(list.add({"hero", {32, 0, 8, 8}}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rect, (Rect{0, 0, 16, 16}));

    EXPECT_FALSE(list.rename(1, "hero"));
    EXPECT_EQ(list[1].name, "enemy");
    EXPECT_TRUE(list.rename(1, "enemy"));
    EXPECT_TRUE(list.rename(0, "player"));
    // The old name is free again, the new one taken.
    EXPECT_TRUE(list.add({"hero", {32, 0, 8, 8}}));
    EXPECT_FALSE(list.add({"player", {}}));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"player", "enemy", "hero"}));
    EXPECT_EQ(list.find("hero"), 2u);
    EXPECT_EQ(list.find("enemy"), 1u);
    EXPECT_EQ(list.find("nobody"), std::nullopt);
}

TEST(RegionList, RemovingKeepsTheOrderTheNamesAndTheCurrentRegion)
{
    RegionList list;
    for (const char* name : {"a", "b", "c", "d"})
        list.add({name, {}});
    list.select(2);
    list.remove(0);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(list.current(), 1u);
    EXPECT_EQ(list.find("d"), 2u);
    list.remove(2);
    EXPECT_EQ(list.current(), 1u);
    list.remove(1);
    EXPECT_EQ(list.current(), std::nullopt);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(list.add({"c", {}}));
    EXPECT_THROW(list.remove(5), std::out_of_range);
    EXPECT_THROW(list.select(2), std::out_of_range);
    list.select(std::nullopt);
    EXPECT_EQ(list.current(), std::nullopt);
}

TEST(RegionList, APointFindsTheLastRegionMadeThatHoldsIt)
{
    RegionList list;
    list.add({"big", {0, 0, 10, 10}});
    list.add({"small", {2, 2, 2, 2}});
    list.add({"beside", {20, 0, 5, 5}});
    EXPECT_EQ(list.regionAt({3, 3}), 1u);
    EXPECT_EQ(list.regionAt({5, 5}), 0u);
    EXPECT_EQ(list.regionAt({24, 4}), 2u);
    EXPECT_EQ(list.regionAt({25, 4}), std::nullopt);
    list.setRect(1, {5, 5, 1, 1});
    EXPECT_EQ(list.regionAt({5, 5}), 1u);
    EXPECT_EQ(list.regionAt({3, 3}), 0u);
}

}  // namespace
}  // namespace palcut::core
