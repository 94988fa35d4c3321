#pragma once
// Writers of test recordings in every format the program reads: WAV and RF64 with
// any chunk list and sample encoding, raw I/Q, Linrad, P22 and WiNRADIO RXW. Large
// sizes are made as sparse files, so a "4 GiB" recording costs no disk space.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utc_time.h"

namespace brellix::test {

// Stored value of one sample: `channel` counts the values of a frame (I1 = 0,
// Q1 = 1, I2 = 2, ...). Integer encodings take the integer itself (-32768..32767 for
// "PCM_16", 0..255 for "PCM_U8"; out-of-range values are clamped), "FLOAT" and
// "DOUBLE" the value. Use full_scale() to write normalised values.
using SampleGenerator = std::function<double(std::int64_t frame, int channel)>;

// 128, 128, 32768, 8388608 or 2147483648 for the integer encodings "PCM_S8",
// "PCM_U8", "PCM_16", "PCM_24", "PCM_32"; 1.0 for "FLOAT" and "DOUBLE".
double full_scale(std::string_view subtype);
// Bytes of one value of the encoding.
int value_bytes(std::string_view subtype);

// `frames` frames of `values_per_frame` values, little-endian, in the encoding
// (libsndfile's names: PCM_S8, PCM_U8, PCM_16, PCM_24, PCM_32, FLOAT, DOUBLE). A null
// generator gives zeros (128 for PCM_U8).
std::string encode_samples(std::string_view subtype, int values_per_frame, std::int64_t frames,
                           const SampleGenerator& sample);

// Little-endian fields and UTF-16LE text.
std::string le16(std::uint16_t value);
std::string le32(std::uint32_t value);
std::string le64(std::uint64_t value);
std::string le_double(double value);
std::string utf16le(std::string_view ascii);

// ---- WAV and RF64 -------------------------------------------------------------

struct WavChunk {
    std::string id;                              // four characters
    std::string body;
    std::optional<std::uint32_t> declared_size;  // size field, when it should not be body.size()
};
WavChunk wav_chunk(std::string id, std::string body);

// Placed right after a chunk of odd size (written without pad byte), this chunk of
// 101 bytes lets libsndfile, which reads the next header one byte later, and a reader
// that adds no pad byte both arrive at the chunk that follows it, 109 bytes on.
WavChunk pad_byte_bridge();

enum class WavContainer { riff, rf64 };

struct WavSpec {
    WavContainer container = WavContainer::riff;
    std::int64_t sampling_rate_hz = 48000;
    int channels = 2;
    // PCM_U8, PCM_16, PCM_24, PCM_32, FLOAT, DOUBLE; also ULAW and ALAW (one byte a
    // value, samples written as zeros).
    std::string subtype = "PCM_16";
    std::int64_t frames = 0;
    SampleGenerator sample;                // null: zeros
    // Declared size of "fmt " (16, or larger: zero bytes follow the 16 standard ones;
    // an odd size gets no pad byte).
    std::uint32_t fmt_size = 16;
    std::vector<WavChunk> chunks;          // between "fmt " and "data": vendor chunks go here
    std::vector<WavChunk> chunks_after_data;
    std::vector<WavChunk> chunks_before_fmt;
    std::optional<std::uint32_t> riff_size;  // RIFF size field (RIFF files only), e.g. 0xFFFFFFF8
    std::optional<std::uint32_t> data_size;  // size field of the "data" chunk
    // Frames left as a hole of the right size instead of written samples (sparse file).
    bool sparse_samples = false;
    // Bytes appended after the samples (after chunks_after_data), e.g. a part frame.
    std::string trailing_bytes;
};

struct WrittenWav {
    std::int64_t data_start_pos = 0;  // offset of the first sample byte
    std::int64_t file_size = 0;
};
WrittenWav write_wav(const std::filesystem::path& path, const WavSpec& spec);

// ---- Vendor chunks --------------------------------------------------------------

// Perseus / Jaguar "rcvr": centre frequency, rate index, start second (12 bytes).
WavChunk rcvr_chunk(std::uint32_t center_hz, std::uint32_t rate_index, std::uint32_t start_seconds);

// Windows SYSTEMTIME fields at the start of WinRad and SpectraVue chunks.
struct SystemTimeFields {
    std::uint16_t year = 2024, month = 1, dayofweek = 0, day = 1, hour = 0, minute = 0, second = 0,
                  msecond = 0;
};
SystemTimeFields system_time_of(UtcTime time, std::uint16_t msecond = 0);
WavChunk winrad_auxi(const SystemTimeFields& start, std::uint32_t center_hz);      // 164 bytes
WavChunk spectravue_auxi(const SystemTimeFields& start, std::uint32_t center_hz);  // 72 bytes

// SDR Console "auxi": an XML text in UTF-16LE carrying the attributes in the order given.
WavChunk sdr_console_auxi(const std::vector<std::pair<std::string, std::string>>& attributes);
// The usual attributes: RadioCenterFreq, SampleRate, UTC ("15-03-2024 06:15:00"), BitsPerSample.
WavChunk sdr_console_auxi(std::int64_t center_hz, std::int64_t sampling_rate_hz, UtcTime start,
                          int bits_per_sample = 16);

enum class WavVendor { perseus, sdr_console, winrad, spectravue };
// A chunk of the vendor announcing centre frequency and start time (whole seconds;
// for Perseus the rate must be 125000 x 2^k, or 1600000 for a Jaguar recording).
WavChunk vendor_chunk(WavVendor vendor, std::int64_t center_hz, UtcTime start, std::int64_t sampling_rate_hz);

// ---- Raw, Linrad, P22 -------------------------------------------------------------

// A file made of `head`, then samples (a null generator gives zeros), then `tail`.
void write_samples_file(const std::filesystem::path& path, const std::string& head, std::string_view subtype,
                        int values_per_frame, std::int64_t frames, const SampleGenerator& sample = {},
                        const std::string& tail = {});
// `head`, then a hole up to `total_size` bytes.
void write_sparse_file(const std::filesystem::path& path, const std::string& head, std::int64_t total_size);

struct LinradHeader {
    double timestamp = 0.0;  // seconds since 1970
    double center_mhz = 0.0;
    std::uint32_t passband_direction = 1, rx_input_mode = 0, rx_rf_channels = 1, rx_ad_channels = 2;
    std::uint32_t sampling_rate_hz = 48000;
};
std::string linrad_header(const LinradHeader& header);  // 41 bytes

struct P22Header {
    std::string header_id = "P22REC01";
    std::uint32_t start_time = 0;
    std::uint8_t single_channel_flag = 1, dual_channel_flag = 0;
    std::uint32_t sampling_rate_index = 0;
    double center_frequency_hz[4] = {0.0, 0.0, 0.0, 0.0};
    double value_5 = 0.0;
};
std::string p22_header(const P22Header& header);  // 128 bytes

// ---- WiNRADIO RXW -------------------------------------------------------------------

struct RxwBlockSpec {
    std::uint32_t frames = 0;
    std::optional<std::uint32_t> data_bytes;  // default frames x 8
    std::uint16_t rate_code = 305;            // 1000000 Hz
    std::uint64_t filetime = 116444736000000000;
    std::uint32_t center_hz = 0;
};

struct RxwSpec {
    std::vector<RxwBlockSpec> blocks;
    std::uint64_t block_suffix_size = 104;  // 108 for G39
    std::string rdx_id = std::string("RDX\0", 4);
    std::uint32_t winradio_id = 0x8D8518EA;
    std::optional<std::uint32_t> end_block;  // default blocks - 1
    // Table entries (frames, bytes); default: those of the blocks.
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> table;
    // Stored I (channel 0) and Q (channel 1) of a frame, frames counted over the whole
    // recording; null: I = 2 x frame, Q = -(2 x frame + 1).
    std::function<std::int32_t(std::int64_t frame, int channel)> sample;
};
struct WrittenRxw {
    std::vector<std::int64_t> data_offsets;  // first data byte of each block
    std::uint64_t offset_filesuffix = 0;
    std::int64_t file_size = 0;
};
WrittenRxw write_rxw(const std::filesystem::path& path, const RxwSpec& spec);
// The default stored values of write_rxw.
std::int32_t default_rxw_sample(std::int64_t frame, int channel);

// ---- File times -----------------------------------------------------------------------

void set_modification_time(const std::filesystem::path& path, UtcTime time);

}  // namespace brellix::test
