// WiNRADIO DDC recordings: WAV files whose centre frequency and local start time
// are in the file name, possibly split into numbered parts.
#include <cmath>
#include <string_view>

#include "platform/number_text.h"

#include "recording/binary_file.h"
#include "recording/header_fields.h"
#include "recording/sdr_wav_header.h"
#include "recording/sound_file_info.h"

namespace brellix {

namespace {

// Size field of a recording whose writer gave no size.
constexpr std::uint32_t kUnknownRiffSize = 0xFFFFFFFF;

// Empty text is refused, so a name that ends in a bare "-^" is reported as an error.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "-^" and the part number, at least three digits, as the writer puts it at the end.
std::string part_marker(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Rebuilds the marker in one fixed form: "0007" loses its zeros and is padded to "-^007",
    // while "1234" stays "-^1234".
    std::string marker = "-^";
    for (std::size_t width = digits.size(); width < 3; ++width) marker += '0';
    marker += digits;
    return marker;
}

// For a name ending in "-^002", the text after the last dash is "^002" and dropping one character
// leaves the number. The marker is removed only if the name ends in its padded form: "-^2" is a
// valid number, but the name stays whole.
std::string without_part_marker(std::string name) {
    if (name.find("-^") == std::string::npos) return name;
    const std::string_view after_dash = std::string_view(name).substr(name.rfind('-') + 1);
    const std::string_view number = after_dash.empty() ? after_dash : after_dash.substr(1);
    if (!all_digits(number)) throw RecordingDataError("part marker is not a number");
    const std::string marker = part_marker(number);
    if (name.size() >= marker.size() && name.compare(name.size() - marker.size(), marker.size(), marker) == 0)
        name.resize(name.size() - marker.size());
    return name;
}

}  // namespace

// Fills the header from the name, the sound file and the chunk list, and sets format last. A name
// without "mhz_" returns quietly; after that, a malformed name or header throws. Later quiet
// returns leave the fields set so far in place, so only the format tells that the file was
// recognised.
void SdrWavHeader::_parse_ddc(const std::string& file_path, const nlohmann::ordered_json*) {
    std::string name = lower_ascii(file_name_of(file_path));
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ddc") == 0) name.resize(name.size() - 4);
    name = without_part_marker(std::move(name));
    if (name.find("mhz_") == std::string::npos) return;

    const std::size_t split = name.find("mhz_");
    if (name.find("mhz_", split + 1) != std::string::npos) throw RecordingDataError("name holds mhz_ twice");
    const std::string_view before = std::string_view(name).substr(0, split);
    const std::string_view after = std::string_view(name).substr(split + 4);

    // The frequency is what stands between the last dash and "mhz_": "wr-7.5mhz_" gives 7.5 and so
    // 7500000 Hz. The dash is a separator, not a sign.
    const std::size_t dash = before.rfind('-');
    const std::string_view megahertz_text = dash == std::string_view::npos ? before : before.substr(dash + 1);
    const auto megahertz = parse_real(megahertz_text);
    if (!megahertz) throw RecordingDataError("frequency in the name is not a number");
    // Truncated, not rounded: 1.001 MHz has always given 1000999 Hz.
    const double hertz = std::trunc(*megahertz * 1000000.0);
    // 9.2e18 lies just below the largest 64-bit integer, so the cast below is defined; infinities
    // and NaN are caught by the first test.
    if (!std::isfinite(hertz) || std::fabs(hertz) >= 9.2e18) throw RecordingDataError("frequency out of range");
    center_frequency_hz = static_cast<std::int64_t>(hertz);

    // The whole rest of the name must match: "24-01-15_22'00'00" is 22:00:00 on 15 January 2024,
    // in local time until the conversion below.
    const auto start = match_date_time(after, "%y-%m-%d_%H'%M'%S");
    if (!start) throw RecordingDataError("time in the name has the wrong form");
    datetimeutc = utc_from_local(checked_local_time(*start));

    const SoundFileInfo sound = read_sound_file_info(file_path);
    frames = sound.frames;
    sampling_rate_hz = sound.sampling_rate_hz;
    // Two channels make one I/Q pair. A single channel gives 0 here, which the frame size check
    // further down depends on.
    num_iq_channels = sound.channels / 2;
    subtype = sound.subtype;

    std::uint32_t riff_size = 0;
    {
        BinaryFile file(file_path);
        const std::string head = file.read(12);
        if (head.size() < 12) throw RecordingDataError("file shorter than a RIFF header");
        const std::string_view id = utf8_text(std::string_view(head).substr(0, 4));
        riff_size = le_u32(head, 4);
        utf8_text(std::string_view(head).substr(8, 4));
        if (id != "RIFF" && id != "RF64") return;
        // Each pass consumes at least the 8 header bytes. A chunk size that leads beyond the file
        // is no error in skip, but the next read then comes back short and throws, so the walk
        // ends.
        for (;;) {
            const std::string chunk = file.read(8);
            if (chunk.size() < 8) throw RecordingDataError("file ends where a chunk header is due");
            const std::string_view chunk_id = utf8_text(std::string_view(chunk).substr(0, 4));
            if (chunk_id == "data") {
                // The id and size have just been read, so the position is that of the first sample
                // byte.
                data_start_pos = static_cast<std::int64_t>(file.tell());
                break;
            }
            file.skip(le_u32(chunk, 4));
        }
    }

    if (riff_size == kUnknownRiffSize) {
        const auto value_bytes = subtype_bytes(*subtype);
        if (!value_bytes) throw RecordingDataError("unsupported sample encoding");
        // Bytes per value, times 2 values per pair, times the pairs: with 2-byte values and one
        // pair it is 4, so 4000 data bytes are 1000 frames. The zero check must stay ahead of the
        // remainder and the division.
        const std::int64_t frame_bytes = std::int64_t{*value_bytes} * num_iq_channels * 2;
        if (frame_bytes == 0) throw RecordingDataError("recording of one channel");
        const std::int64_t data_bytes = file_size_bytes - *data_start_pos;
        if (data_bytes % frame_bytes != 0) return;
        frames = data_bytes / frame_bytes;
    }
    // One channel, or an odd count, is no I/Q recording.
    if (sound.channels < 2 || sound.channels % 2 != 0) return;
    format = "WiNRADIO-DDC";
}

}  // namespace brellix
