// WAV and RF64 recordings: vendor chunks, the chunk walk and the vendor file names.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "header_expectations.h"
#include "recording/sdr_wav_header.h"
#include "support/recording_writers.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace brellix::test {
namespace {

using Json = nlohmann::ordered_json;

// Marks an expected data offset as "where the writer put the samples".
constexpr std::int64_t kWrittenOffset = -1;

using FileWriter = std::function<WrittenWav(const std::filesystem::path&)>;

using WavCase = test::BasicHeaderCase<FileWriter>;

// The small recording that the cases start from. plain() repeats its 100 frames and its one I/Q
// pair by hand, and rows without a rate of their own expect 192000, so a change here must be
// carried over there.
WavSpec base_spec(std::vector<WavChunk> chunks = {}) {
    WavSpec spec;
    spec.sampling_rate_hz = 192000;
    spec.channels = 2;
    spec.frames = 100;
    spec.chunks = std::move(chunks);
    return spec;
}

// The writer runs later, once the test body knows the path, so the lambda keeps its own copy of
// the spec.
std::function<WrittenWav(const std::filesystem::path&)> wav_spec(WavSpec spec) {
    return [spec](const std::filesystem::path& path) { return write_wav(path, spec); };
}

// The change runs once, while the table is built, and before wav_spec() copies the spec. A case
// thus states just what differs from base_spec(), for example 4 channels instead of 2.
template <typename Change>
std::function<WrittenWav(const std::filesystem::path&)> wav_with(std::vector<WavChunk> chunks, Change change) {
    WavSpec spec = base_spec(std::move(chunks));
    change(spec);
    return wav_spec(spec);
}

// With no chunks the samples begin at 44: 12 bytes of RIFF header, 24 of "fmt " and 8 of "data"
// header.
std::function<WrittenWav(const std::filesystem::path&)> wav(std::vector<WavChunk> chunks = {}) {
    return wav_spec(base_spec(std::move(chunks)));
}

// An AIFF file: libsndfile reads it, but it is no RIFF file.
WrittenWav write_aiff(const std::filesystem::path& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write AIFF");
    // 200 values make 100 frames, since sf_writef_short() counts frames of one value per channel.
    // That is the count plain() expects.
    short samples[200] = {};
    sf_writef_short(file, samples, 100);
    sf_close(file);
    return WrittenWav{};
}

// One moment in three forms: a time value for the chunk builders, Unix seconds for "rcvr" chunks
// and the text that a start time is compared with. They must change together.
const UtcTime kStart = utc_time(2024, 3, 15, 6, 15, 0);
constexpr std::uint32_t kPerseusStart = 1710483300;  // 2024-03-15 06:15:00 UTC
const char* const kStartText = "2024-03-15 06:15:00.000000";

// Replaces the date but keeps 06:15:00 and the 250. Month and day are not checked, so cases can
// build dates such as month 13 or April 31 that the parser must refuse.
SystemTimeFields winrad_time(std::uint16_t year, std::uint16_t month = 3, std::uint16_t day = 15) {
    SystemTimeFields t = system_time_of(kStart, 250);
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

// Takes the values that differ between vendors and fixes the rest to match base_spec(). An empty
// optional means that no value is expected in that field. Without an offset argument the offset is
// kWrittenOffset, which the test body later swaps for the real one.
ExpectedHeader plain(std::optional<std::string> format, std::optional<std::int64_t> center,
                     std::optional<std::int64_t> rate, std::optional<std::string> start,
                     std::int64_t data_start_pos = kWrittenOffset) {
    ExpectedHeader e;
    e.format = std::move(format);
    e.center_frequency_hz = center;
    e.sampling_rate_hz = rate;
    e.start = std::move(start);
    e.frames = 100;
    e.num_iq_channels = 1;
    e.subtype = "PCM_16";
    e.data_start_pos = data_start_pos;
    return e;
}

// The change runs last and can override whatever plain() set. There is no offset parameter, so the
// offset arrives as kWrittenOffset, and a case that wants a fixed number or none sets or resets it
// in the change.
template <typename Change>
ExpectedHeader plain_with(std::optional<std::string> format, std::optional<std::int64_t> center,
                          std::optional<std::int64_t> rate, std::optional<std::string> start, Change change) {
    ExpectedHeader e = plain(std::move(format), center, rate, std::move(start));
    change(e);
    return e;
}

// The RIFF size field claims almost 4 GiB while the file holds about a megabyte, so the path for
// large files is tested with a small one. Dividing by the channels keeps the data at 500,000
// two-byte values: 250,000 frames for two channels, 500,000 for one.
WavSpec winrad_large_spec(std::vector<WavChunk> chunks, int channels = 2) {
    WavSpec spec = base_spec(std::move(chunks));
    spec.channels = channels;
    spec.frames = 500000 / channels;  // 1,000,000 data bytes
    spec.sparse_samples = true;
    spec.riff_size = 0xFFFFFFF8;
    return spec;
}

// The frame count follows from the file size: 1,000,000 data bytes at 4 bytes a frame give
// 250,000. Frequency, rate and start are expected even when the format is empty, so a refused file
// still reports what its chunk said.
ExpectedHeader winrad_large(std::optional<std::string> format, std::optional<std::int64_t> data_start_pos) {
    ExpectedHeader e = plain(format, 7100000, 192000, format ? std::optional<std::string>("2024-03-15 06:15:00.000250")
                                                             : std::optional<std::string>("2024-03-15 06:15:00.000250"));
    e.frames = 250000;
    e.data_start_pos = data_start_pos;
    return e;
}

// A row holds a label, a file name, a writer, the outcome, the expected header and, where needed,
// the settings. Rows that fail leave the expectation empty, as the test body returns before using
// it. A "refused" row is different: the header is built, but its format stays empty.
std::vector<WavCase> wav_cases() {
    // The years 2001 and 2999 are accepted. 2000 and 3000 leave format, start and data offset
    // empty but keep the frequency, whereas month 13 throws. In the row with a "rcvr" chunk before
    // this one, format, start and offset come from this chunk, while the rate of 1000000 remains
    // from the first.
    const WavChunk winrad = winrad_auxi(winrad_time(2024), 7100000);
    // A "rcvr" chunk takes 20 bytes and so moves the samples from 44 to 64. Its rate index
    // replaces the rate in "fmt ": index 3 gives 1000000 although the file says 192000. Index 5
    // gives 4000000, except in a file at 1600000, which keeps that rate and counts as Jaguar.
    // Index 47 and a body of 8 bytes throw.
    std::vector<WavCase> cases = {
        // Perseus and Jaguar.
        {"perseus_rate_index_3", "a.wav", wav({rcvr_chunk(7100000, 3, kPerseusStart)}), Outcome::built,
         plain("Perseus SDR", 7100000, 1000000, kStartText, 64)},
        {"jaguar_rate_index_5_at_1600000", "a.wav",
         wav_with({rcvr_chunk(7100000, 5, kPerseusStart)}, [](WavSpec& s) { s.sampling_rate_hz = 1600000; }),
         Outcome::built, plain("Jaguar", 7100000, 1600000, kStartText, 64)},
        {"perseus_rate_index_5_elsewhere", "a.wav", wav({rcvr_chunk(7100000, 5, kPerseusStart)}), Outcome::built,
         plain("Perseus SDR", 7100000, 4000000, kStartText, 64)},
        {"perseus_rate_index_too_large", "a.wav", wav({rcvr_chunk(7100000, 47, kPerseusStart)}), Outcome::fails, {}},
        {"perseus_body_shorter_than_12", "a.wav", wav({wav_chunk("rcvr", std::string(8, '\0'))}), Outcome::fails, {}},
        {"perseus_in_capital_extension", "A.WAV", wav({rcvr_chunk(7100000, 3, kPerseusStart)}), Outcome::built,
         plain("Perseus SDR", 7100000, 1000000, kStartText, 64)},
        {"perseus_double_samples", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.subtype = "DOUBLE"; }), Outcome::built,
         plain_with("Perseus SDR", 7100000, 1000000, kStartText, [](ExpectedHeader& e) {
             e.subtype = "DOUBLE";
             e.data_start_pos = 64;
         })},
        {"perseus_four_channels", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.channels = 4; }), Outcome::built,
         plain_with("Perseus SDR", 7100000, 1000000, kStartText, [](ExpectedHeader& e) {
             // Two channels form one I/Q pair, so four give 2.
             e.num_iq_channels = 2;
             e.data_start_pos = 64;
         })},
        {"perseus_one_channel_is_refused", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.channels = 1; }), Outcome::built,
         plain_with(std::nullopt, 7100000, 1000000, kStartText, [](ExpectedHeader& e) {
             // One channel is half a pair, which whole division turns into 0. The format is
             // dropped, but frequency, rate and start stay. Three channels lose the format too,
             // although 3 / 2 still leaves one pair.
             e.num_iq_channels = 0;
             e.data_start_pos = 64;
         })},
        {"perseus_three_channels_are_refused", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.channels = 3; }), Outcome::built,
         plain(std::nullopt, 7100000, 1000000, kStartText, 64)},
        {"settings_without_mode_leave_header_times_alone", "a.wav", wav({rcvr_chunk(7100000, 3, kPerseusStart)}),
         Outcome::built, plain("Perseus SDR", 7100000, 1000000, kStartText, 64), Json::object()},

        // SDR Console.
        {"sdr_console_16_bit", "a.wav", wav({sdr_console_auxi(7100000, 250000, kStart, 16)}), Outcome::built,
         plain("SDR Console", 7100000, 250000, kStartText)},
        {"sdr_console_32_bit_scales", "a.wav", wav({sdr_console_auxi(7100000, 250000, kStart, 32)}), Outcome::built,
         plain_with("SDR Console", 7100000, 250000, kStartText, [](ExpectedHeader& e) {
             // This is 1 / 32768. The 16-bit row above sets no scale factor.
             e.scale_factor = 3.0517578125e-05;
             e.data_start_pos = kWrittenOffset;
         })},
        {"sdr_console_fraction_of_second_fails", "a.wav",
         wav({sdr_console_auxi({{"RadioCenterFreq", "7100000"},
                                {"SampleRate", "250000"},
                                {"UTC", "15-03-2024 06:15:00.5"},
                                {"BitsPerSample", "16"}})}),
         Outcome::fails, {}},
        {"sdr_console_missing_attribute_fails", "a.wav",
         wav({sdr_console_auxi({{"RadioCenterFreq", "7100000"}, {"UTC", "15-03-2024 06:15:00"}, {"BitsPerSample", "16"}})}),
         Outcome::fails, {}},
        {"sdr_console_day_out_of_range_fails", "a.wav",
         wav({sdr_console_auxi({{"RadioCenterFreq", "7100000"},
                                {"SampleRate", "250000"},
                                {"UTC", "31-02-2024 06:15:00"},
                                {"BitsPerSample", "16"}})}),
         Outcome::fails, {}},
        {"sdr_console_frequency_beyond_64_bits_fails", "a.wav",
         wav({sdr_console_auxi({{"RadioCenterFreq", "99999999999999999999"},
                                {"SampleRate", "250000"},
                                {"UTC", "15-03-2024 06:15:00"},
                                {"BitsPerSample", "16"}})}),
         Outcome::fails, {}},
        {"sdr_console_odd_length_fails", "a.wav",
         wav({wav_chunk("auxi", sdr_console_auxi(7100000, 250000, kStart).body + "x")}), Outcome::fails, {}},
        {"sdr_console_of_exactly_42_bytes_is_ignored", "a.wav",
         wav({wav_chunk("auxi", utf16le("<?xml version=\"1.0\"?>"))}), Outcome::built,
         plain(std::nullopt, std::nullopt, 192000, std::nullopt, 44 + 8 + 42)},

        // WinRad and SpectraVue.
        {"winrad_milliseconds_count_as_microseconds", "a.wav", wav({winrad}), Outcome::built,
         plain("WinRad", 7100000, 192000, "2024-03-15 06:15:00.000250", 44 + 8 + 164)},
        {"winrad_year_2000_ends_the_parse", "a.wav", wav({winrad_auxi(winrad_time(2000), 7100000)}), Outcome::built,
         plain_with(std::nullopt, 7100000, 192000, std::nullopt, [](ExpectedHeader& e) { e.data_start_pos.reset(); })},
        {"winrad_year_3000_ends_the_parse", "a.wav", wav({winrad_auxi(winrad_time(3000), 7100000)}), Outcome::built,
         plain_with(std::nullopt, 7100000, 192000, std::nullopt, [](ExpectedHeader& e) { e.data_start_pos.reset(); })},
        {"winrad_year_2001", "a.wav", wav({winrad_auxi(winrad_time(2001), 7100000)}), Outcome::built,
         plain("WinRad", 7100000, 192000, "2001-03-15 06:15:00.000250", 216)},
        {"winrad_year_2999", "a.wav", wav({winrad_auxi(winrad_time(2999), 7100000)}), Outcome::built,
         plain("WinRad", 7100000, 192000, "2999-03-15 06:15:00.000250", 216)},
        {"winrad_month_13_fails", "a.wav", wav({winrad_auxi(winrad_time(2024, 13), 7100000)}), Outcome::fails, {}},
        {"spectravue", "a.wav", wav({spectravue_auxi(winrad_time(2024), 9600000)}), Outcome::built,
         plain("SpectraVue", 9600000, 192000, "2024-03-15 06:15:00.000250", 44 + 8 + 72)},
        {"spectravue_april_31_fails", "a.wav", wav({spectravue_auxi(winrad_time(2024, 4, 31), 9600000)}),
         Outcome::fails, {}},
        {"spectravue_year_0_fails", "a.wav", wav({spectravue_auxi(winrad_time(0), 9600000)}), Outcome::fails, {}},
        {"later_vendor_chunk_wins", "a.wav", wav({rcvr_chunk(7100000, 3, kPerseusStart), winrad}), Outcome::built,
         plain("WinRad", 7100000, 1000000, "2024-03-15 06:15:00.000250", 64 + 8 + 164)},
        {"vendor_chunk_without_data_offset_is_refused", "a.wav",
         wav({rcvr_chunk(7100000, 3, kPerseusStart), winrad_auxi(winrad_time(1999), 9600000)}), Outcome::built,
         plain_with(std::nullopt, 9600000, 1000000, kStartText, [](ExpectedHeader& e) { e.data_start_pos.reset(); })},

        // WinRad recordings beyond 4 GiB: the samples run to the end of the file.
        {"winrad_large_counts_frames_from_the_size", "a.wav", wav_spec(winrad_large_spec({winrad})), Outcome::built,
         winrad_large("WinRad", 216)},
        {"winrad_large_with_part_frame", "a.wav",
         wav_spec([&] {
             // Two stray bytes make 1,000,002 bytes up to the end of the file, no multiple of the
             // 4-byte frame. The 250,000 whole frames are still counted, but the format is
             // dropped.
             WavSpec s = winrad_large_spec({winrad});
             s.trailing_bytes = "xx";
             return s;
         }()),
         Outcome::built, winrad_large(std::nullopt, 216)},
        {"winrad_large_skips_one_elad_chunk", "a.wav",
         wav_spec([&] {
             // The chunk adds 8 + 12 = 20 bytes, as much as five 4-byte frames, so with five
             // frames fewer the file has the same size as without the chunk.
             WavSpec s = winrad_large_spec({winrad, wav_chunk("elad", std::string(12, 'e'))});
             s.frames -= 5;  // keeps the file at a whole number of frames
             return s;
         }()),
         Outcome::built, [] {
             // From 236 to the end of the file are 999,980 bytes, hence 249,995 frames. In the
             // next row a "junk" chunk stands in the same place and costs both format and offset,
             // so the skip depends on the chunk name.
             ExpectedHeader e = winrad_large("WinRad", 216 + 8 + 12);
             e.frames = 249995;
             return e;
         }()},
        {"winrad_large_needs_data_next", "a.wav",
         wav_spec(winrad_large_spec({winrad, wav_chunk("junk", std::string(4, 'j'))})), Outcome::built,
         winrad_large(std::nullopt, std::nullopt)},
        {"winrad_large_one_channel_fails", "a.wav", wav_spec(winrad_large_spec({winrad}, 1)), Outcome::fails, {}},
        {"winrad_large_then_sdrsharp_name", "2024_03_15/06-15-00_9600000hz.wav", wav_spec(winrad_large_spec({winrad})),
         Outcome::built, [] {
             // Here the file name wins over the WinRad chunk: it supplies format, frequency and
             // start, while rate, frame count and offset stay. The 250 microseconds vanish because
             // the name holds whole seconds. In the last row of the table, a Perseus chunk beats
             // an SDRconnect name instead.
             ExpectedHeader e = winrad_large("SDR#", 216);
             e.center_frequency_hz = 9600000;
             e.start = kStartText;
             e.info = "date from filename & path";
             return e;
         }(),
         Json{{"sdrsharp_filenametime_mode", "UTC"}}},

        // The walk.
        {"rf64_without_vendor_chunk", "a.wav", wav_with({}, [](WavSpec& s) { s.container = WavContainer::rf64; }),
         Outcome::built, plain(std::nullopt, std::nullopt, 192000, std::nullopt, 12 + 8 + 28 + 8 + 16 + 8)},
        {"rf64_with_perseus", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.container = WavContainer::rf64; }),
         Outcome::built, plain("Perseus SDR", 7100000, 1000000, kStartText, 80 + 20)},
        // After a 17-byte "fmt " the walk reads the next header at 37, libsndfile (which
        // pads) at 38; the bridge at 37 takes both to the "rcvr" at 146.
        {"odd_fmt_size_has_no_pad_byte", "a.wav",
         wav_with({pad_byte_bridge(), rcvr_chunk(7100000, 3, kPerseusStart)},
                  [](WavSpec& s) { s.fmt_size = 17; }),
         Outcome::built, plain("Perseus SDR", 7100000, 1000000, kStartText, 146 + 20 + 8)},
        {"vendor_chunk_after_data_is_not_read", "a.wav",
         wav_with({}, [&](WavSpec& s) { s.chunks_after_data = {winrad}; }), Outcome::built,
         plain(std::nullopt, std::nullopt, 192000, std::nullopt, 44)},
        {"unknown_chunks_are_skipped", "a.wav",
         wav({wav_chunk("LIST", std::string(26, 'l')), rcvr_chunk(7100000, 3, kPerseusStart)}), Outcome::built,
         plain("Perseus SDR", 7100000, 1000000, kStartText, 44 + 34 + 20)},
        {"chunk_id_not_utf8_fails", "a.wav", wav({wav_chunk("\xff\xfe\xfd\xfc", "abcd")}), Outcome::fails, {}},
        {"no_vendor_chunk_no_vendor_name", "recording.wav", wav(), Outcome::built,
         plain(std::nullopt, std::nullopt, 192000, std::nullopt, 44)},
        {"not_a_riff_file", "a.wav", write_aiff, Outcome::built,
         plain_with(std::nullopt, std::nullopt, 48000, std::nullopt, [](ExpectedHeader& e) { e.data_start_pos.reset(); })},
        {"not_a_sound_file_fails", "a.wav",
         [](const std::filesystem::path& p) {
             // libsndfile finds no known header in 200 equal letters. The empty result is enough,
             // since a failing row needs no offset.
             write_file(p, std::string(200, 'x'));
             return WrittenWav{};
         },
         Outcome::fails, {}},
        {"ulaw_samples_fail", "a.wav",
         wav_with({rcvr_chunk(7100000, 3, kPerseusStart)}, [](WavSpec& s) { s.subtype = "ULAW"; }), Outcome::fails, {}},

        // SDRconnect names: always UTC.
        {"sdrconnect_name", "SDRconnect_IQ_20240315_061500_9600000Hz.wav", wav(), Outcome::built,
         plain("SDRconnect", 9600000, 192000, kStartText, 44)},
        {"sdrconnect_name_utc_in_utc_mode", "SDRconnect_IQ_20240315_061500_9600000Hz.wav", wav(), Outcome::built,
         plain("SDRconnect", 9600000, 192000, kStartText, 44), Json{{"sdrsharp_filenametime_mode", "UTC"}}},
        {"sdrconnect_name_without_hz", "SDRconnect_IQ_20240315_061500_x.wav", wav(), Outcome::built,
         plain(std::nullopt, std::nullopt, 192000, kStartText, 44)},
        {"sdrconnect_name_without_frequency_fails", "SDRconnect_IQ_20240315_061500.wav", wav(), Outcome::fails, {}},
        {"sdrconnect_name_bad_month_fails", "SDRconnect_IQ_20241315_061500_9600000Hz.wav", wav(), Outcome::fails, {}},
        {"sdrconnect_name_bad_frequency_fails", "SDRconnect_IQ_20240315_061500_96k00Hz.wav", wav(), Outcome::fails,
         {}},
        {"vendor_chunk_beats_name", "SDRconnect_IQ_20240315_061500_9600000Hz.wav",
         wav({rcvr_chunk(7100000, 3, kPerseusStart + 60)}), Outcome::built,
         plain("Perseus SDR", 7100000, 1000000, "2024-03-15 06:16:00.000000", 64)},
    };
    return cases;
}

// SDR# names: the clock time of the name on the date of the file time (or of the
// folder), one hour long, last written 2024-03-15 08:00 local time at UTC+1.
std::vector<WavCase> sdrsharp_cases() {
    // An hour at 1000 Hz is 3,600,000 frames; the low rate keeps the file small for its length.
    // The length matters for the date, because a file last written at 00:30 may have begun the day
    // before.
    const auto hour_long = [] {
        WavSpec s = base_spec();
        s.sampling_rate_hz = 1000;
        s.frames = 3600000;
        s.sparse_samples = true;
        return s;
    };
    // An hour before 08:00 local time is still March 15. The row for the day before uses 23:30 UTC
    // on March 14: the local clock then shows 00:30 on March 15, but the recording began on March
    // 14, the date expected.
    const UtcTime written = utc_time(2024, 3, 15, 7, 0, 0);
    // These files have no vendor chunks, so the offset is 44 and the frequency comes from the
    // name. The info text shows whether the date came from the folder or from the file time.
    const auto expected = [](std::optional<std::string> start, std::string info) {
        ExpectedHeader e = plain("SDR#", 9600000, 1000, std::move(start), 44);
        e.frames = 3600000;
        e.info = std::move(info);
        return e;
    };
    const Json utc_mode{{"sdrsharp_filenametime_mode", "UTC"}};
    // A JSON false, not a text. It gives the same start as UTC mode, which takes the 06:15:00 of
    // the name as it stands.
    const Json false_mode{{"sdrsharp_filenametime_mode", false}};
    // With local time one hour ahead, 06:15:00 becomes 05:15:00 UTC. Passing no settings gives the
    // same, but an empty settings object makes an SDR# name fail, though not the Perseus file in
    // wav_cases().
    const Json local_mode{{"sdrsharp_filenametime_mode", "LOCAL"}};
    // The parts are hour, minute and second. 2024-03-15_9600000hz.wav has the same shape and fails
    // because 2024 is read as the hour.
    const std::string name = "06-15-00_9600000Hz.wav";
    // The last value of a row is the file time. The rows with a valid folder date set it to 2030,
    // which would show in the start if the folder were passed over. The folders 2024_13_01 and
    // 2024_03 give no date, so those rows fall back to the file time.
    return {
        {"sdrsharp_folder_date_utc_mode", "2024_03_15/" + name, wav_spec(hour_long()), Outcome::built,
         expected(kStartText, "date from filename & path"), utc_mode, utc_time(2030, 1, 1)},
        {"sdrsharp_folder_date_local_mode", "2024_03_15/" + name, wav_spec(hour_long()), Outcome::built,
         expected("2024-03-15 05:15:00.000000", "date from filename & path"), local_mode, utc_time(2030, 6, 1)},
        {"sdrsharp_no_settings_is_local", "recordings/" + name, wav_spec(hour_long()), Outcome::built,
         expected("2024-03-15 05:15:00.000000", "date from filename"), std::nullopt, written},
        {"sdrsharp_local_mode", "recordings/" + name, wav_spec(hour_long()), Outcome::built,
         expected("2024-03-15 05:15:00.000000", "date from filename"), local_mode, written},
        {"sdrsharp_utc_mode", "recordings/" + name, wav_spec(hour_long()), Outcome::built,
         expected(kStartText, "date from filename"), utc_mode, written},
        {"sdrsharp_false_mode_is_utc", "recordings/" + name, wav_spec(hour_long()), Outcome::built,
         expected(kStartText, "date from filename"), false_mode, written},
        {"sdrsharp_recording_began_the_day_before", "recordings/" + name, wav_spec(hour_long()), Outcome::built,
         expected("2024-03-14 06:15:00.000000", "date from filename"), utc_mode, utc_time(2024, 3, 14, 23, 30, 0)},
        {"sdrsharp_bad_folder_date_is_ignored", "2024_13_01/" + name, wav_spec(hour_long()), Outcome::built,
         expected(kStartText, "date from filename"), utc_mode, written},
        {"sdrsharp_folder_with_two_parts_is_ignored", "2024_03/" + name, wav_spec(hour_long()), Outcome::built,
         expected(kStartText, "date from filename"), utc_mode, written},
        {"sdrsharp_settings_without_mode_fail", "recordings/" + name, wav_spec(hour_long()), Outcome::fails, {},
         Json::object(), written},
        {"sdrsharp_hour_2024_fails", "2024-03-15_9600000hz.wav", wav_spec(hour_long()), Outcome::fails, {}, utc_mode,
         written},
        {"sdrsharp_three_parts_fail", "a_b-c_9600000hz.wav", wav_spec(hour_long()), Outcome::fails, {}, utc_mode, written},
        {"sdrsharp_minute_60_fails", "06-60-00_9600000hz.wav", wav_spec(hour_long()), Outcome::fails, {}, utc_mode,
         written},
    };
}


class WavHeaderTable : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavHeaderTable, IdentifiesTheRecording) {
    const WavCase& c = GetParam();
    // In a POSIX zone string the sign counts hours west, so XXX-1 is one hour ahead of UTC,
    // without summer time. It must be in force before the header is parsed, because SDR# names are
    // read as local time by default.
    const ScopedTimeZone utc_plus_one("XXX-1");
    TempDir dir;
    const std::filesystem::path path = dir / c.file_name;
    // Some names carry a folder, such as 2024_03_15/, which must exist before the writer opens the
    // file.
    std::filesystem::create_directories(path.parent_path());
    const WrittenWav written = c.write(path);
    // This has to follow the write, which would set the time to now.
    if (c.modified) set_modification_time(path, *c.modified);
    // Null and an empty object are different inputs: for SDR# names the first means local time and
    // the second is an error.
    const Json* settings = c.settings ? &*c.settings : nullptr;

    if (c.outcome == Outcome::fails) {
        EXPECT_THROW(SdrWavHeader(path.string(), settings), SdrWavHeaderError);
        return;
    }
    const SdrWavHeader header(path.string(), settings);
    ExpectedHeader expected = c.expected;
    // An empty offset does not equal -1, so rows that expect no offset keep it empty.
    if (expected.data_start_pos == kWrittenOffset) expected.data_start_pos = written.data_start_pos;
    expect_header(header, expected);
    EXPECT_EQ(header.file_size_bytes, static_cast<std::int64_t>(std::filesystem::file_size(path)));
}


// case_label supplies the end of the test name. GoogleTest wants it unique within the suite and
// made of letters, digits and underscores, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Vendors, WavHeaderTable, ::testing::ValuesIn(wav_cases()), case_label);
INSTANTIATE_TEST_SUITE_P(SdrSharpNames, WavHeaderTable, ::testing::ValuesIn(sdrsharp_cases()), case_label);

}  // namespace
}  // namespace brellix::test
