/*
 * Groups countries under region names, puts such names in display order and tracks which of them
 * are selected. region_table gathers country symbols under merged names, sorted_locations orders
 * names through the recursive helper, and RegionSelection holds one flag per name, matched by
 * position, plus the one for "All". What active_list returns can be given to the constructor as
 * active names to restore the selection.
 */
#include "stations/station_regions.h"

#include <algorithm>

namespace brellix::stations {

namespace {

// The whole name has to match. The result views either a literal or the caller's own text, and in
// the second case lasts just as long as that text.
std::string_view region_of(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kReplacements[] = {
        {"Southeast Asia", "East Asia"}, {"South Asia", "Central Asia"}, {"South Africa", "Africa"},
        {"Central Africa", "Africa"},    {"North Africa", "Africa"},    {"East Africa", "Africa"},
        {"West Africa", "Africa"},
    };
    for (const auto& [from, to] : kReplacements)
        if (name == from) return to;
    return name;
}

// Needs level < order.size(), which is why sorted_locations deals with an empty order itself. With
// location_order(), "South America", "Europe" and "North America" come out as Europe, North
// America, South America: "America" claims two names, and the next level puts "North" before
// "South".
std::vector<std::string> ordered(std::vector<std::string> names, const LocationOrder& order, std::size_t level) {
    std::vector<std::string> result;
    std::vector<bool> claimed(names.size(), false);
    for (const auto& word : order[level]) {
        std::vector<std::string> group;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A claimed name is passed over by later words, so a name holding two words of one
            // level appears once, under the earlier word.
            if (claimed[i] || names[i].find(word) == std::string::npos) continue;
            claimed[i] = true;
            group.push_back(names[i]);
        }
        if (level + 1 < order.size()) group = ordered(std::move(group), order, level + 1);
        else std::sort(group.begin(), group.end());
        result.insert(result.end(), group.begin(), group.end());
    }
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!claimed[i] && !names[i].empty()) rest.push_back(names[i]);
    std::sort(rest.begin(), rest.end());
    result.insert(result.end(), rest.begin(), rest.end());
    return result;
}

}  // namespace

RegionTable region_table(const std::vector<CountryInfo>& countries) {
    RegionTable table;
    for (const auto& country : countries) {
        for (const auto& name : country.location_list) {
            const std::string_view region = region_of(name);
            auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == region; });
            // Inserting may move the entries, so the iterator is taken from the insertion's
            // result.
            if (found == table.end()) found = table.insert(table.end(), {std::string(region), {}});
            found->second.push_back(country.symbol);
        }
    }
    return table;
}

const LocationOrder& location_order() {
    static const LocationOrder order = {{"Europe", "Africa", "America", "Pacific", "Oceania", "Asia"},
                                        {"East", "North", "Central", "South", "West"}};
    return order;
}

std::vector<std::string> sorted_locations(const std::vector<std::string>& names, const LocationOrder& order) {
    if (order.empty()) {
        std::vector<std::string> rest;
        for (const auto& name : names)
            if (!name.empty()) rest.push_back(name);
        std::sort(rest.begin(), rest.end());
        return rest;
    }
    return ordered(names, order, 0);
}

// down_ is sized from names_, which is declared first and so already holds the list; region_names
// has been moved from by then.
RegionSelection::RegionSelection(std::vector<std::string> region_names, const std::vector<std::string>& active_names)
    : names_(std::move(region_names)), down_(names_.size(), false) {
    const auto active = [&](std::string_view name) {
        return std::find(active_names.begin(), active_names.end(), name) != active_names.end();
    };
    for (std::size_t i = 0; i < names_.size(); ++i) down_[i] = active(names_[i]);
    all_down_ = active(kAllRegions);
}

void RegionSelection::press_region(std::size_t index) {
    // The index must be below the number of regions. Releasing the last region that was down puts
    // "All" down, and this path leaves backup_ as it was.
    down_[index] = !down_[index];
    all_down_ = std::none_of(down_.begin(), down_.end(), [](bool down) { return down; });
}

void RegionSelection::press_all() {
    all_down_ = !all_down_;
    if (all_down_) {
        backup_ = down_;
        std::fill(down_.begin(), down_.end(), false);
    } else {
        // With Europe down, two presses of "All" clear it and bring it back. backup_ is empty
        // until a press has put "All" down, and the loop then changes nothing.
        for (std::size_t i = 0; i < backup_.size() && i < down_.size(); ++i) down_[i] = backup_[i];
    }
}

std::vector<std::string> RegionSelection::active_list() const {
    if (all_down_) return {std::string(kAllRegions)};
    std::vector<std::string> active;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (down_[i]) active.push_back(names_[i]);
    return active;
}

}  // namespace brellix::stations
