#pragma once
// The region buttons of the station database panel: which ITU countries each
// region stands for (from the country table's location names, African and South
// Asian sub-regions merged), the order the buttons are shown in, and the
// selection with its "All" button.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stations/country_container.h"

namespace brellix::stations {

inline constexpr std::string_view kAllRegions = "All";

// Region name -> ITU symbols, regions in order of first appearance. A country
// that reaches one region through two of its names is listed there twice.
using RegionTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
RegionTable region_table(const std::vector<CountryInfo>& countries);

// The two levels of words the buttons are ordered by: continents, then directions.
using LocationOrder = std::vector<std::vector<std::string>>;
const LocationOrder& location_order();

// `names` in display order: each word of the first level claims, in turn, the
// unclaimed names holding it (exact case); each group is ordered by the further
// levels, or sorted; unclaimed names follow, sorted. Empty names are dropped.
std::vector<std::string> sorted_locations(const std::vector<std::string>& names, const LocationOrder& order);

// The toggle buttons: one per region in display order, then "All". A press flips
// the pressed button and then applies the "All" rules.
class RegionSelection {
public:
    // Buttons start down when their name is among `active_names` ("All" for "All").
    RegionSelection(std::vector<std::string> region_names, const std::vector<std::string>& active_names);

    const std::vector<std::string>& region_names() const { return names_; }
    bool region_down(std::size_t index) const { return down_[index]; }
    bool all_down() const { return all_down_; }

    void press_region(std::size_t index);
    void press_all();

    // ["All"] while "All" is down, else the names of the regions that are down.
    std::vector<std::string> active_list() const;

private:
    std::vector<std::string> names_;
    std::vector<bool> down_;
    bool all_down_ = false;
    std::vector<bool> backup_;  // the region states saved when "All" went down by a press
};

}  // namespace brellix::stations
