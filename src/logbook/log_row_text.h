#pragma once
// The one-line texts of logs in the logbook panel and in the search results:
// fixed-width columns in a monospaced font.

#include <cstddef>
#include <string>

#include "logbook/log_entry.h"
#include "platform/utc_time.h"

namespace brellix {

// "%Y-%b-%d %H:%M" with English month abbreviations ("2024-Mar-05 21:30").
std::string log_date_text(UtcTime date);

// 11 characters for up to six integer and four decimal digits: the exact
// frequency split at its point ("  1395.012 "), or the whole kHz and five blanks.
std::string log_frequency_column(const LogEntry& log);
// The country code padded to 3 characters.
std::string log_country_column(const LogEntry& log);
// The SINPO code, or five blanks for none.
std::string log_sinpo_column(const LogEntry& log);
// Public and private details, then language (or its code), signal and SNR.
std::string log_details_column(const LogEntry& log);

// Logbook panel row: frequency, country, station (padded to `station_width`),
// date, SINPO and details, joined by two blanks.
std::string logbook_panel_row_text(const LogEntry& log, std::size_t station_width);
// Search result row: date, frequency, country, SINPO, then station " - " details.
std::string logbook_search_row_text(const LogEntry& log);

}  // namespace brellix
