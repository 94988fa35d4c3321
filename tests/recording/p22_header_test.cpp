// P22 recordings: a 128-byte header, then 32-bit I/Q values of one or two channels.
#include <gtest/gtest.h>

#include <limits>

#include "header_expectations.h"

namespace brellix::test {
namespace {

// A valid header from which the rows depart. With both flags set, the dual flag decides and the
// format is "P22-dual".
P22Header dual_header() {
    P22Header h;
    h.dual_channel_flag = 1;
    h.single_channel_flag = 1;
    h.sampling_rate_index = 0;
    h.center_frequency_hz[0] = 7100000.0;
    h.start_time = 1709294400;  // 2024-03-01 12:00:00 UTC
    return h;
}

template <typename Change>
P22Header header_with(Change change) {
    P22Header h = dual_header();
    change(h);
    return h;
}

// The size is the 128-byte header plus `data_bytes`. A dual frame takes 2 channels * 2 values * 4
// bytes = 16, so 8000000 bytes are 500000 frames; a single channel gives 1000000.
HeaderCase::Writer p22(P22Header header, std::int64_t data_bytes) {
    return [=](const std::filesystem::path& p) { write_sparse_file(p, p22_header(header), 128 + data_bytes); };
}

// The default rate belongs to index 0. Each step of the index doubles it, so index 3 means 250000
// * 8 = 2000000.
ExpectedHeader p22_expected(std::optional<std::string> format, int channels, std::int64_t frames,
                            std::int64_t rate = 250000, std::int64_t center = 7100000) {
    ExpectedHeader e;
    e.format = std::move(format);
    e.num_iq_channels = channels;
    e.frames = frames;
    e.sampling_rate_hz = rate;
    e.center_frequency_hz = center;
    e.start = "2024-03-01 12:00:00.000000";
    e.subtype = "PCM_32";
    e.data_start_pos = 128;
    return e;
}

// Rate index 46 is the first that no longer fits: 250000 * 2^46 is about 1.76e19, above the signed
// 64-bit limit of about 9.22e18, while 45 gives about 8.8e18. A part frame is dropped, so 12 bytes
// at 8 per frame are 1 frame. Headers cut at 97 or 120 bytes fail, whereas a full header without
// samples is a recording of 0 frames.
std::vector<HeaderCase> p22_cases() {
    // The lambdas below capture these two by reference. That works because header_with() runs them
    // at once, while the table is being built. A value that is not finite fails the file even in a
    // frequency slot that is otherwise unused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"dual_channel", "a.p22", p22(dual_header(), 8000000), Outcome::built, p22_expected("P22-dual", 2, 500000)},
        {"single_channel", "A.P22", p22(header_with([](P22Header& h) { h.dual_channel_flag = 0; }), 8000000),
         Outcome::built, p22_expected("P22", 1, 1000000)},
        {"rate_index_3", "a.p22", p22(header_with([](P22Header& h) { h.sampling_rate_index = 3; }), 16),
         Outcome::built, p22_expected("P22-dual", 2, 1, 2000000)},
        {"rate_index_beyond_64_bits_fails", "a.p22",
         p22(header_with([](P22Header& h) { h.sampling_rate_index = 46; }), 16), Outcome::fails, {}},
        {"flags_2_and_255_are_off", "a.p22", p22(header_with([](P22Header& h) {
                                                    // A flag is on just when it is exactly 1. With both
                                                    // off there is no format, and the 16 bytes count as
                                                    // 2 frames of one channel.
                                                    h.dual_channel_flag = 2;
                                                    h.single_channel_flag = 255;
                                                }),
                                                 16),
         Outcome::built, p22_expected(std::nullopt, 1, 2)},
        {"part_frame_is_no_frame", "a.p22", p22(header_with([](P22Header& h) { h.dual_channel_flag = 0; }), 12),
         Outcome::built, p22_expected("P22", 1, 1)},
        {"frequency_is_truncated", "a.p22",
         p22(header_with([](P22Header& h) { h.center_frequency_hz[0] = 7099999.9; }), 16), Outcome::built,
         p22_expected("P22-dual", 2, 1, 250000, 7099999)},
        {"unused_frequency_not_a_number_fails", "a.p22",
         p22(header_with([&](P22Header& h) { h.center_frequency_hz[2] = nan; }), 16), Outcome::fails, {}},
        {"fifth_value_infinite_fails", "a.p22", p22(header_with([&](P22Header& h) { h.value_5 = -inf; }), 16),
         Outcome::fails, {}},
        {"frequency_beyond_64_bits_fails", "a.p22",
         p22(header_with([](P22Header& h) { h.center_frequency_hz[0] = 1e19; }), 16), Outcome::fails, {}},
        {"wrong_identification_fails", "a.p22", p22(header_with([](P22Header& h) { h.header_id = "P22REC02"; }), 16),
         Outcome::fails, {}},
        {"identification_not_utf8_fails", "a.p22",
         p22(header_with([](P22Header& h) { h.header_id = "P22REC\xff\xff"; }), 16), Outcome::fails, {}},
        {"shorter_than_identification_fails", "a.p22",
         [](const std::filesystem::path& p) { write_file(p, "P22REC"); }, Outcome::fails, {}},
        {"shorter_than_fields_fails", "a.p22",
         [](const std::filesystem::path& p) { write_file(p, p22_header(dual_header()).substr(0, 97)); },
         Outcome::fails, {}},
        {"shorter_than_header_fails", "a.p22",
         [](const std::filesystem::path& p) { write_file(p, p22_header(dual_header()).substr(0, 120)); },
         Outcome::fails, {}},
        {"header_without_samples", "a.p22", p22(dual_header(), 0), Outcome::built, p22_expected("P22-dual", 2, 0)},
    };
}

class P22HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

// The start time is stored as seconds since 1970 and needs no local zone; UTC0 is passed because
// the shared check asks for one.
TEST_P(P22HeaderTable, IdentifiesTheRecording) { check_header_case(GetParam(), "UTC0"); }

INSTANTIATE_TEST_SUITE_P(P22, P22HeaderTable, ::testing::ValuesIn(p22_cases()), case_label);

}  // namespace
}  // namespace brellix::test
