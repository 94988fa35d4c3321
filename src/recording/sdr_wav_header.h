#pragma once
// Identification and metadata of one I/Q recording, for every supported format.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix {

class BinaryFile;

// Construction failed: the file is missing, unreadable, malformed or truncated, or
// no parser recognised it far enough to give a frame count and a rate.
class SdrWavHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What no receiver gives, refused as a damaged header: a sampling rate above 10
// GHz, a centre frequency beyond 10 GHz, a recording of more than a century. The
// data files an import writes stay within what their reader takes.
inline constexpr std::int64_t kMostRecordingRateHz = 10'000'000'000;
inline constexpr std::int64_t kMostRecordingFrequencyHz = 10'000'000'000;
inline constexpr std::int64_t kMostRecordingSeconds = std::int64_t{100} * 366 * 24 * 3600;

// The message of a failure about a recording, ending in its path unless it names
// the path already.
std::string naming_recording(std::string_view message, const std::string& file_path);

// Bytes of one stored value for each supported sample encoding (libsndfile's names);
// empty for an encoding that is not supported.
std::optional<int> subtype_bytes(const std::string& subtype);

// The advanced settings an import uses unless told otherwise: times in file names
// (SDR#, "iq_" "dt", gqrx) are read as UTC. Whoever reads a recording's start to
// compare it with an imported one reads it with these too.
const nlohmann::ordered_json& default_import_header_settings();

class SdrWavHeader {
public:
    // `advanced_settings` is the import parameter set's "advanced_settings" mapping,
    // or null. Throws SdrWavHeaderError; a file that lacks the marks of its format
    // is built with `format` unset instead.
    explicit SdrWavHeader(const std::string& file_path,
                          const nlohmann::ordered_json* advanced_settings = nullptr);

    std::optional<std::string> format;
    std::string info;
    double scale_factor = 1.0;
    std::optional<std::int64_t> center_frequency_hz;
    std::optional<std::int64_t> sampling_rate_hz;
    std::optional<UtcTime> datetimeutc;
    std::optional<std::int64_t> frames;
    std::optional<std::int64_t> duration_seconds;
    int num_iq_channels = 1;
    std::optional<std::int64_t> data_start_pos;
    std::optional<std::string> subtype;
    std::optional<int> bytes_per_datavalue;
    std::int64_t file_size_bytes = 0;

private:
    // One parser per extension; each sets what its format provides.
    void _parse_wav(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_raw(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_rxw(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_ddc(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_p22(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);

    // The three kinds of raw recording.
    void _parse_raw_iq(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_raw_gqrx(const std::string& file_path, const nlohmann::ordered_json* advanced_settings);
    void _parse_raw_linrad(const std::string& file_path, BinaryFile& f,
                           const nlohmann::ordered_json* advanced_settings);
};

}  // namespace brellix
