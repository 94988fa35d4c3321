/*
 * Holds the panel's state and brings it up to date with each report or press. A new channel or a
 * region press rebuilds the rows through update_list(), which also asks for a scroll to the top
 * and redoes the dimming; an exact frequency only moves markers, a new minute only changes the
 * dimming. rows_ and station_list_ run in parallel, row i showing station i, and the indexing
 * throughout relies on that.
 */
#include "stations/database_panel.h"

#include <algorithm>
#include <cmath>

#include "stations/station_listing.h"

namespace brellix::stations {

namespace {

// The button order comes from location_order(), so a button's index is not an index into the
// region table; update_list() therefore looks regions up by name.
std::vector<std::string> region_names(const RegionTable& table) {
    std::vector<std::string> names;
    for (const auto& [name, symbols] : table) names.push_back(name);
    return sorted_locations(names, location_order());
}

// The exact frequency in steps of 0.1 Hz, the fraction dropped.
long long tenth_hertz_steps(double khz) {
    // For example 6070.00019 kHz is 60700001.9 steps and becomes 60700001.
    const double steps = std::trunc(khz * 10000.0);
    // Casting a value outside the range of long long is undefined. A NaN fails the comparison as
    // well and gives 0.
    return std::abs(steps) < 9e18 ? static_cast<long long>(steps) : 0;  // no carrier is that far off
}

RunStationList& run_slot() {
    static RunStationList list;
    return list;
}

}  // namespace

std::string station_list_problem_text(const std::string& reason) {
    return "The station list could not be read (" + reason + ").";
}

// The initializers read members set before them: store_ for the problem text, callbacks_ and
// regions_by_name_ for the selection. The order of declaration in the class decides this, so it
// must stay. No rows are built yet.
DatabasePanel::DatabasePanel(std::shared_ptr<const TurtleContainer> store, const std::vector<CountryInfo>& countries,
                             DatabasePanelCallbacks callbacks, std::string store_problem)
    : store_(std::move(store)),
      list_problem_(store_ ? std::string() : station_list_problem_text(store_problem.empty() ? "no list loaded"
                                                                                               : store_problem)),
      callbacks_(std::move(callbacks)),
      regions_by_name_(region_table(countries)),
      selection_(region_names(regions_by_name_), callbacks_.read_active_locations
                                                     ? callbacks_.read_active_locations()
                                                     : std::vector<std::string>{std::string(kAllRegions)}) {}

void DatabasePanel::on_frequency_changed(std::optional<int> frequency_khz) {
    // No frequency counts as channel −1, which is also the starting value, so a first report
    // without a frequency rebuilds nothing.
    const int channel = frequency_khz.value_or(-1);
    if (channel == frequency_khz_) return;
    // Without a time update_labels() does nothing, so the new rows stay enabled until the next
    // time report. A region press keeps the time and dims its new rows at once.
    current_time_.reset();
    frequency_khz_ = channel;
    // If the old value stayed, a report in the same 0.1 Hz step would be dropped and the new rows
    // would get no markers.
    frequency_exact_khz_.reset();
    description1_.clear();
    description2_.clear();
    update_list();
}

void DatabasePanel::update_list() {
    // The index refers to the old rows and must not outlive them.
    selected_index_.reset();
    const auto active = selection_.active_list();
    std::vector<std::string> enabled;
    if (!selection_.all_down()) {
        for (const auto& name : active) {
            const auto found = std::find_if(regions_by_name_.begin(), regions_by_name_.end(),
                                            [&](const auto& entry) { return entry.first == name; });
            // An active name without an entry in the table adds no symbols.
            if (found != regions_by_name_.end()) enabled.insert(enabled.end(), found->second.begin(), found->second.end());
        }
    }
    if (callbacks_.write_active_locations) callbacks_.write_active_locations(active);

    station_list_ = listed_stations(store_.get(), frequency_khz_, selection_.all_down(), enabled);
    const std::size_t width = station_column_width(station_list_);
    rows_.clear();
    for (const auto* station : station_list_) rows_.push_back(StationRow{row_text(*station, width)});
    rows_rebuilt_ = true;
    scroll_request_ = ScrollRequest{ScrollRequest::Kind::Top, 0};
    auto_scroll_ = true;
    update_labels();
}

void DatabasePanel::on_time_changed(UtcTime time) {
    // Reports at 12:34:05 and 12:34:50 both become 12:34:00, so the second one ends at the
    // comparison.
    const UtcTime minute = std::chrono::floor<std::chrono::minutes>(time);
    if (current_time_ == minute) return;
    current_time_ = minute;
    update_labels();
}

void DatabasePanel::update_labels() {
    if (!current_time_) return;
    // Minutes since midnight UTC, 0 to 1439: 13:05 gives 785.
    const auto since_midnight = *current_time_ - std::chrono::floor<std::chrono::days>(*current_time_);
    const int minute = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(since_midnight).count());
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].enabled = on_air(*station_list_[i], minute);
}

void DatabasePanel::on_frequency_exact(std::optional<double> frequency_exact_khz) {
    // This comes before the value is stored, so a frequency reported while the list is empty still
    // counts as new once there are rows.
    if (rows_.empty()) return;
    double value = 0.0;
    if (!frequency_exact_khz) {
        // A call without a value applies the last one again, for rows that were rebuilt and lost
        // their markers.
        if (!frequency_exact_khz_) return;
        value = *frequency_exact_khz_;
    } else {
        if (frequency_exact_khz_ && tenth_hertz_steps(*frequency_exact_khz) == tenth_hertz_steps(*frequency_exact_khz_))
            return;
        value = *frequency_exact_khz;
        frequency_exact_khz_ = value;
    }
    const MarkerUpdate update = marker_update(station_list_, value);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (update.markers[i]) rows_[i].marker = *update.markers[i];
    // Replaces a Top request that has not been taken yet.
    if (auto_scroll_) scroll_request_ = ScrollRequest{ScrollRequest::Kind::IntoView, update.scroll_target};
}

void DatabasePanel::on_location_button(std::size_t region) {
    selection_.press_region(region);
    after_region_press();
}

void DatabasePanel::on_all_button() {
    selection_.press_all();
    after_region_press();
}

// The order matters: update_list() asks for Top and turns auto-scroll on, then
// on_frequency_exact() marks the new rows and, if an exact frequency is known, scrolls to its
// target instead.
void DatabasePanel::after_region_press() {
    update_list();
    on_frequency_exact();
    description1_.clear();
    description2_.clear();
    auto_scroll_ = true;
}

void DatabasePanel::on_list_clicked(std::size_t row, bool open) {
    if (row >= rows_.size()) return;
    auto_scroll_ = false;
    if (selected_index_) rows_[*selected_index_].selected = false;
    selected_index_ = row;
    const TurtleDataset& station = *station_list_[row];
    description1_ = "  " + detail_text(station);
    description2_ = "  " + station.info;
    // Set after the old mark is cleared, so a second click on the same row leaves it selected.
    rows_[row].selected = true;
    if (open) on_add_log();
}

void DatabasePanel::on_add_log() {
    if (!selected_index_) return;
    const TurtleDataset& station = *station_list_[*selected_index_];
    if (callbacks_.add_log)
        callbacks_.add_log(StationLogProposal{frequency_khz_, station.station, station.country_itu, station.fmlist_id});
}

std::optional<ScrollRequest> DatabasePanel::take_scroll_request() { return std::exchange(scroll_request_, std::nullopt); }

bool DatabasePanel::take_rows_rebuilt() { return std::exchange(rows_rebuilt_, false); }

RunStationList station_list_of_the_run(const std::filesystem::path& turtle_path) {
    // Once a list is held, turtle_path is no longer looked at, even if it names another file.
    if (run_slot().store) return run_slot();
    auto loaded = read_turtle_container(turtle_path);
    // A failure is not kept: the next panel reads the file again.
    if (!loaded) return RunStationList{nullptr, loaded.message()};
    run_slot() = RunStationList{std::move(loaded).value(), {}};
    return run_slot();
}

// Panels already built keep their list through their own shared pointer.
void forget_station_list_of_the_run_for_testing() { run_slot() = {}; }

}  // namespace brellix::stations
