#pragma once
// Texts of the hover read-out: the four status-line labels for the frequency and
// date under the pointer, the carrier info box's frequency, and the bookkeeping
// that puts the system cursor back to the arrow when the pointer leaves the
// band-pass editor.

#include <optional>
#include <string>
#include <vector>

#include "model/data_container.h"
#include "platform/utc_time.h"

namespace brellix::app {

// A frequency in kHz as the read-outs show it: whole numbers without decimals
// ("1000"), others in their shortest form ("999.5").
std::string frequency_khz_text(double frequency_khz);

struct StatusLabels {
    std::string frequency;  // "1000 kHz"
    std::string date;       // "2024-03-05"
    std::string time;       // "21:07:09 UTC"
    // The recording's name; empty before the first or from the end of the last
    // recording on; nothing when the label keeps its text (one entry or none in
    // the file list).
    std::optional<std::string> file;
};

StatusLabels status_labels(double frequency_khz, UtcTime date, const DataContainer& data);

// The carrier info box over a carrier view: the frequency under the pointer,
// channel plus offset, with 3 decimals of a kHz at a resolution of 1 Hz or more,
// 4 from 0.1 Hz, else 5.
std::string carrier_info_text(double channel_khz, double offset_hz, double resolution_hz);
// The box over itself or off the view: the channel alone.
std::string channel_info_text(double channel_khz);

// Where the last pointer move ended, for the cursor shape.
enum class PointerLocation { unknown, default_area, bandpass };

class CursorBookkeeping {
public:
    // Records where this move ended; true when the arrow cursor is to be set
    // again (the pointer has just left the band-pass editor).
    bool arrive(PointerLocation location);
    PointerLocation location() const { return location_; }

private:
    PointerLocation location_ = PointerLocation::unknown;
};

}  // namespace brellix::app
