/*
 * Prepares the rows for a listing of one channel, as plain functions over station records that a
 * TurtleContainer owns. listed_stations picks and orders the records; its result suits
 * station_column_width and marker_update, whose row numbers are positions in the list they are
 * given. The pointers stay usable while the store lives and is not loaded again. No state is kept
 * between calls.
 */
#include "stations/station_listing.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace brellix::stations {

namespace {

// Code points of a UTF-8 text: the row's columns are counted in characters.
std::size_t characters(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "Köln" has five bytes
    // but gives 4.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t length = characters(text);
    // A longer text is returned whole rather than cut, so it pushes the columns after it to the
    // right.
    return length >= width ? text : text + std::string(width - length, ' ');
}

}  // namespace

std::vector<const TurtleDataset*> listed_stations(const TurtleContainer* store, int channel, bool all,
                                                  const std::vector<std::string>& enabled) {
    std::vector<const TurtleDataset*> exact, others;
    if (store == nullptr) return exact;
    for (const TurtleDataset* station : store->get_entries(channel)) {
        if (!all && std::find(enabled.begin(), enabled.end(), station->country_itu) == enabled.end()) continue;
        (station->frequency_precision > 0 ? exact : others).push_back(station);
    }
    exact.insert(exact.end(), others.begin(), others.end());
    return exact;
}

std::size_t station_column_width(const std::vector<const TurtleDataset*>& stations) {
    std::size_t longest = 1;
    for (const auto* station : stations) longest = std::max(longest, characters(station->station));
    return longest + 1;
}

std::string row_text(const TurtleDataset& station, std::size_t station_width) {
    std::string text = "  " + padded(station.frequency_exact_str, 9) + " " + padded(station.country_itu, 3) + "  " +
                       padded(station.station, station_width) + " " + station.location;
    if (!station.area.empty()) text += " (" + station.area + ")";
    return text;
}

bool on_air(const TurtleDataset& station, int minute) {
    const int on = station.time_on_minutes;
    const int off = station.time_off_minutes;
    // A schedule of 1800-2300 is stored as 1080 and 1379, so 1379 is its last minute on air.
    // 2200-0200 is stored as 1320 and 119: minute 1400 then passes the first test of the next
    // return and minute 60 the second.
    if (off > on) return on <= minute && minute <= off;
    return minute >= on || minute <= off;
}

std::optional<double> marker_tolerance(int precision) {
    static constexpr double kTolerances[] = {0.0, 0.1, 0.01, 0.0015, 0.0006};
    if (precision < 1 || precision > 4) return std::nullopt;
    return kTolerances[precision];
}

MarkerUpdate marker_update(const std::vector<const TurtleDataset*>& stations, double exact_khz) {
    MarkerUpdate update;
    update.markers.resize(stations.size());
    double least = 99999999.0;
    std::size_t least_row = 0;
    std::optional<std::size_t> target;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const auto tolerance = marker_tolerance(stations[i]->frequency_precision);
        if (!tolerance) continue;
        const double deviation = std::abs(exact_khz - stations[i]->frequency_exact);
        // The strict comparison keeps the first of several equally near rows, while target is
        // overwritten and ends at the last match.
        if (deviation < least) {
            least = deviation;
            least_row = i;
        }
        // At 1395.03 a station listed as 1395.0 matches (0.03 within 0.1), while one listed as
        // 1395.00 does not (0.03 over 0.01) and has its marker cleared.
        const bool match = deviation <= *tolerance;
        update.markers[i] = match;
        if (match) target = i;
    }
    // For an empty list this is 0, which names no row.
    update.scroll_target = target.value_or(least_row);
    return update;
}

std::string detail_text(const TurtleDataset& station) {
    std::string text;
    if (station.power_kw_day > 0 && station.power_kw_night > 0)
        text = "D=" + real_text(station.power_kw_day) + "kW N=" + real_text(station.power_kw_night) + "kW ";
    else if (station.power_kw_day > 0)
        text = real_text(station.power_kw_day) + "kW ";
    if (station.time_on && station.time_off) {
        // The power text already ends in a blank, so this one makes the gap two blanks wide.
        if (!text.empty()) text += ' ';
        text += *station.time_on + "-" + *station.time_off;
    }
    if (!station.frequency_range_str.empty()) {
        if (!text.empty()) text += ' ';
        text += station.frequency_range_str;
    }
    return text;
}

}  // namespace brellix::stations
