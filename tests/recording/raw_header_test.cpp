// Raw I/Q recordings: the "iq_" and gqrx names and Linrad files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "header_expectations.h"

namespace brellix::test {
namespace {

using Json = nlohmann::ordered_json;

// Local time of the table: UTC+2.
const char* const kZone = "XXX-2";
// Used by rows whose name has no date, where the modification time stands for the end of the
// recording.
const UtcTime kModified = utc_time(2024, 3, 1, 12, 0, 0);

// A file of `size` bytes in total that begins with `head`; an empty head leaves the name as the
// sole source of information. Both are captured by value, as the writer runs after the table is
// built.
HeaderCase::Writer sparse(std::int64_t size, std::string head = {}) {
    return [=](const std::filesystem::path& p) { write_sparse_file(p, head, size); };
}

// Here the size counts the samples alone; the 41 bytes of header are added to it.
HeaderCase::Writer linrad(LinradHeader header, std::int64_t data_bytes) {
    return [=](const std::filesystem::path& p) {
        write_sparse_file(p, linrad_header(header), 41 + data_bytes);
    };
}

// These files have no header, so the data starts at 0. A name without a frequency tag is expected
// to leave the centre empty, not 0.
ExpectedHeader raw(std::string subtype, int channels, std::int64_t frames, std::optional<std::int64_t> center,
                   std::int64_t rate, std::string start) {
    ExpectedHeader e;
    e.format = "raw_iq";
    e.subtype = std::move(subtype);
    e.num_iq_channels = channels;
    e.frames = frames;
    e.center_frequency_hz = center;
    e.sampling_rate_hz = rate;
    e.start = std::move(start);
    e.data_start_pos = 0;
    return e;
}

// Rate and sample type are the same for all Linrad rows; the samples follow the 41-byte header.
ExpectedHeader linrad_expected(std::string format, int channels, std::int64_t frames, std::int64_t center,
                               std::string start) {
    ExpectedHeader e;
    e.format = std::move(format);
    e.subtype = "PCM_16";
    e.num_iq_channels = channels;
    e.frames = frames;
    e.center_frequency_hz = center;
    e.sampling_rate_hz = 48000;
    e.start = std::move(start);
    e.data_start_pos = 41;
    return e;
}

// The quarter second is exact in binary, so the microseconds can be compared as text. 1.001 MHz is
// not: times a million it falls just below 1001000 and is truncated to 1000999.
LinradHeader linrad_fields(std::uint32_t rf_channels = 1) {
    LinradHeader h;
    h.timestamp = 1709294400.25;  // 2024-03-01 12:00:00.25 UTC
    h.center_mhz = 1.001;
    h.rx_rf_channels = rf_channels;
    h.sampling_rate_hz = 48000;
    return h;
}

// `change` runs right here on a copy, so it may refer to locals of the caller.
template <typename Change>
LinradHeader linrad_fields_with(Change change) {
    LinradHeader h = linrad_fields();
    change(h);
    return h;
}

// Frames are whole I/Q pairs: 400 bytes of 24-bit samples at 6 bytes per pair give 66, with 4
// bytes left over. The channel tag is read as one digit, so ch12 means 1 and ch2x means 2. When a
// tag is repeated the last one counts: rate 1000, centre 7 and 13:00 local time, which is 11:00
// UTC.
std::vector<HeaderCase> raw_cases() {
    // Two channels of 16-bit pairs take 8 bytes per frame, so the 8000006 bytes used with this
    // name are 1000000 frames and 6 ignored bytes.
    const std::string iq_name = "iq_pcm16_ch2_cf1000000_sr250000_dt20240301-120000.raw";
    // 12:00 in the name is local time at UTC+2, so the header must say 10:00.
    const ExpectedHeader iq_local = raw("PCM_16", 2, 1000000, 1000000, 250000, "2024-03-01 10:00:00.000000");
    // The same name taken as UTC. Any mode other than "LOCAL" that the table tries, even a JSON
    // false, leads here. Settings that lack the mode fail, also for an "iq_" name without a date,
    // but Linrad files never ask for it.
    const ExpectedHeader iq_utc = raw("PCM_16", 2, 1000000, 1000000, 250000, "2024-03-01 12:00:00.000000");
    // Both values are captured by reference below, which holds because linrad_fields_with() calls
    // the lambda before it returns.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Without a date the start is the modification time less the duration: 3840000 bytes are
    // 480000 float pairs, 10 seconds at 48000, so 11:59:50. One frame at rate 3 lasts a third of a
    // second and must not be rounded away. A Linrad file needs the marker of four 0xff bytes, and
    // an "iq_" name takes precedence over it. Its header may end at 40 bytes and then has 0
    // frames; 39 are too few. RF channel counts other than 2 are read as one: 802 bytes at 4 per
    // frame are 200 frames.
    return {
        // "iq_" names; the time of the name is local without settings and in "LOCAL" mode.
        {"iq_name_local_without_settings", iq_name, sparse(8000006), Outcome::built, iq_local},
        {"iq_name_local_mode", iq_name, sparse(8000006), Outcome::built, iq_local,
         Json{{"sdrsharp_filenametime_mode", "LOCAL"}}},
        {"iq_name_utc_mode", iq_name, sparse(8000006), Outcome::built, iq_utc,
         Json{{"sdrsharp_filenametime_mode", "UTC"}}},
        {"iq_name_false_mode_is_utc", iq_name, sparse(8000006), Outcome::built, iq_utc,
         Json{{"sdrsharp_filenametime_mode", false}}},
        {"iq_name_settings_without_mode_fail", iq_name, sparse(8000006), Outcome::fails, {}, Json::object()},
        {"iq_name_in_capitals_starts_at_modification", "IQ_FLOAT_SR48000.RAW", sparse(3840000), Outcome::built,
         raw("FLOAT", 1, 480000, std::nullopt, 48000, "2024-03-01 11:59:50.000000"), std::nullopt, kModified},
        {"iq_name_modification_start_keeps_fractions", "iq_pcm16_sr3.raw", sparse(4), Outcome::built,
         raw("PCM_16", 1, 1, std::nullopt, 3, "2024-03-01 11:59:59.666667"), std::nullopt, kModified},
        {"iq_name_settings_without_mode_fail_without_date", "iq_float_sr48000.raw", sparse(800), Outcome::fails, {},
         Json::object(), kModified},
        {"iq_channel_tag_reads_one_digit", "iq_pcm16_ch12_sr1000_dt20240301-120000.raw", sparse(400),
         Outcome::built, raw("PCM_16", 1, 100, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_channel_tag_ignores_the_rest", "iq_pcm16_ch2x_sr1000_dt20240301-120000.raw", sparse(400),
         Outcome::built, raw("PCM_16", 2, 50, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_later_tag_wins", "iq_pcms8_sr1_cf5_sr1000_cf7_dt20240301-120000_x_dt20240301-130000.raw", sparse(400),
         Outcome::built, raw("PCM_S8", 1, 200, 7, 1000, "2024-03-01 11:00:00.000000")},
        {"iq_every_sample_type_pcmu8", "iq_pcmu8_sr1000_dt20240301-120000.raw", sparse(400), Outcome::built,
         raw("PCM_U8", 1, 200, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_every_sample_type_pcm24", "iq_pcm24_sr1000_dt20240301-120000.raw", sparse(400), Outcome::built,
         raw("PCM_24", 1, 66, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_every_sample_type_pcms32", "iq_pcms32_sr1000_dt20240301-120000.raw", sparse(400), Outcome::built,
         raw("PCM_32", 1, 50, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_every_sample_type_double", "iq_double_sr1000_dt20240301-120000.raw", sparse(400), Outcome::built,
         raw("DOUBLE", 1, 25, std::nullopt, 1000, "2024-03-01 10:00:00.000000")},
        {"iq_without_rate_fails", "iq_pcm16_cf1000000.raw", sparse(400), Outcome::fails, {}, std::nullopt,
         kModified},
        {"iq_without_rate_but_with_date_fails", "iq_pcm16_dt20240301-120000.raw", sparse(400), Outcome::fails, {}},
        {"iq_unknown_type_fails", "iq_int16_sr48000.raw", sparse(400), Outcome::fails, {}},
        {"iq_missing_type_fails", "iq.raw", sparse(400), Outcome::fails, {}},
        {"iq_channel_0_fails", "iq_pcm16_ch0_sr1000.raw", sparse(400), Outcome::fails, {}},
        {"iq_channel_without_digit_fails", "iq_pcm16_chx_sr1000.raw", sparse(400), Outcome::fails, {}},
        {"iq_channel_tag_alone_fails", "iq_pcm16_ch_sr1000.raw", sparse(400), Outcome::fails, {}},
        {"iq_frequency_not_integer_fails", "iq_pcm16_cf7.1e6_sr1000.raw", sparse(400), Outcome::fails, {}},
        {"iq_rate_0_fails", "iq_pcm16_sr0_dt20240301-120000.raw", sparse(400), Outcome::fails, {}},
        {"iq_negative_rate_fails", "iq_pcm16_sr-1000_dt20240301-120000.raw", sparse(400), Outcome::fails, {}},
        {"iq_rate_beyond_64_bits_fails", "iq_pcm16_sr99999999999999999999.raw", sparse(400), Outcome::fails, {}},
        {"iq_date_that_does_not_exist_fails", "iq_pcm16_sr1000_dt20240230-120000.raw", sparse(400), Outcome::fails,
         {}},
        {"iq_date_of_wrong_form_fails", "iq_pcm16_sr1000_dt2024030-1200.raw", sparse(400), Outcome::fails, {}},
        {"iq_name_beats_linrad_marker", "iq_pcm16_sr48000_dt20240301-120000.raw",
         sparse(400, std::string(4, '\xff')), Outcome::built,
         raw("PCM_16", 1, 100, std::nullopt, 48000, "2024-03-01 10:00:00.000000")},

        // gqrx names.
        {"gqrx_name", "gqrx_20240301_120000_7100000_192000_fc.raw", sparse(15360000), Outcome::built,
         raw("FLOAT", 1, 1920000, 7100000, 192000, "2024-03-01 10:00:00.000000")},
        {"gqrx_name_utc_mode", "gqrx_20240301_120000_7100000_192000.raw", sparse(15360004), Outcome::built,
         raw("FLOAT", 1, 1920000, 7100000, 192000, "2024-03-01 12:00:00.000000"),
         Json{{"sdrsharp_filenametime_mode", "UTC"}}},
        {"gqrx_name_without_rate_fails", "gqrx_20240301_120000_7100000.raw", sparse(800), Outcome::fails, {}},
        {"gqrx_name_bad_time_fails", "gqrx_20240301_126000_7100000_192000.raw", sparse(800), Outcome::fails, {}},
        {"gqrx_name_bad_frequency_fails", "gqrx_20240301_120000_7.1MHz_192000.raw", sparse(800), Outcome::fails, {}},
        {"gqrx_settings_without_mode_fail", "gqrx_20240301_120000_7100000_192000.raw", sparse(800), Outcome::fails,
         {}, Json::object()},

        // Linrad files: any other name whose content starts with the marker.
        {"linrad_two_channels", "data.raw", linrad(linrad_fields(2), 800), Outcome::built,
         linrad_expected("Linrad-dual", 2, 100, 1000999, "2024-03-01 12:00:00.250000")},
        {"linrad_one_channel", "data.raw", linrad(linrad_fields(1), 800), Outcome::built,
         linrad_expected("Linrad", 1, 200, 1000999, "2024-03-01 12:00:00.250000")},
        {"linrad_four_rf_channels_is_one", "data.raw", linrad(linrad_fields(4), 802), Outcome::built,
         linrad_expected("Linrad", 1, 200, 1000999, "2024-03-01 12:00:00.250000")},
        {"linrad_settings_are_not_needed", "DATA.RAW", linrad(linrad_fields(1), 800), Outcome::built,
         linrad_expected("Linrad", 1, 200, 1000999, "2024-03-01 12:00:00.250000"), Json::object()},
        {"linrad_before_1970", "data.raw", linrad(linrad_fields_with([](LinradHeader& h) { h.timestamp = -0.25; }), 8),
         Outcome::built, linrad_expected("Linrad", 1, 2, 1000999, "1969-12-31 23:59:59.750000")},
        {"linrad_header_without_samples", "data.raw",
         [](const std::filesystem::path& p) { write_file(p, linrad_header(linrad_fields()).substr(0, 40)); },
         Outcome::built, linrad_expected("Linrad", 1, 0, 1000999, "2024-03-01 12:00:00.250000")},
        {"linrad_truncated_header_fails", "data.raw",
         [](const std::filesystem::path& p) { write_file(p, linrad_header(linrad_fields()).substr(0, 39)); },
         Outcome::fails, {}},
        {"linrad_time_not_a_number_fails", "data.raw",
         linrad(linrad_fields_with([&](LinradHeader& h) { h.timestamp = nan; }), 8), Outcome::fails, {}},
        {"linrad_time_beyond_year_9999_fails", "data.raw",
         linrad(linrad_fields_with([](LinradHeader& h) { h.timestamp = 1e12; }), 8), Outcome::fails, {}},
        {"linrad_infinite_frequency_fails", "data.raw",
         linrad(linrad_fields_with([&](LinradHeader& h) { h.center_mhz = inf; }), 8), Outcome::fails, {}},
        {"linrad_frequency_beyond_64_bits_fails", "data.raw",
         linrad(linrad_fields_with([](LinradHeader& h) { h.center_mhz = 1e14; }), 8), Outcome::fails, {}},
        {"linrad_rate_0_fails", "data.raw", linrad(linrad_fields_with([](LinradHeader& h) { h.sampling_rate_hz = 0; }), 8),
         Outcome::fails, {}},
        {"raw_without_marker_fails", "data.raw", sparse(400, "\xff\xff\xff\xfe"), Outcome::fails, {}},
        {"raw_shorter_than_the_marker_fails", "data.raw",
         [](const std::filesystem::path& p) { write_file(p, "\xff\xff\xff"); }, Outcome::fails, {}},
    };
}

class RawHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

// In a POSIX rule the sign is reversed, so the zone "XXX-2" is two hours ahead of UTC. Dated names
// depend on it; Linrad times and modification times do not.
TEST_P(RawHeaderTable, IdentifiesTheRecording) { check_header_case(GetParam(), kZone); }

// A new row needs a label not yet used in this table, as the labels serve as test names.
INSTANTIATE_TEST_SUITE_P(Raw, RawHeaderTable, ::testing::ValuesIn(raw_cases()), case_label);

}  // namespace
}  // namespace brellix::test
