// P22 recordings: a 128-byte header, then 32-bit integer I/Q samples of one or two
// channels.
#include <cmath>
#include <string_view>

#include "recording/binary_file.h"
#include "recording/header_fields.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

constexpr std::string_view kP22Id = "P22REC01";
constexpr std::int64_t kP22HeaderBytes = 128;
// Offsets of the five 64-bit float fields; only the first is used, all must be numbers.
constexpr std::size_t kP22FloatOffsets[] = {58, 66, 74, 82, 90};

}  // namespace

void SdrWavHeader::_parse_p22(const std::string& file_path, const nlohmann::ordered_json*) {
    {
        BinaryFile f(file_path);
        const std::string id = f.read(kP22Id.size());
        f.seek(0);
        if (utf8_text(id) != kP22Id) throw RecordingDataError("not a P22 recording");

        data_start_pos = kP22HeaderBytes;
        const std::string header = f.read(kP22HeaderBytes);
        const std::uint32_t start_time = le_u32(header, 8);
        const std::uint8_t single_channel_flag = le_u8(header, 48);
        const std::uint8_t dual_channel_flag = le_u8(header, 50);
        const std::uint32_t sampling_rate_index = le_u32(header, 54);
        double center_frequencies[5];
        for (int i = 0; i < 5; ++i) {
            center_frequencies[i] = le_f64(header, kP22FloatOffsets[i]);
            if (!std::isfinite(center_frequencies[i])) throw RecordingDataError("header number is not finite");
        }
        // A file shorter than its header would give a negative frame count.
        if (header.size() < static_cast<std::size_t>(kP22HeaderBytes)) throw RecordingDataError("P22 header is truncated");

        datetimeutc = utc_from_unix_seconds(static_cast<std::int64_t>(start_time));
        // A rate beyond 64 bits has no meaning.
        if (sampling_rate_index > 45) throw RecordingDataError("sampling-rate index out of range");
        sampling_rate_hz = std::int64_t{250000} << sampling_rate_index;
        const double hertz = std::trunc(center_frequencies[0]);
        if (std::fabs(hertz) >= 9.2e18) throw RecordingDataError("frequency out of range");
        center_frequency_hz = static_cast<std::int64_t>(hertz);
        subtype = "PCM_32";
        if (dual_channel_flag == 1) {
            num_iq_channels = 2;
            format = "P22-dual";
        } else if (single_channel_flag == 1) {
            num_iq_channels = 1;
            format = "P22";
        }
    }
    const std::int64_t data_bytes = file_size_bytes - *data_start_pos;
    frames = data_bytes / (std::int64_t{4} * num_iq_channels * 2);
}

}  // namespace brellix
