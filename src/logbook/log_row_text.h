#pragma once
// The one-line texts of logs in the logbook panel and in the search results:
// fixed-width columns in a monospaced font. In a row with a text that may read
// right to left, each column that holds a text of the log stands between the
// directional isolates FSI and PDI (U+2068, U+2069), of no width, so that it
// reads in its own direction within its column and moves no other column. A
// row of left-to-right texts needs none (and lays out faster without).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "logbook/log_entry.h"
#include "platform/utc_time.h"

namespace brellix {

// "%Y-%b-%d %H:%M" with English month abbreviations ("2024-Mar-05 21:30").
std::string log_date_text(UtcTime date);

// 11 characters for up to six integer and four decimal digits: the exact
// frequency split at its point ("  1395.012 "), or the whole kHz and five blanks.
std::string log_frequency_column(const LogEntry& log);
// The SINPO code, or five blanks for none.
std::string log_sinpo_column(const LogEntry& log);
// Public and private details, then language (or its code), signal and SNR.
std::string log_details_column(const LogEntry& log);

// Logbook panel row: frequency, country, station (padded to `station_width`),
// date, SINPO and details, joined by two blanks.
std::string logbook_panel_row_text(const LogEntry& log, std::size_t station_width);

// A logbook panel row in the parts that fitting it to a list keeps apart.
struct LogbookPanelRowParts {
    std::string head;            // frequency and country, with the blanks after them
    std::string station;         // the name, not padded nor isolated
    std::size_t station_width = 0;
    bool isolated = false;       // columns in isolates: a text may read right to left
    std::string date;            // two blanks and the date
    std::string rest;            // SINPO and details, each after two blanks

    std::string text() const;    // the whole row, as logbook_panel_row_text gives it
};
LogbookPanelRowParts logbook_panel_row_parts(const LogEntry& log, std::size_t station_width);

// The station column gives way down to its ellipsis alone.
inline constexpr std::size_t kNarrowestStationColumn = 1;

// The station column `width` characters wide: the name padded, or cut to end in
// "…"; with `isolate`, the name in isolates and the padding after them.
std::string panel_station_column(std::string_view station, std::size_t width, bool isolate);

// The row for a list `room` wide, in the units of `width_of` (a UTF-8 text's
// width): the whole row when it fits, or when its date does with room for the
// ellipsis with which the list then cuts the rest at the right; otherwise its
// station column narrows, the padding first, then the name cut to end in "…",
// until that holds, down to kNarrowestStationColumn characters. Widths add up
// (a text is as wide as its parts, as in a font without kerning), so a row is
// measured in its parts, each a few times at most, never the whole row per step.
std::string fitted_panel_row_text(const LogbookPanelRowParts& row, double room,
                                  const std::function<double(std::string_view)>& width_of);

// The same for many rows in one font: what every row needs of the font is
// measured once.
class PanelRowFitting {
public:
    explicit PanelRowFitting(std::function<double(std::string_view)> width_of);
    std::string fitted(const LogbookPanelRowParts& row, double room) const;

private:
    std::function<double(std::string_view)> width_of_;
    double blank_;
    double ellipsis_;
};

// Search result row: date, frequency, country, SINPO, then station " - " details.
std::string logbook_search_row_text(const LogEntry& log);

}  // namespace brellix
