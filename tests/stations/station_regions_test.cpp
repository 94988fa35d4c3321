#include "stations/station_regions.h"

#include <gtest/gtest.h>

namespace brellix::stations {
namespace {

using Names = std::vector<std::string>;

CountryContainer countries(const std::string& text) {
    auto table = CountryContainer::parse(text, "itu.csv");
    EXPECT_TRUE(table) << table.message();
    return table ? std::move(table).value() : CountryContainer{};
}

TEST(RegionOrder, ContinentsThenDirectionsThenTheRest) {
    EXPECT_EQ(sorted_locations({"Middle East", "Central Asia", "South America", "Europe", "East Asia", "North America",
                                "Caribbean"},
                               location_order()),
              (Names{"Europe", "North America", "South America", "East Asia", "Central Asia", "Caribbean",
                     "Middle East"}));
    // The first continent word of the first level decides; a group's names
    // without a direction word come after those with one, sorted; empty names go.
    EXPECT_EQ(sorted_locations({"Asia Pacific", "Zulu Asia", "West Asia", "", "Europe Africa", "Asia"}, location_order()),
              (Names{"Europe Africa", "Asia Pacific", "West Asia", "Asia", "Zulu Asia"}));
}

TEST(RegionTable, RenamesSubRegionsAndListsACountryUnderEachOfItsLocations) {
    const auto table = region_table(countries(
        "CNR,Canary Islands,1,Europe|North Africa\n"
        "IND,India,3,South Asia\n"
        "THA,Thailand,3,Southeast Asia\n"
        "AFS,South Africa,1,South Africa\n"
        "KEN,Kenya,1,East Africa\n"
        "XXX,Twice,1,West Africa|Central Africa\n"
        "NOW,Nowhere,1,\n")
                                         .get_list());
    const RegionTable expected = {{"Europe", {"CNR"}},
                                  {"Africa", {"CNR", "AFS", "KEN", "XXX", "XXX"}},
                                  {"Central Asia", {"IND"}},
                                  {"East Asia", {"THA"}},
                                  {"", {"NOW"}}};
    EXPECT_EQ(table, expected);
}

TEST(RegionSelection, AllButtonSavesAndRestoresTheSelection) {
    RegionSelection selection({"A", "B", "C"}, {"All"});
    EXPECT_TRUE(selection.all_down());
    selection.press_region(0);  // A down, "All" up
    EXPECT_TRUE(selection.region_down(0));
    EXPECT_FALSE(selection.all_down());
    EXPECT_EQ(selection.active_list(), Names{"A"});
    selection.press_region(0);  // nothing down: "All" goes down by itself
    EXPECT_TRUE(selection.all_down());
    EXPECT_EQ(selection.active_list(), Names{"All"});

    selection.press_region(0);
    selection.press_region(1);
    selection.press_all();  // A and B saved, every region up
    EXPECT_TRUE(selection.all_down());
    EXPECT_FALSE(selection.region_down(0));
    EXPECT_FALSE(selection.region_down(1));
    selection.press_all();
    EXPECT_FALSE(selection.all_down());
    EXPECT_EQ(selection.active_list(), (Names{"A", "B"}));

    // "All" set down by releasing the last region saves nothing: releasing "All"
    // then brings back the selection of its last press.
    selection.press_region(0);
    selection.press_region(1);
    EXPECT_TRUE(selection.all_down());
    selection.press_region(2);
    selection.press_region(2);
    selection.press_all();
    EXPECT_EQ(selection.active_list(), (Names{"A", "B"}));
}

TEST(RegionSelection, AllDownSinceTheStartAndPressedSelectsNothing) {
    RegionSelection selection({"A", "B"}, {"All", "Gone"});
    selection.press_all();
    EXPECT_FALSE(selection.all_down());
    EXPECT_TRUE(selection.active_list().empty());
    // A stored empty list starts with every button up.
    const RegionSelection next({"A", "B"}, {});
    EXPECT_FALSE(next.all_down());
    EXPECT_FALSE(next.region_down(0));
}

}  // namespace
}  // namespace brellix::stations
