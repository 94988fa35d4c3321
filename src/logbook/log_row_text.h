#pragma once
// The one-line texts of logs in the logbook panel and in the search results:
// fixed-width columns in a monospaced font. As one line of text, a row with a
// text that may read right to left has each column that holds a text of the log
// between the directional isolates FSI and PDI (U+2068, U+2069), so that it
// reads in its own direction within its column; a row of left-to-right texts
// needs none. A list paints the columns apart, each where the columns before it
// end in pixels (logbook/widgets/log_row_layout.h), since letters that the
// monospaced font lacks come from another font of other widths.

#include <cstddef>
#include <string>
#include <vector>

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

// A column of a list of log rows, in characters of the list's monospaced font:
// at least `characters` wide (and as wide as its widest text, in every row
// alike), `gap` blanks before the next column. A column that gives way narrows,
// down to its ellipsis, so that the column after it stays whole in a narrow list.
struct LogRowColumn {
    std::size_t characters = 0;
    std::size_t gap = 0;
    bool gives_way = false;
};

// The panel's columns, the station's `station_width` characters wide and giving
// way to the date, and a log's texts in them (unpadded, without isolates: a list
// lays each out in its own column and direction).
std::vector<LogRowColumn> logbook_panel_columns(std::size_t station_width);
std::vector<std::string> logbook_panel_row_columns(const LogEntry& log);

// Search result row: date, frequency, country, SINPO, then station " - " details.
std::string logbook_search_row_text(const LogEntry& log);
// The same in columns; the last holds station " - " details, each in isolates
// where a text may read right to left.
std::vector<LogRowColumn> logbook_search_columns();
std::vector<std::string> logbook_search_row_columns(const LogEntry& log);

}  // namespace brellix
