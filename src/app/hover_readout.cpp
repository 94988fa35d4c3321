/*
 * Builds the read-out texts from plain values and remembers one pointer location between moves.
 * Only the bookkeeping class holds state; the text functions work from their arguments alone.
 */
#include "app/hover_readout.h"

#include <cstdio>

#include "platform/number_text.h"

namespace brellix::app {

std::string frequency_khz_text(double frequency_khz) { return plain_number_text(frequency_khz); }

StatusLabels status_labels(double frequency_khz, UtcTime date, const DataContainer& data) {
    const CivilTime civil = civil_from_utc(date);
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d UTC", civil.hour, civil.minute, civil.second);
    StatusLabels labels{frequency_khz_text(frequency_khz) + " kHz", utc_date_text(date), time_text, std::nullopt};
    // The list ends with the entry marking the end of the last recording.
    if (data.file_list.size() > 1) {
        // No index means the date lies in no recording: the label is then set to an empty text,
        // not left unset.
        const std::optional<std::size_t> index = data.get_file_list_index_for_date(date);
        labels.file = index ? data.file_list.at(*index).name.value_or("") : std::string();
    }
    return labels;
}

std::string carrier_info_text(double channel_khz, double offset_hz, double resolution_hz) {
    // One more decimal per factor of ten: 1000 kHz with an offset of -250 Hz at 0.5 Hz resolution
    // reads "999.7500 kHz".
    const int decimals = resolution_hz >= 1.0 ? 3 : resolution_hz >= 0.1 ? 4 : 5;
    return fixed_text(channel_khz + offset_hz / 1000.0, decimals) + " kHz";
}

std::string channel_info_text(double channel_khz) { return frequency_khz_text(channel_khz) + " kHz"; }

bool CursorBookkeeping::arrive(PointerLocation location) {
    if (location == location_) return false;
    // Must be read before the new location overwrites it.
    const bool left_bandpass = location_ == PointerLocation::bandpass;
    location_ = location;
    return left_bandpass;
}

}  // namespace brellix::app
