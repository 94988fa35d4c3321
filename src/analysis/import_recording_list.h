#pragma once
// The recordings of an import: found from the import path, their headers read,
// the start times of split WiNRADIO DDC recordings chained, sorted by start.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix {

struct RecordingEntry {
    std::string path;  // as found: the import folder joined with the name, or as listed
    std::string name;  // the last component of path
    UtcTime date{};    // UTC start
    double duration_seconds = 0.0;
    std::int64_t sampling_rate_hz = 0;
    std::int64_t center_frequency_hz = 0;
    std::int64_t num_frames = 0;
    double scale_factor = 1.0;
    std::string file_format;
    int num_iq_channels = 1;

    // Set by the import start: the signed gap after the previous recording's end
    // (0 for the first recording of the list), and the first frame inside its block.
    double time_gap_seconds = 0.0;
    std::int64_t global_frame_index = 0;

    // Start plus duration, to the nearest microsecond.
    UtcTime end_date() const;
};

// The recordings named by the parameter set's `import_path` (a folder, one
// recording, or a list of recordings) in start-time order, or the message
// "Could not find files that match the search criteria", "None of the found files
// were compatible" or the one naming a missing part of a DDC recording. May change
// `import_path`: a single recording's path becomes its folder, a list is sorted.
Outcome<std::vector<RecordingEntry>> get_file_list(nlohmann::ordered_json& parameters);

// Split WiNRADIO DDC recordings (a first file B.ddc and parts B-^001.ddc, ...):
// every part starts where its predecessor ends. Only for a list of more than one
// recording whose first is a DDC recording; a missing predecessor is the failure
// "Could not find '<name>',\nwhich is needed to import '<part>'".
Status chain_ddc_parts(std::vector<RecordingEntry>& list);

// The folder part of a path (before its last separator), empty for a bare name.
std::string folder_of(const std::string& path);
// A folder and a name joined the way the recording paths are made.
std::string join_path(const std::string& folder, const std::string& name);

// Seconds as a whole number of microseconds (halves to even).
Microseconds seconds_to_microseconds(double seconds);

}  // namespace brellix
