// WiNRADIO DDC recordings: centre frequency and local start time from the name,
// stream data from the WAV header.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "header_expectations.h"

namespace brellix::test {
namespace {

// Central European time with its daylight-saving rule.
const char* const kZone = "CET-1CEST,M3.5.0,M10.5.0/3";
// Noon in winter time, one hour ahead of UTC, hence the 11:00:00 in the expected header.
const std::string kTime = "21-03-05_12'00'00";

// The common base of the rows: two 16-bit channels form one I/Q channel, so a frame takes 4 bytes
// and the samples 400.
WavSpec ddc_spec() {
    WavSpec spec;
    spec.sampling_rate_hz = 2000000;
    spec.channels = 2;
    spec.frames = 100;
    return spec;
}

// Applies `change` to a copy of the base. The writer holds that copy by value, because it runs
// long after this function has returned, when the row is tested.
template <typename Change>
HeaderCase::Writer ddc_with(Change change) {
    WavSpec spec = ddc_spec();
    change(spec);
    return [spec](const std::filesystem::path& p) { write_wav(p, spec); };
}

HeaderCase::Writer ddc() {
    return ddc_with([](WavSpec&) {});
}

// The defaults match the unchanged ddc() file. Data start 44 is 12 bytes of RIFF head, 24 of
// format chunk and 8 of data chunk head.
ExpectedHeader ddc_expected(std::int64_t center = 7200000, std::string start = "2021-03-05 11:00:00.000000") {
    ExpectedHeader e;
    e.format = "WiNRADIO-DDC";
    e.center_frequency_hz = center;
    e.sampling_rate_hz = 2000000;
    e.start = std::move(start);
    e.frames = 100;
    e.num_iq_channels = 1;
    e.subtype = "PCM_16";
    e.data_start_pos = 44;
    return e;
}

// Counterpart of ddc_with(): a row states just the fields in which its header departs from the
// default.
template <typename Change>
ExpectedHeader ddc_expected_with(Change change) {
    ExpectedHeader e = ddc_expected();
    change(e);
    return e;
}

// In the name rows, 1.001 times a million is slightly below 1001000 as a double, and truncation
// makes it 1000999. Two-digit years up to 68 belong to 20xx, from 69 on to 19xx. 2021 has no 29
// February, so that name fails. Noon in July is 10:00 UTC, as summer time is two hours ahead. In
// the odd chunk row the 9 bytes are the chunk's 8-byte head and its single byte, with no padding
// after it.
std::vector<HeaderCase> ddc_cases() {
    return {
        // Names.
        {"first_part", "rec-7.200MHz_" + kTime + ".ddc", ddc(), Outcome::built, ddc_expected()},
        {"continuation_part", "rec-7.200MHz_" + kTime + "-^002.ddc", ddc(), Outcome::built, ddc_expected()},
        {"part_0", "rec-7.200MHz_" + kTime + "-^000.ddc", ddc(), Outcome::built, ddc_expected()},
        {"part_with_four_digits", "rec-7.200MHz_" + kTime + "-^1234.DDC", ddc(), Outcome::built, ddc_expected()},
        {"part_with_two_digits_fails", "rec-7.200MHz_" + kTime + "-^02.ddc", ddc(), Outcome::fails, {}},
        {"part_not_a_number_fails", "rec-7.200MHz_" + kTime + "-^0a2.ddc", ddc(), Outcome::fails, {}},
        {"marker_inside_free_text_fails", "a-^b-7.2MHz_" + kTime + ".ddc", ddc(), Outcome::fails, {}},
        {"no_free_text", "7.2mhz_" + kTime + ".ddc", ddc(), Outcome::built, ddc_expected()},
        {"frequency_is_truncated", "rec-1.001MHz_" + kTime + ".ddc", ddc(), Outcome::built, ddc_expected(1000999)},
        {"frequency_with_dashes_before", "my-rec-0.5MHz_" + kTime + ".ddc", ddc(), Outcome::built,
         ddc_expected(500000)},
        {"frequency_not_a_number_fails", "rec-x.yMHz_" + kTime + ".ddc", ddc(), Outcome::fails, {}},
        {"frequency_infinite_fails", "rec-infMHz_" + kTime + ".ddc", ddc(), Outcome::fails, {}},
        {"frequency_beyond_64_bits_fails", "rec-1e20MHz_" + kTime + ".ddc", ddc(), Outcome::fails, {}},
        {"second_mhz_fails", "rec-7.2MHz_" + kTime + "mhz_x.ddc", ddc(), Outcome::fails, {}},
        {"no_mhz_fails", "rec-7.2_" + kTime + ".ddc", ddc(), Outcome::fails, {}},
        {"time_of_wrong_form_fails", "rec-7.2MHz_21-03-05_12-00-00.ddc", ddc(), Outcome::fails, {}},
        {"time_that_does_not_exist_fails", "rec-7.2MHz_21-02-29_12'00'00.ddc", ddc(), Outcome::fails, {}},
        {"year_68_is_2068", "rec-7.2MHz_68-03-05_12'00'00.ddc", ddc(), Outcome::built,
         ddc_expected(7200000, "2068-03-05 11:00:00.000000")},
        {"year_69_is_1969", "rec-7.2MHz_69-03-05_12'00'00.ddc", ddc(), Outcome::built,
         ddc_expected(7200000, "1969-03-05 11:00:00.000000")},
        {"summer_time", "rec-7.2MHz_21-07-05_12'00'00.ddc", ddc(), Outcome::built,
         ddc_expected(7200000, "2021-07-05 10:00:00.000000")},
        {"settings_are_not_used", "rec-7.2MHz_" + kTime + ".ddc", ddc(), Outcome::built, ddc_expected(),
         nlohmann::ordered_json::object()},

        // WAV structure.
        {"four_channels", "rec-7.2MHz_" + kTime + ".ddc", ddc_with([](WavSpec& s) { s.channels = 4; }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) { e.num_iq_channels = 2; })},
        {"pcm_32", "rec-7.2MHz_" + kTime + ".ddc", ddc_with([](WavSpec& s) { s.subtype = "PCM_32"; }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) { e.subtype = "PCM_32"; })},
        {"one_channel_is_refused", "rec-7.2MHz_" + kTime + ".ddc", ddc_with([](WavSpec& s) { s.channels = 1; }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) {
             e.format.reset();
             e.num_iq_channels = 0;
         })},
        {"odd_chunk_has_no_pad_byte", "rec-7.2MHz_" + kTime + ".ddc",
         ddc_with([](WavSpec& s) { s.chunks = {wav_chunk("junk", "j"), pad_byte_bridge()}; }), Outcome::built,
         ddc_expected_with([](ExpectedHeader& e) { e.data_start_pos = 44 + 9 + 109; })},
        {"no_size_counts_frames_to_the_end", "rec-7.2MHz_" + kTime + ".ddc",
         ddc_with([](WavSpec& s) {
             // With this size the frames are counted up to the end of the file: the chunk after
             // the data has 8 + 8 = 16 bytes, which read as 4 more frames and give 104.
             s.riff_size = 0xFFFFFFFF;
             s.chunks_after_data = {wav_chunk("junk", std::string(8, 'j'))};
         }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) { e.frames = 104; })},
        {"no_size_with_part_frame", "rec-7.2MHz_" + kTime + ".ddc",
         ddc_with([](WavSpec& s) {
             // The two extra bytes are half a frame. The rest no longer divides evenly, and the
             // format is withdrawn instead of an error being raised.
             s.riff_size = 0xFFFFFFFF;
             s.trailing_bytes = "xx";
         }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) { e.format.reset(); })},
        {"no_size_one_channel_fails", "rec-7.2MHz_" + kTime + ".ddc",
         ddc_with([](WavSpec& s) {
             // Unlike the one-channel row with a proper size, this combination throws.
             s.riff_size = 0xFFFFFFFF;
             s.channels = 1;
         }),
         Outcome::fails, {}},
        {"rf64", "rec-7.2MHz_" + kTime + ".ddc",
         ddc_with([](WavSpec& s) {
             s.container = WavContainer::rf64;
             s.trailing_bytes = std::string(12, 't');
         }),
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) {
             // The ds64 chunk of RF64 puts 36 bytes before the data, 44 + 36 = 80. The 12 trailing
             // bytes count as 3 frames.
             e.data_start_pos = 80;
             e.frames = 103;
         })},
        {"not_a_riff_file", "rec-7.2MHz_" + kTime + ".ddc",
         [](const std::filesystem::path& p) {
             // An AIFF file is valid sound that libsndfile can describe, so rate, frames and
             // subtype are known, while format and data start, which need the RIFF layout, stay
             // empty.
             SF_INFO info{};
             info.samplerate = 2000000;
             info.channels = 2;
             info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
             SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
             // 200 values are 100 frames of 2 channels; the write call below counts in frames.
             short samples[200] = {};
             sf_writef_short(file, samples, 100);
             // Closing completes the file, which must happen before the header is read.
             sf_close(file);
         },
         Outcome::built, ddc_expected_with([](ExpectedHeader& e) {
             e.format.reset();
             e.data_start_pos.reset();
         })},
        {"not_a_sound_file_fails", "rec-7.2MHz_" + kTime + ".ddc",
         [](const std::filesystem::path& p) { write_file(p, std::string(100, 'x')); }, Outcome::fails, {}},
    };
}

class DdcHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DdcHeaderTable, IdentifiesTheRecording) { check_header_case(GetParam(), kZone); }

// The labels become test names, so they have to be unique within the table and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ddc, DdcHeaderTable, ::testing::ValuesIn(ddc_cases()), case_label);

}  // namespace
}  // namespace brellix::test
