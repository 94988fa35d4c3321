#include "support/recording_writers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brellix::test {

namespace {

struct Encoding {
    std::string_view name;
    int bytes;
    std::uint16_t wav_format_tag;
    double full_scale;
};

constexpr Encoding kEncodings[] = {
    {"PCM_S8", 1, 1, 128.0},          {"PCM_U8", 1, 1, 128.0},
    {"PCM_16", 2, 1, 32768.0},        {"PCM_24", 3, 1, 8388608.0},
    {"PCM_32", 4, 1, 2147483648.0},   {"FLOAT", 4, 3, 1.0},
    {"DOUBLE", 8, 3, 1.0},            {"ULAW", 1, 7, 1.0},
    {"ALAW", 1, 6, 1.0},
};

const Encoding& encoding_of(std::string_view subtype) {
    for (const Encoding& e : kEncodings)
        if (e.name == subtype) return e;
    throw std::invalid_argument("unknown encoding " + std::string(subtype));
}

std::int64_t clamp_integer(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(value, low, high)));
}

void append_value(std::string& out, const Encoding& e, double value) {
    const std::string_view name = e.name;
    if (name == "FLOAT") {
        out += le32(std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    } else if (name == "DOUBLE") {
        out += le_double(value);
    } else if (name == "PCM_U8") {
        out += static_cast<char>(clamp_integer(value, 0, 255));
    } else if (name == "ULAW" || name == "ALAW") {
        out += static_cast<char>(clamp_integer(value, 0, 255));
    } else {
        const double limit = e.full_scale;
        const std::uint64_t bits = static_cast<std::uint64_t>(clamp_integer(value, -limit, limit - 1));
        for (int i = 0; i < e.bytes; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

double zero_of(const Encoding& e) { return e.name == "PCM_U8" ? 128.0 : 0.0; }

// Streams samples to a file without holding them all in memory.
void write_samples(std::ofstream& out, const Encoding& e, int values_per_frame, std::int64_t frames,
                   const SampleGenerator& sample) {
    constexpr std::int64_t kFramesPerPiece = 65536;
    std::string piece;
    for (std::int64_t first = 0; first < frames; first += kFramesPerPiece) {
        piece.clear();
        const std::int64_t end = std::min(frames, first + kFramesPerPiece);
        for (std::int64_t frame = first; frame < end; ++frame)
            for (int channel = 0; channel < values_per_frame; ++channel)
                append_value(piece, e, sample ? sample(frame, channel) : zero_of(e));
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
}

std::string chunk_bytes(const WavChunk& chunk) {
    if (chunk.id.size() != 4) throw std::invalid_argument("chunk id must have four characters");
    return chunk.id + le32(chunk.declared_size.value_or(static_cast<std::uint32_t>(chunk.body.size()))) + chunk.body;
}

std::string padded(std::string bytes, std::size_t size) {
    bytes.resize(size, '\0');
    return bytes;
}

std::ofstream open_for_writing(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return out;
}

void resize_file(const std::filesystem::path& path, std::int64_t size) {
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot resize " + path.string());
}

}  // namespace

double full_scale(std::string_view subtype) { return encoding_of(subtype).full_scale; }
int value_bytes(std::string_view subtype) { return encoding_of(subtype).bytes; }

std::string encode_samples(std::string_view subtype, int values_per_frame, std::int64_t frames,
                           const SampleGenerator& sample) {
    const Encoding& e = encoding_of(subtype);
    std::string out;
    out.reserve(static_cast<std::size_t>(frames * values_per_frame * e.bytes));
    for (std::int64_t frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < values_per_frame; ++channel)
            append_value(out, e, sample ? sample(frame, channel) : zero_of(e));
    return out;
}

std::string le16(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(static_cast<std::uint16_t>(value >> 16)); }
std::string le64(std::uint64_t value) {
    return le32(static_cast<std::uint32_t>(value)) + le32(static_cast<std::uint32_t>(value >> 32));
}
std::string le_double(double value) { return le64(std::bit_cast<std::uint64_t>(value)); }

std::string utf16le(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

WavChunk wav_chunk(std::string id, std::string body) { return WavChunk{std::move(id), std::move(body), std::nullopt}; }

WavChunk pad_byte_bridge() {
    // Read at its start: id "xabc", size 101. Read one byte later: id "abce", size 0,
    // then a chunk "pad " of 92 bytes, which ends where the 101 bytes end.
    return wav_chunk("xabc", std::string(1, '\0') + "pad " + le32(92) + std::string(92, '\0'));
}

WrittenWav write_wav(const std::filesystem::path& path, const WavSpec& spec) {
    const Encoding& e = encoding_of(spec.subtype);
    const std::int64_t sample_bytes = spec.frames * spec.channels * e.bytes;

    std::string fmt = le16(e.wav_format_tag) + le16(static_cast<std::uint16_t>(spec.channels)) +
                      le32(static_cast<std::uint32_t>(spec.sampling_rate_hz)) +
                      le32(static_cast<std::uint32_t>(spec.sampling_rate_hz * spec.channels * e.bytes)) +
                      le16(static_cast<std::uint16_t>(spec.channels * e.bytes)) +
                      le16(static_cast<std::uint16_t>(e.bytes * 8));
    fmt = padded(fmt, spec.fmt_size);

    std::string middle;
    for (const WavChunk& chunk : spec.chunks_before_fmt) middle += chunk_bytes(chunk);
    middle += "fmt " + le32(spec.fmt_size) + fmt;
    for (const WavChunk& chunk : spec.chunks) middle += chunk_bytes(chunk);

    std::string after;
    for (const WavChunk& chunk : spec.chunks_after_data) after += chunk_bytes(chunk);
    after += spec.trailing_bytes;

    std::string head;
    if (spec.container == WavContainer::rf64) {
        const std::int64_t ds64_total = 8 + 28;
        const std::int64_t file_size = 12 + ds64_total + static_cast<std::int64_t>(middle.size()) + 8 +
                                       sample_bytes + static_cast<std::int64_t>(after.size());
        const std::string ds64 = le64(static_cast<std::uint64_t>(file_size - 8)) +
                                 le64(static_cast<std::uint64_t>(sample_bytes)) +
                                 le64(static_cast<std::uint64_t>(spec.frames)) + le32(0);
        head = "RF64" + le32(0xFFFFFFFF) + "WAVE" + "ds64" + le32(28) + ds64 + middle + "data" +
               le32(spec.data_size.value_or(0xFFFFFFFF));
    } else {
        const std::int64_t file_size = 12 + static_cast<std::int64_t>(middle.size()) + 8 + sample_bytes +
                                       static_cast<std::int64_t>(after.size());
        head = "RIFF" + le32(spec.riff_size.value_or(static_cast<std::uint32_t>(file_size - 8))) + "WAVE" + middle +
               "data" + le32(spec.data_size.value_or(static_cast<std::uint32_t>(sample_bytes)));
    }

    WrittenWav written;
    written.data_start_pos = static_cast<std::int64_t>(head.size());
    written.file_size = written.data_start_pos + sample_bytes + static_cast<std::int64_t>(after.size());
    {
        std::ofstream out = open_for_writing(path);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        if (spec.sparse_samples)
            out.seekp(sample_bytes, std::ios::cur);
        else
            write_samples(out, e, spec.channels, spec.frames, spec.sample);
        out.write(after.data(), static_cast<std::streamsize>(after.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    resize_file(path, written.file_size);
    return written;
}

WavChunk rcvr_chunk(std::uint32_t center_hz, std::uint32_t rate_index, std::uint32_t start_seconds) {
    return wav_chunk("rcvr", le32(center_hz) + le32(rate_index) + le32(start_seconds));
}

SystemTimeFields system_time_of(UtcTime time, std::uint16_t msecond) {
    const CivilTime c = civil_from_utc(time);
    SystemTimeFields t;
    t.year = static_cast<std::uint16_t>(c.year);
    t.month = static_cast<std::uint16_t>(c.month);
    t.day = static_cast<std::uint16_t>(c.day);
    t.hour = static_cast<std::uint16_t>(c.hour);
    t.minute = static_cast<std::uint16_t>(c.minute);
    t.second = static_cast<std::uint16_t>(c.second);
    t.msecond = msecond;
    return t;
}

namespace {
std::string system_time_bytes(const SystemTimeFields& t) {
    return le16(t.year) + le16(t.month) + le16(t.dayofweek) + le16(t.day) + le16(t.hour) + le16(t.minute) +
           le16(t.second) + le16(t.msecond);
}
}  // namespace

WavChunk winrad_auxi(const SystemTimeFields& start, std::uint32_t center_hz) {
    return wav_chunk("auxi", padded(system_time_bytes(start) + std::string(16, '\0') + le32(center_hz), 164));
}

WavChunk spectravue_auxi(const SystemTimeFields& start, std::uint32_t center_hz) {
    return wav_chunk("auxi", padded(system_time_bytes(start) + std::string(16, '\0') + le32(center_hz), 72));
}

WavChunk sdr_console_auxi(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<SDR-XML-Root xml:lang=\"EN\" Description=\"Saved recording data\">"
                      "<Definition";
    for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + value + "\"";
    xml += "></Definition></SDR-XML-Root>";
    return wav_chunk("auxi", utf16le(xml));
}

WavChunk sdr_console_auxi(std::int64_t center_hz, std::int64_t sampling_rate_hz, UtcTime start, int bits_per_sample) {
    const CivilTime c = civil_from_utc(start);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const std::string utc = two(static_cast<int>(c.day)) + "-" + two(static_cast<int>(c.month)) + "-" +
                            std::to_string(c.year) + " " + two(c.hour) + ":" + two(c.minute) + ":" + two(c.second);
    return sdr_console_auxi({{"CurrentTimeUTC", utc},
                             {"RadioCenterFreq", std::to_string(center_hz)},
                             {"SampleRate", std::to_string(sampling_rate_hz)},
                             {"UTC", utc},
                             {"BitsPerSample", std::to_string(bits_per_sample)}});
}

WavChunk vendor_chunk(WavVendor vendor, std::int64_t center_hz, UtcTime start, std::int64_t sampling_rate_hz) {
    const auto center = static_cast<std::uint32_t>(center_hz);
    switch (vendor) {
        case WavVendor::perseus: {
            std::uint32_t index = 0;
            if (sampling_rate_hz == 1600000) {
                index = 5;
            } else {
                while (index < 32 && (std::int64_t{125000} << index) != sampling_rate_hz) ++index;
                if (index == 32) throw std::invalid_argument("no Perseus rate index for that rate");
            }
            const auto seconds = std::chrono::floor<std::chrono::seconds>(start).time_since_epoch().count();
            return rcvr_chunk(center, index, static_cast<std::uint32_t>(seconds));
        }
        case WavVendor::sdr_console: return sdr_console_auxi(center_hz, sampling_rate_hz, start);
        case WavVendor::winrad: return winrad_auxi(system_time_of(start), center);
        case WavVendor::spectravue: return spectravue_auxi(system_time_of(start), center);
    }
    throw std::invalid_argument("unknown vendor");
}

void write_samples_file(const std::filesystem::path& path, const std::string& head, std::string_view subtype,
                        int values_per_frame, std::int64_t frames, const SampleGenerator& sample,
                        const std::string& tail) {
    std::ofstream out = open_for_writing(path);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    write_samples(out, encoding_of(subtype), values_per_frame, frames, sample);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_sparse_file(const std::filesystem::path& path, const std::string& head, std::int64_t total_size) {
    {
        std::ofstream out = open_for_writing(path);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    resize_file(path, total_size);
}

std::string linrad_header(const LinradHeader& h) {
    return le32(0xFFFFFFFF) + le_double(h.timestamp) + le_double(h.center_mhz) + le32(h.passband_direction) +
           le32(h.rx_input_mode) + le32(h.rx_rf_channels) + le32(h.rx_ad_channels) + le32(h.sampling_rate_hz) +
           std::string(1, '\0');
}

std::string p22_header(const P22Header& h) {
    std::string bytes = padded(h.header_id, 8) + le32(h.start_time) + std::string(36, '\0');
    bytes += static_cast<char>(h.single_channel_flag);
    bytes += '\0';
    bytes += static_cast<char>(h.dual_channel_flag);
    bytes += std::string(3, '\0');
    bytes += le32(h.sampling_rate_index);
    for (const double f : h.center_frequency_hz) bytes += le_double(f);
    bytes += le_double(h.value_5);
    return padded(bytes, 128);
}

std::int32_t default_rxw_sample(std::int64_t frame, int channel) {
    return static_cast<std::int32_t>(channel == 0 ? 2 * frame : -(2 * frame + 1));
}

WrittenRxw write_rxw(const std::filesystem::path& path, const RxwSpec& spec) {
    std::ofstream out = open_for_writing(path);
    WrittenRxw written;
    // The header is written last, once the suffix offset is known.
    out.write(std::string(4096, '\0').data(), 4096);
    std::int64_t position = 4096;
    std::int64_t frame = 0;
    for (const RxwBlockSpec& block : spec.blocks) {
        std::string prefix(32, '\0');
        prefix.replace(8, 2, le16(block.rate_code));
        prefix.replace(20, 4, le32(block.frames));
        const std::uint32_t data_bytes = block.data_bytes.value_or(block.frames * 8);
        prefix.replace(24, 4, le32(data_bytes));
        std::string data;
        data.reserve(data_bytes);
        for (std::uint32_t i = 0; data.size() + 8 <= data_bytes && i < block.frames; ++i, ++frame) {
            for (int channel = 0; channel < 2; ++channel) {
                const std::int32_t value = spec.sample ? spec.sample(frame, channel) : default_rxw_sample(frame, channel);
                data += le32(static_cast<std::uint32_t>(value));
            }
        }
        data.resize(data_bytes, '\0');
        std::string suffix(spec.block_suffix_size, '\0');
        suffix.replace(12, 8, le64(block.filetime));
        suffix.replace(32, 4, le32(block.center_hz));
        out.write(prefix.data(), 32);
        written.data_offsets.push_back(position + 32);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
        position += static_cast<std::int64_t>(32 + data.size() + suffix.size());
    }
    written.offset_filesuffix = static_cast<std::uint64_t>(position);
    std::string file_suffix(88, '\0');
    const std::uint32_t end_block =
        spec.end_block.value_or(static_cast<std::uint32_t>(spec.blocks.empty() ? 0 : spec.blocks.size() - 1));
    file_suffix.replace(56, 4, le32(end_block));
    out.write(file_suffix.data(), 88);
    std::string table;
    if (spec.table) {
        for (const auto& [frames, bytes] : *spec.table) table += le32(frames) + le32(bytes);
    } else {
        for (const RxwBlockSpec& block : spec.blocks)
            table += le32(block.frames) + le32(block.data_bytes.value_or(block.frames * 8));
    }
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
    written.file_size = position + 88 + static_cast<std::int64_t>(table.size());

    std::string header(4096, '\0');
    header.replace(0, 4, padded(spec.rdx_id, 4));
    header.replace(4, 4, le32(spec.winradio_id));
    header.replace(64, 8, le64(written.offset_filesuffix));
    out.seekp(0);
    out.write(header.data(), 4096);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return written;
}

void set_modification_time(const std::filesystem::path& path, UtcTime time) {
    const auto since_epoch = time.time_since_epoch();
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::microseconds>(since_epoch)));
}

}  // namespace brellix::test
