// Raw I/Q recordings: files named by the "iq_" scheme or by gqrx, which carry their
// metadata in the name, and Linrad files with their 41-byte header.
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "recording/binary_file.h"
#include "recording/header_fields.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

constexpr std::uint32_t kLinradMarker = 0xFFFFFFFF;
constexpr std::int64_t kLinradHeaderBytes = 41;
// Bytes of the Linrad header that hold fields; the last header byte is never read.
constexpr std::size_t kLinradFieldBytes = 40;

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kRawSampleTypes{{
    {"pcms8", "PCM_S8"},
    {"pcm16", "PCM_16"},
    {"pcm24", "PCM_24"},
    {"pcms32", "PCM_32"},
    {"pcmu8", "PCM_U8"},
    {"float", "FLOAT"},
    {"double", "DOUBLE"},
}};

std::string raw_name(const std::string& path) {
    std::string name = lower_ascii(file_name_of(path));
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".raw") == 0) name.resize(name.size() - 4);
    return name;
}

std::int64_t integer_of(std::string_view text) {
    const auto value = parse_decimal_integer(text);
    if (!value) throw RecordingDataError("name part is not an integer");
    return *value;
}

}  // namespace

void SdrWavHeader::_parse_raw(const std::string& file_path, const nlohmann::ordered_json* advanced_settings) {
    const std::string name = lower_ascii(file_name_of(file_path));
    if (name.rfind("iq_", 0) == 0) {
        _parse_raw_iq(file_path, advanced_settings);
        return;
    }
    if (name.rfind("gqrx_", 0) == 0) {
        _parse_raw_gqrx(file_path, advanced_settings);
        return;
    }
    BinaryFile f(file_path);
    const std::string marker = f.read(4);
    f.seek(0);
    if (le_u32(marker, 0) == kLinradMarker) _parse_raw_linrad(file_path, f, advanced_settings);
}

void SdrWavHeader::_parse_raw_iq(const std::string& file_path, const nlohmann::ordered_json* advanced_settings) {
    data_start_pos = 0;
    num_iq_channels = 1;
    const bool local = file_name_time_is_local(advanced_settings);

    const std::string name = raw_name(file_path);
    const auto parts = split_text(name, '_');
    if (parts.size() > 1) {
        for (const auto& [tag, encoding] : kRawSampleTypes)
            if (parts[1] == tag) subtype = std::string(encoding);
    }
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const std::string_view rest = part.size() > 2 ? part.substr(2) : std::string_view();
        if (part.rfind("ch", 0) == 0) {
            if (part.size() < 3 || part[2] < '0' || part[2] > '9') throw RecordingDataError("channel tag without a digit");
            num_iq_channels = part[2] - '0';
        } else if (part.rfind("cf", 0) == 0) {
            center_frequency_hz = integer_of(rest);
        } else if (part.rfind("sr", 0) == 0) {
            sampling_rate_hz = integer_of(rest);
        } else if (part.rfind("dt", 0) == 0) {
            const auto start = match_date_time(rest, "%Y%m%d-%H%M%S");
            if (!start) throw RecordingDataError("date tag has the wrong form");
            datetimeutc = utc_from_name_time(checked_local_time(*start), local);
        }
    }
    if (!subtype) throw RecordingDataError("no known sample type in the name");
    bytes_per_datavalue = subtype_bytes(*subtype);
    if (num_iq_channels == 0) throw RecordingDataError("recording of no channel");
    frames = file_size_bytes / (std::int64_t{*bytes_per_datavalue} * num_iq_channels * 2);
    if (!datetimeutc) {
        if (!sampling_rate_hz) throw RecordingDataError("no sampling rate in the name");
        datetimeutc = start_from_modification_time(file_path, *frames, *sampling_rate_hz);
    }
    format = "raw_iq";
}

void SdrWavHeader::_parse_raw_gqrx(const std::string& file_path, const nlohmann::ordered_json* advanced_settings) {
    data_start_pos = 0;
    const bool local = file_name_time_is_local(advanced_settings);
    const std::string name = raw_name(file_path);
    const auto parts = split_text(name, '_');
    if (parts.size() < 5) throw RecordingDataError("gqrx name lacks a part");
    const auto start = match_date_time(std::string(parts[1]) + "-" + std::string(parts[2]), "%Y%m%d-%H%M%S");
    if (!start) throw RecordingDataError("gqrx name time has the wrong form");
    datetimeutc = utc_from_name_time(checked_local_time(*start), local);
    center_frequency_hz = integer_of(parts[3]);
    sampling_rate_hz = integer_of(parts[4]);
    subtype = "FLOAT";
    num_iq_channels = 1;
    bytes_per_datavalue = 4;
    frames = file_size_bytes / 8;
    format = "raw_iq";
}

void SdrWavHeader::_parse_raw_linrad(const std::string&, BinaryFile& f, const nlohmann::ordered_json*) {
    const std::string header = f.read(kLinradHeaderBytes);
    if (header.size() < kLinradFieldBytes) throw RecordingDataError("Linrad header is truncated");
    data_start_pos = kLinradHeaderBytes;
    datetimeutc = utc_from_unix_seconds(le_f64(header, 4));
    // Truncated toward zero, not rounded: stored analysis files carry these values.
    const double hertz = std::trunc(le_f64(header, 12) * 1000000.0);
    if (!std::isfinite(hertz) || std::fabs(hertz) >= 9.2e18) throw RecordingDataError("frequency out of range");
    center_frequency_hz = static_cast<std::int64_t>(hertz);
    const bool two_channels = le_u32(header, 28) == 2;
    sampling_rate_hz = le_u32(header, 36);
    const std::int64_t data_bytes = file_size_bytes - kLinradHeaderBytes;
    num_iq_channels = two_channels ? 2 : 1;
    frames = data_bytes / (two_channels ? 8 : 4);
    format = two_channels ? "Linrad-dual" : "Linrad";
    subtype = "PCM_16";
}

}  // namespace brellix
