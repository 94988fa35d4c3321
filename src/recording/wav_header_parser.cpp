// RIFF WAV and RF64 recordings: libsndfile's stream data, the chunk walk with the
// vendor chunks of several SDR programs, and the file names of SDRconnect and SDR#.
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/osapi_localtime.h"
#include "recording/binary_file.h"
#include "recording/header_fields.h"
#include "recording/sdr_wav_header.h"
#include "recording/sound_file_info.h"

namespace brellix {

namespace {

// RIFF size field of WinRad recordings that are larger than 4 GiB.
constexpr std::uint32_t kWinradLargeFileRiffSize = 0xFFFFFFF8;
// An "auxi" chunk has no mark for these two programs; its exact body size tells them apart.
constexpr std::uint32_t kWinradChunkSize = 164;
constexpr std::uint32_t kSpectraVueChunkSize = 72;
// An SDR Console text is a few kilobytes; a larger one is taken as damage.
constexpr std::uint64_t kLargestSdrConsoleText = 16u << 20;
// Equals 1/32768.
constexpr double kScaleOf32BitSdrConsole = 3.0517578125e-05;

// <?xml version="1.0"?> in UTF-16LE, without a byte-order mark.
std::string sdr_console_mark() {
    const std::string_view declaration = "<?xml version=\"1.0\"?>";
    std::string mark;
    for (const char c : declaration) {
        mark += c;
        // Each ASCII character is followed by a zero byte, so the 21 characters make a mark of 42
        // bytes.
        mark += '\0';
    }
    return mark;
}

// The size counts the body alone, without the 8 bytes of this header.
struct ChunkHeader {
    std::string id;
    std::uint32_t size = 0;
};

ChunkHeader read_chunk_header(BinaryFile& file) {
    const std::string bytes = file.read(8);
    // The chunk walk stops by itself only at a data chunk or a WinRad rule; running out of chunks
    // before that is an error, not a quiet end.
    if (bytes.size() < 8) throw RecordingDataError("file ends where a chunk header is due");
    return ChunkHeader{std::string(utf8_text(std::string_view(bytes).substr(0, 4))), le_u32(bytes, 4)};
}

// Start time laid out as a Windows SYSTEMTIME at the start of a chunk body.
struct SystemTime {
    std::uint16_t year, month, day, hour, minute, second, msecond;
};

SystemTime read_system_time(std::string_view body) {
    // Bytes 4 and 5 hold the day of the week in a SYSTEMTIME. They are passed over because the
    // date is complete without them.
    return SystemTime{le_u16(body, 0), le_u16(body, 2),  le_u16(body, 6), le_u16(body, 8),
                      le_u16(body, 10), le_u16(body, 12), le_u16(body, 14)};
}

// The millisecond field is used unscaled as microseconds: stored analysis files
// carry start times computed that way.
UtcTime utc_of(const SystemTime& t) {
    return checked_utc_time(t.year, t.month, t.day, t.hour, t.minute, t.second, t.msecond);
}

// First value of name="..." in the text, on one line.
std::optional<std::string_view> first_attribute(std::string_view text, std::string_view name) {
    // The opening quote belongs to the key, so the value starts right behind the match.
    const std::string key = std::string(name) + "=\"";
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(key, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t start = at + key.size();
        std::size_t end = start;
        while (end < text.size() && text[end] != '"' && text[end] != '\n') ++end;
        // A value counts only if its closing quote comes before the line ends; otherwise the
        // search goes on from the line end. Each round starts further on, so the loop finishes.
        if (end < text.size() && text[end] == '"') return text.substr(start, end - start);
        // No later match can begin before this line ends: its key would hold a quote here.
        from = end;
    }
}

// A missing attribute is as fatal as a malformed one: either throws, and no default is put in its
// place.
std::int64_t integer_attribute(std::string_view text, std::string_view name) {
    const auto value = first_attribute(text, name);
    if (!value) throw RecordingDataError("SDR Console text lacks an attribute");
    const auto number = parse_decimal_integer(*value);
    if (!number) throw RecordingDataError("SDR Console attribute is not an integer");
    return *number;
}

// "day-month-year hour:minute:second", each a decimal integer.
UtcTime sdr_console_time(std::string_view text) {
    // Each separator ends one field, and the text is cut behind it before the next is sought.
    // "05-03-2020 10:20:30" yields 5, 3, 2020, 10 and 20, with "30" left over for the seconds.
    static constexpr char kSeparators[] = {'-', '-', ' ', ':', ':'};
    std::int64_t fields[6];
    for (int i = 0; i < 5; ++i) {
        const std::size_t at = text.find(kSeparators[i]);
        if (at == std::string_view::npos) throw RecordingDataError("SDR Console time has the wrong form");
        const auto number = parse_decimal_integer(text.substr(0, at));
        if (!number) throw RecordingDataError("SDR Console time has the wrong form");
        fields[i] = *number;
        text.remove_prefix(at + 1);
    }
    const auto seconds = parse_decimal_integer(text);
    if (!seconds) throw RecordingDataError("SDR Console time has the wrong form");
    fields[5] = *seconds;
    // The text has the day first, so the first three fields are passed in reverse.
    return checked_utc_time(fields[2], fields[1], fields[0], fields[3], fields[4], fields[5]);
}

// Fills one header in a single run. The values of libsndfile come first and the chunk or name
// rules then overwrite them. found_ says that a chunk or name has identified the program;
// walk_ended_ says that the WinRad rule has already located the samples.
class WavParse {
public:
    WavParse(SdrWavHeader& header, const std::string& path, const nlohmann::ordered_json* settings)
        : h_(header), path_(path), settings_(settings) {}

    void run() {
        // Must come first: the Perseus rule compares the rate, the WinRad rule needs the encoding
        // and channel count, and the SDR# rule needs the length.
        const SoundFileInfo info = read_sound_file_info(path_);
        h_.frames = info.frames;
        h_.sampling_rate_hz = info.sampling_rate_hz;
        // A pair of channels forms one I/Q channel: 2 give 1, 4 give 2, and a single channel gives
        // 0.
        h_.num_iq_channels = info.channels / 2;
        h_.subtype = info.subtype;

        // The file name is consulted only as a fallback, when the walk reached the samples and no
        // chunk named the program.
        if (walk_chunks() && !found_) apply_name_rules();

        // A recording of one channel or of an odd channel count is no I/Q recording,
        // and one without a data offset cannot be read.
        if (h_.format && (info.channels < 2 || info.channels % 2 != 0 || !h_.data_start_pos))
            h_.format.reset();
    }

private:
    // False when the walk ends the parse.
    bool walk_chunks() {
        BinaryFile file(path_);
        const std::string head = file.read(12);
        if (head.size() < 12) throw RecordingDataError("file shorter than a RIFF header");
        const std::string_view id = utf8_text(std::string_view(head).substr(0, 4));
        // Kept for the WinRad rule, which recognises very large recordings by this field.
        riff_size_ = le_u32(head, 4);
        utf8_text(std::string_view(head).substr(8, 4));
        // Returning false also skips the name rules, so the format stays unset.
        if (id != "RIFF" && id != "RF64") return false;

        for (;;) {
            const ChunkHeader chunk = read_chunk_header(file);
            // No metadata is taken from these chunks; libsndfile has already supplied the stream
            // data.
            if (chunk.id == "fmt " || chunk.id == "ds64" || chunk.id == "elad") {
                file.skip(chunk.size);
                continue;
            }
            if (chunk.id == "data") {
                // The position right behind the chunk header is the first sample byte. Chunks
                // after the samples are not looked at.
                h_.data_start_pos = static_cast<std::int64_t>(file.tell());
                return true;
            }
            // The rules below read different amounts, so the walk later goes on from this position
            // and not from where a rule stopped.
            const std::uint64_t body_start = file.tell();
            if (chunk.id == "rcvr") {
                // Three 32-bit fields are used, so 12 bytes are enough however long the chunk is.
                apply_perseus(file.read(std::min<std::uint64_t>(12, chunk.size)));
            } else if (chunk.id == "auxi") {
                const std::string mark = sdr_console_mark();
                // Tested by content before the fixed sizes, because the length of this text
                // varies. The size test keeps the comparison from reading beyond the chunk.
                if (chunk.size > mark.size() && file.read(mark.size()) == mark) {
                    // Tested before the text is read, so a damaged size field cannot demand
                    // gigabytes of memory.
                    if (chunk.size > kLargestSdrConsoleText) throw RecordingDataError("SDR Console text too large");
                    file.seek(body_start);
                    apply_sdr_console(file.read(chunk.size));
                } else if (chunk.size == kWinradChunkSize) {
                    // Comparing the mark may have moved the position, so the body is read again
                    // from its start.
                    file.seek(body_start);
                    if (!apply_winrad(file.read(chunk.size), file)) return false;
                    // The rule has read past this chunk to the samples, and going back to skip the
                    // chunk would walk the same headers again.
                    if (walk_ended_) return true;
                } else if (chunk.size == kSpectraVueChunkSize) {
                    file.seek(body_start);
                    apply_spectravue(file.read(chunk.size));
                }
            }
            // Brings the walk to the next chunk header whatever the rule above has read.
            file.seek(body_start);
            file.skip(chunk.size);
        }
    }

    void apply_perseus(std::string_view body) {
        const std::uint32_t center = le_u32(body, 0);
        const std::uint32_t rate_index = le_u32(body, 4);
        const std::uint32_t start = le_u32(body, 8);
        h_.format = "Perseus SDR";
        h_.center_frequency_hz = center;
        // The stored seconds are unsigned; widening them first keeps times after January 2038
        // positive.
        h_.datetimeutc = utc_from_unix_seconds(static_cast<std::int64_t>(start));
        // Index 5 would mean 4 MHz by the formula below. Together with a rate of 1.6 MHz from
        // libsndfile it marks a Jaguar, and that rate is kept.
        if (rate_index == 5 && h_.sampling_rate_hz == 1600000) {
            h_.format = "Jaguar";
        } else {
            // Receivers use indexes 0 to 5; a rate beyond 64 bits is damage.
            if (rate_index > 46) throw RecordingDataError("sampling-rate index out of range");
            // The index doubles the rate: 0 is 125 kHz, 3 is 1 MHz, 4 is 2 MHz. Index 46 is the
            // last whose result fits in 64 bits; the header constructor refuses anything above 10
            // GHz, which is from index 17 on.
            h_.sampling_rate_hz = std::int64_t{125000} << rate_index;
        }
        found_ = true;
    }

    void apply_sdr_console(std::string_view body) {
        const auto text = utf16le_to_utf8(body);
        if (!text) throw RecordingDataError("SDR Console text is not UTF-16LE");
        h_.format = "SDR Console";
        h_.center_frequency_hz = integer_attribute(*text, "RadioCenterFreq");
        // Replaces the rate that libsndfile reported.
        h_.sampling_rate_hz = integer_attribute(*text, "SampleRate");
        const auto start_text = first_attribute(*text, "UTC");
        if (!start_text) throw RecordingDataError("SDR Console text lacks an attribute");
        // Other sample widths keep the scale factor of 1.0, but the attribute must be present in
        // any case.
        if (integer_attribute(*text, "BitsPerSample") == 32) h_.scale_factor = kScaleOf32BitSdrConsole;
        h_.datetimeutc = sdr_console_time(*start_text);
        found_ = true;
    }

    // False when the rule ends the parse.
    bool apply_winrad(std::string_view body, BinaryFile& file) {
        const SystemTime start = read_system_time(body);
        // The frequency is an unsigned 32-bit number of hertz at byte 32, behind two 16-byte time
        // fields' worth of space, so it ends at 4,294,967,295 Hz.
        h_.center_frequency_hz = le_u32(body, 32);
        // Accepts the years 2001 to 2999. Any other year ends the parse without a format, and the
        // name rules are not tried either.
        if (start.year <= 2000 || start.year >= 3000) return false;
        h_.datetimeutc = utc_of(start);
        // An ordinary recording needs nothing more here: the walk goes on and finds the data chunk
        // itself.
        if (riff_size_ != kWinradLargeFileRiffSize) {
            h_.format = "WinRad";
            found_ = true;
            return true;
        }
        // Larger than 4 GiB: the sizes in the file are no use, the samples run to its end.
        ChunkHeader next = read_chunk_header(file);
        // One "elad" chunk may stand between this chunk and the samples; anything else but "data"
        // ends the parse.
        if (next.id == "elad") {
            file.skip(next.size);
            next = read_chunk_header(file);
        }
        if (next.id != "data") return false;
        h_.data_start_pos = static_cast<std::int64_t>(file.tell());
        const auto value_bytes = subtype_bytes(*h_.subtype);
        if (!value_bytes) throw RecordingDataError("unsupported sample encoding");
        const std::int64_t frame_bytes = std::int64_t{*value_bytes} * h_.num_iq_channels * 2;
        if (frame_bytes == 0) throw RecordingDataError("recording of one channel");
        // The length comes from the file size. With samples from byte 216 in a file of
        // 5,000,000,216 bytes and frames of 4 bytes, there are 1,250,000,000 frames.
        const std::int64_t data_bytes = h_.file_size_bytes - *h_.data_start_pos;
        // Samples that do not fill whole frames leave the format unset, and the frame count stays
        // as libsndfile gave it.
        if (data_bytes % frame_bytes != 0) return false;
        h_.frames = data_bytes / frame_bytes;
        h_.format = "WinRad";
        // Tells walk_chunks that the data offset is set and the walk must not go on.
        walk_ended_ = true;
        return true;
    }

    void apply_spectravue(std::string_view body) {
        const SystemTime start = read_system_time(body);
        le_u32(body, 64);  // the body must hold its fields up to here
        h_.format = "SpectraVue";
        // The start time and the frequency lie at the same offsets as in the WinRad chunk.
        h_.center_frequency_hz = le_u32(body, 32);
        h_.datetimeutc = utc_of(start);
        found_ = true;
    }

    void apply_name_rules() {
        std::string name = lower_ascii(file_name_of(path_));
        // The ending is removed because the SDR# rule looks for "hz" at the very end of the name.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".wav") == 0) name.resize(name.size() - 4);
        // The fixed prefix is tested first, since an SDRconnect name can also end in "hz" and
        // would then fit the looser SDR# test if it held a hyphen.
        if (name.rfind("sdrconnect_iq_", 0) == 0)
            apply_sdrconnect_name(name);
        else if (name.size() >= 2 && name.compare(name.size() - 2, 2, "hz") == 0 &&
                 name.find('_') != std::string::npos && name.find('-') != std::string::npos)
            apply_sdrsharp_name(name);
    }

    void apply_sdrconnect_name(std::string_view name) {
        const auto parts = split_text(name, '_');
        if (parts.size() < 4) throw RecordingDataError("SDRconnect name lacks its time");
        // The parts are program, "iq", date, time and frequency.
        // "sdrconnect_iq_20240102_030405_7100000hz" joins to "20240102030405", which is 2 January
        // 2024, 03:04:05.
        const auto start = match_date_time(std::string(parts[2]) + std::string(parts[3]), "%Y%m%d%H%M%S");
        if (!start) throw RecordingDataError("SDRconnect name time has the wrong form");
        // The count since the epoch is carried over as it stands; this step applies no zone
        // offset.
        h_.datetimeutc = UtcTime(checked_local_time(*start).time_since_epoch());
        if (parts.size() < 5) throw RecordingDataError("SDRconnect name lacks its frequency");
        std::string_view frequency = parts[4];
        // Without the unit the start time is kept, but the format stays unset.
        if (frequency.size() < 2 || frequency.substr(frequency.size() - 2) != "hz") return;
        const auto hz = parse_decimal_integer(frequency.substr(0, frequency.size() - 2));
        if (!hz) throw RecordingDataError("SDRconnect frequency is not an integer");
        h_.center_frequency_hz = *hz;
        h_.format = "SDRconnect";
        found_ = true;
    }

    void apply_sdrsharp_name(std::string_view name) {
        const bool local = file_name_time_is_local(settings_);
        const auto parts = split_text(name, '_');
        // Exactly a clock time and a frequency are expected, as in "14-05-30_7100000hz".
        if (parts.size() != 2) throw RecordingDataError("SDR# name has the wrong form");
        const std::string_view frequency = parts[1];
        // The last two characters are the unit. The length test keeps the unsigned subtraction
        // from wrapping.
        const auto hz = parse_decimal_integer(frequency.substr(0, frequency.size() >= 2 ? frequency.size() - 2 : 0));
        if (!hz) throw RecordingDataError("SDR# frequency is not an integer");
        h_.center_frequency_hz = *hz;
        const auto clock = split_text(parts[0], '-');
        if (clock.size() != 3) throw RecordingDataError("SDR# time has the wrong form");
        std::int64_t hms[3];
        for (int i = 0; i < 3; ++i) {
            const auto value = parse_decimal_integer(clock[static_cast<std::size_t>(i)]);
            if (!value) throw RecordingDataError("SDR# time is not a number");
            hms[i] = *value;
        }
        h_.format = "SDR#";
        h_.info = "date from filename";

        // The recording ended when the file was last written; the name gives the clock
        // time of its start, the date and the zone offset come from the file time.
        const UtcTime written = file_modification_time(path_);
        const std::chrono::seconds offset = local_utc_offset(written);
        // Local clock time of the last write less the recording's length, which gives the local
        // start. A 30-minute recording written at 00:10 on 2 May began at 23:40 on 1 May, so the
        // date must be taken after the subtraction.
        const std::int64_t base_wall = microseconds_since_epoch(written) + offset.count() * 1000000 -
                                       recording_length(*h_.frames, *h_.sampling_rate_hz).count();
        // Tested before the conversion to a calendar date, which a very long recording could
        // otherwise push out of range.
        if (base_wall < kEarliestMicroseconds) throw RecordingDataError("start time out of range");
        const CivilTime base = civil_from_utc(utc_from_microseconds(base_wall));
        // Only the date comes from the file time; the time of day is the one in the name.
        UtcTime wall = checked_utc_time(base.year, base.month, base.day, hms[0], hms[1], hms[2]);
        if (const auto folder_date = folder_date_of(wall)) {
            wall = *folder_date;
            h_.info = "date from filename & path";
        }
        // A name in local time is brought to UTC by the file's zone offset: at two hours ahead,
        // 14:05 becomes 12:05. Otherwise the clock time in the name already counts as UTC.
        h_.datetimeutc = local ? wall - offset : wall;
        found_ = true;
    }

    // The start with its date replaced by that of a folder named year_month_day.
    std::optional<UtcTime> folder_date_of(UtcTime wall) const {
        // Normalising removes "." and ".." parts, so the parent is the real folder name. A bare
        // file name has no parent and gives no date.
        const std::filesystem::path normal = std::filesystem::path(path_).lexically_normal();
        if (!normal.has_parent_path()) return std::nullopt;
        const std::string folder = normal.parent_path().filename().string();
        if (folder.find('_') == std::string::npos) return std::nullopt;
        const auto parts = split_text(folder, '_');
        // "2024_05_01" qualifies. Other folder names are no error; the date from the file time
        // then stands.
        if (parts.size() != 3) return std::nullopt;
        const auto year = parse_decimal_integer(parts[0]);
        const auto month = parse_decimal_integer(parts[1]);
        const auto day = parse_decimal_integer(parts[2]);
        if (!year || !month || !day) return std::nullopt;
        const CivilTime clock = civil_from_utc(wall);
        try {
            return checked_utc_time(*year, *month, *day, clock.hour, clock.minute, clock.second);
        } catch (const RecordingDataError&) {
            // Numbers that form no date, such as 2024_13_40, are treated like any other folder
            // name instead of failing the whole header.
            return std::nullopt;
        }
    }

    // The header and path are held by reference, so both must outlive the run.
    SdrWavHeader& h_;
    const std::string& path_;
    const nlohmann::ordered_json* settings_;
    std::uint32_t riff_size_ = 0;
    bool found_ = false;
    bool walk_ended_ = false;
};

}  // namespace

void SdrWavHeader::_parse_wav(const std::string& file_path, const nlohmann::ordered_json* advanced_settings) {
    WavParse(*this, file_path, advanced_settings).run();
}

}  // namespace brellix
