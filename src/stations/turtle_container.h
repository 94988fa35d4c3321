#pragma once
// The MWLIST station list, "turtle.txt" in the per-user folder: a Latin-1 text of
// fixed columns, one station a row, read into records indexed by whole kHz. Byte
// positions count on each line after the whitespace at both of its ends is
// removed; one bad line rejects the whole file. A file that cannot be used gives
// no store; the panel decides what to show then.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/outcome.h"

namespace brellix::stations {

// One row. Texts are the file's Latin-1 characters, held as UTF-8.
struct TurtleDataset {
    std::string callsign;                  // no column feeds it
    int frequency_norm = 0;                // the channel in whole kHz
    double frequency_exact = 0.0;          // 0 when the exact column is empty
    std::string frequency_exact_str;       // as written, or the channel's digits
    std::string frequency_range_str;       // "[530-540]" from the remarks, or empty
    int frequency_precision = 0;           // digits after the point of the exact text
    double power_kw_day = 0.0;
    double power_kw_night = 0.0;
    std::optional<std::string> time_on;    // the schedule's parts around "-", when it has one
    int time_on_minutes = 0;               // minute of the day the schedule starts
    std::optional<std::string> time_off;
    int time_off_minutes = 0;              // last minute of the schedule (may be -1)
    std::string station;
    std::string location;
    std::string area;
    std::string country_itu;
    std::string info;                      // remarks without the range and the asterisks
    std::string fmlist_id;
    bool star = false;                     // the remarks ended with "*"
};

// The 55 bytes every station list begins with.
extern const std::string_view kTurtleHeader;

class TurtleContainer {
public:
    TurtleContainer() = default;
    TurtleContainer(const TurtleContainer&) = delete;
    TurtleContainer& operator=(const TurtleContainer&) = delete;

    // Reads and parses the file; on failure the store stays empty and the answer
    // says why ("line 3: channel is no integer"; the panel shows it).
    Status load(const std::filesystem::path& path);
    // Parses the bytes of a whole file, header first.
    Status parse(std::string_view bytes);

    const std::vector<TurtleDataset>& turtle_list() const { return turtle_list_; }
    // The rows of one channel ordered by their exact-frequency text (compared as
    // bytes, stable), or an empty sequence. Both belong to the store.
    const std::vector<const TurtleDataset*>& get_entries(int frequency_norm) const;

private:
    std::vector<TurtleDataset> turtle_list_;
    std::unordered_map<int, std::vector<const TurtleDataset*>> by_freq_norm_;
};

// A freshly loaded store, or null when the file cannot be used. Every call reads
// the file again; keeping the store is the caller's business.
std::shared_ptr<const TurtleContainer> turtle_container(const std::filesystem::path& path);
// The same, with the reason when the file cannot be used.
Outcome<std::shared_ptr<const TurtleContainer>> read_turtle_container(const std::filesystem::path& path);

// Whitespace of the station list: 0x09-0x0D, 0x1C-0x20, 0x85 and 0xA0.
bool is_turtle_whitespace(char byte);

}  // namespace brellix::stations
