/*
 * Builds the metadata of a recording in two stages: a parser chosen by the file extension fills
 * the fields it can, then checks common to all formats run on the result. The value size and the
 * duration are derived here, not by the parsers. An extension without a parser leaves the fields
 * empty and so fails the check for a frame count and rate. Standard exceptions from either stage
 * leave as one error type whose message names the recording.
 */
#include "recording/sdr_wav_header.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/number_text.h"
#include "platform/shown_text.h"

namespace brellix {

namespace {

// A recording whose encoding has no entry here, such as ULAW, is refused by the constructor.
constexpr std::array<std::pair<std::string_view, int>, 7> kSubtypeBytes{{
    {"PCM_S8", 1},
    {"PCM_16", 2},
    {"PCM_24", 3},
    {"PCM_32", 4},
    {"PCM_U8", 1},
    {"FLOAT", 4},
    {"DOUBLE", 8},
}};

bool ends_with(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Changes ASCII letters only; the bytes of other characters stay as they are, whatever the locale.
std::string lower_path(std::string_view path) {
    std::string lower(path);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

std::string naming_recording(std::string_view message, const std::string& file_path) {
    // The path shows escaped: a line break in a recording's name starts no line.
    const std::string shown = shown_text(file_path);
    // Makes repeated wrapping harmless: a message that already shows the escaped path comes back
    // unchanged.
    if (message.find(shown) != std::string_view::npos) return std::string(message);
    // A message holding the raw path gets its first occurrence replaced by the escaped form
    // instead of a second copy at the end.
    if (const std::size_t raw = message.find(file_path); raw != std::string_view::npos)
        return std::string(message.substr(0, raw)) + shown + std::string(message.substr(raw + file_path.size()));
    return std::string(message) + ": " + shown;
}

const nlohmann::ordered_json& default_import_header_settings() {
    static const nlohmann::ordered_json settings = {{"sdrsharp_filenametime_mode", false}};
    return settings;
}

std::optional<int> subtype_bytes(const std::string& subtype) {
    for (const auto& [name, bytes] : kSubtypeBytes)
        if (name == subtype) return bytes;
    return std::nullopt;
}

SdrWavHeader::SdrWavHeader(const std::string& file_path, const nlohmann::ordered_json* advanced_settings) {
    try {
        // With an error code the size query reports a missing file without a filesystem exception,
        // so the message below is used.
        std::error_code error;
        const auto size = std::filesystem::file_size(file_path, error);
        if (error) throw SdrWavHeaderError("cannot read the size of " + file_path);
        file_size_bytes = static_cast<std::int64_t>(size);

        const std::string lower = lower_path(file_path);
        if (ends_with(lower, ".wav"))
            _parse_wav(file_path, advanced_settings);
        else if (ends_with(lower, ".raw"))
            _parse_raw(file_path, advanced_settings);
        else if (ends_with(lower, ".rxw"))
            _parse_rxw(file_path, advanced_settings);
        else if (ends_with(lower, ".ddc"))
            _parse_ddc(file_path, advanced_settings);
        else if (ends_with(lower, ".p22"))
            _parse_p22(file_path, advanced_settings);

        // Tested before the frame count, so an unsupported encoding is reported as such.
        if (subtype) {
            bytes_per_datavalue = subtype_bytes(*subtype);
            if (!bytes_per_datavalue) throw SdrWavHeaderError("unsupported sample encoding " + *subtype);
        }
        if (!frames || !sampling_rate_hz) throw SdrWavHeaderError("not a recording of a known kind");
        if (*sampling_rate_hz <= 0) throw SdrWavHeaderError("sampling rate is not above 0");
        if (*sampling_rate_hz > kMostRecordingRateHz) throw SdrWavHeaderError("sampling rate is out of range");
        if (center_frequency_hz &&
            (*center_frequency_hz < -kMostRecordingFrequencyHz || *center_frequency_hz > kMostRecordingFrequencyHz))
            throw SdrWavHeaderError("centre frequency is out of range");
        if (*frames < 0) throw SdrWavHeaderError("negative frame count");
        // The rate is known to be above 0 here. Part seconds are dropped: 2,500,000 frames at
        // 1,000,000 Hz give 2 seconds.
        duration_seconds = floor_div(*frames, *sampling_rate_hz);
        if (*duration_seconds > kMostRecordingSeconds) throw SdrWavHeaderError("recording is longer than a century");
    } catch (const std::exception& failure) {
        // Whoever reports it, the message says which recording it is about.
        throw SdrWavHeaderError(naming_recording(failure.what(), file_path));
    }
}

}  // namespace brellix
