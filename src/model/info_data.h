#pragma once
// The viewing state of one analysis data file (analysis shown, player position,
// bookmarks, synchronous-AM offsets, stored carrier views, phasing per frequency)
// and its sidecar file next to the data file.
//
// Loosely typed values (frequencies, phase, balance, bookmarks, carrier-view
// entries) are JSON values, so integers and reals keep their kind: 1000 and
// 1000.0 are different frequency keys and are written back as they were given.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/phasing_limits.h"
#include "platform/utc_time.h"

namespace brellix {

// Key of a frequency in kHz in the sidecar's mappings: an integer gives its digits
// ("1000"), a real its default text ("1000.0", "999.5"). Throws
// std::invalid_argument for a value that is not a number.
std::string frequency_key(const nlohmann::ordered_json& frequency_khz);

// A sidecar that cannot be used: unreadable, not JSON, or not of the expected form.
class SidecarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Carrier-view entries keep their dates as date texts ("%Y-%m-%d %H:%M:%S.%f", UTC)
// under date_list, time_begin and time_end; every other member passes through.
struct CarrierViewDates {
    std::vector<UtcTime> date_list;
    UtcTime time_begin{};
    UtcTime time_end{};
};
// Throws SidecarError when a member is missing or not a date text.
CarrierViewDates carrier_view_dates(const nlohmann::ordered_json& entry);

struct AnalysisDependentData {
    nlohmann::ordered_json player_frequency;  // kHz as given, null when unset
    std::optional<UtcTime> player_date;
    nlohmann::ordered_json bookmark_list = nlohmann::ordered_json::array();     // kHz, in the order added
    nlohmann::ordered_json fsam_offset_list = nlohmann::ordered_json::object();  // frequency key -> Hz
    nlohmann::ordered_json carrier_view_datastorage = nlohmann::ordered_json::object();  // key -> entry
};

// A synchronous-AM carrier offset in Hz lies within its channel: half the
// widest spacing of the medium- and short-wave rasters (10 kHz) at most.
inline constexpr double kCarrierOffsetLimitHz = 5000.0;

// The largest sidecar that is read: above what any real one holds (its bulk is
// stored carrier views, each a picture of at most 128 MiB of Base64 text), so a
// larger file is refused (SidecarError) without being read into memory.
inline constexpr std::uintmax_t kMaxSidecarBytes = std::uintmax_t{1} << 30;

class InfoData {
public:
    std::optional<std::string> info_file_path;
    std::optional<std::string> active_analysis;
    std::vector<std::string> analysis_list;  // in the order first used
    std::map<std::string, AnalysisDependentData, std::less<>> analysis_dependent_data;
    // Frequency key -> {"phase": number, "balance": number or "A" or "B"}.
    nlohmann::ordered_json phasing_data = nlohmann::ordered_json::object();
    nlohmann::ordered_json default_phase = 0;
    nlohmann::ordered_json default_balance = 0;

    // Registers an analysis name (in analysis_list and with a new record).
    AnalysisDependentData& _ensure_analysis_exists(std::string_view analysis);

    const std::optional<std::string>& get_active_analysis() const { return active_analysis; }
    void set_active_analysis(std::string_view analysis);

    // (frequency in kHz or null, date or none).
    std::pair<nlohmann::ordered_json, std::optional<UtcTime>> get_player_data(std::string_view analysis);
    void set_player_data(const nlohmann::ordered_json& frequency_khz, std::optional<UtcTime> date,
                         std::string_view analysis);

    // The live containers: callers change them in place and the next save writes them.
    nlohmann::ordered_json& get_bookmark_list(std::string_view analysis);
    nlohmann::ordered_json& get_fsam_offset_list(std::string_view analysis);
    nlohmann::ordered_json& get_carrierview_datastorage(std::string_view analysis);

    // From the preference text: "A", "B", "AB", anything else (in practice "ANB").
    void set_phasing_default(std::string_view phasing_default);
    // (phase, balance) stored for the frequency, else the defaults.
    std::pair<nlohmann::ordered_json, nlohmann::ordered_json> get_phasing_data(
        const nlohmann::ordered_json& frequency_khz) const;
    // Stores nothing when phase and balance equal the defaults.
    void set_phasing_data(const nlohmann::ordered_json& frequency_khz, const nlohmann::ordered_json& phase,
                          const nlohmann::ordered_json& balance);

    // Reads the sidecar at the path (remembered for save); a path that leads to
    // nothing leaves everything else as it is (anything else that is no regular
    // file fails to load). Throws SidecarError for a sidecar that cannot be
    // used; what was taken before the fault stays in place.
    void load(const std::string& info_file_path);
    // Writes the whole state to the sidecar, replacing it atomically. After a
    // failed load the unreadable file is first kept under a new name (see
    // unreadable_copy_path), never overwritten. Throws SidecarError on failure.
    void save();

    // After a failed load: drops what that load took, keeping the path and that
    // the file on disk could not be read, so the data file opens with a fresh
    // viewing state and no save writes over the unreadable file.
    void start_afresh();
    // After a failed load: moves the unreadable sidecar to a free name beside it
    // ("<name>.unreadable", "<name>.unreadable.1", ... up to .999; where such a
    // name is too long for the folder, the name is cut short before its
    // extension) now, before anything is written, never over anything; answers
    // where it is (none when nothing stood at the path). Throws SidecarError when
    // it cannot be moved; save then tries again and writes nothing while it
    // fails. Once done, it does nothing more.
    std::optional<std::string> set_unreadable_file_aside();

    bool load_failed() const { return load_failed_; }
    // What the last load dropped as unusable (analysis names that no analysis
    // has, bookmarks, phasing entries, offsets or carrier views that cannot be
    // used), one line each; the same lines go to the debug output.
    const std::vector<std::string>& load_notes() const { return load_notes_; }
    // Where save put the sidecar that load could not read, once it has done so.
    const std::optional<std::string>& unreadable_copy_path() const { return unreadable_copy_path_; }

private:
    void load_from(const std::string& path);

    bool load_failed_ = false;
    std::optional<std::string> unreadable_copy_path_;
    std::vector<std::string> load_notes_;
};

}  // namespace brellix
