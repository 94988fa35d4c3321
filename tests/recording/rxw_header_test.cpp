// WiNRADIO RXW block files: the header parser and its FILETIME conversion.
#include <gtest/gtest.h>

#include "header_expectations.h"
#include "recording/winradio_rxw.h"

namespace brellix::test {
namespace {

// FILETIME counts 100 ns ticks from 1601-01-01 UTC. The Unix epoch lies 11644473600 seconds later,
// which at 10000000 ticks a second gives this number.
constexpr std::uint64_t kFiletime1970 = 116444736000000000;
// 2024-03-01 12:00:00 UTC.
constexpr std::uint64_t kFiletimeStart = kFiletime1970 + 1709294400ULL * 10000000ULL;

// The valid recording that the cases alter: 100 + 50 + 200 = 350 frames. The later blocks start
// 0.1 s and 0.15 s after the first, so a start taken from the wrong block would show in the
// microseconds.
RxwSpec three_blocks() {
    RxwSpec spec;
    spec.blocks = {{100, std::nullopt, 305, kFiletimeStart, 7100000},
                   {50, std::nullopt, 305, kFiletimeStart + 1000000, 7100000},
                   {200, std::nullopt, 305, kFiletimeStart + 1500000, 7100000}};
    return spec;
}

// Applies the change to a fresh spec and captures the result by value, because the writer outlives
// this call and a change for one case must not reach another.
template <typename Change>
HeaderCase::Writer rxw_with(Change change) {
    RxwSpec spec = three_blocks();
    change(spec);
    return [spec](const std::filesystem::path& p) { write_rxw(p, spec); };
}

HeaderCase::Writer rxw() {
    return rxw_with([](RxwSpec&) {});
}

ExpectedHeader rxw_expected(std::int64_t rate = 1000000, std::string start = "2024-03-01 12:00:00.000000") {
    ExpectedHeader e;
    e.format = "WiNRADIO-RXW-G33";
    e.center_frequency_hz = 7100000;
    e.sampling_rate_hz = rate;
    e.start = std::move(start);
    e.frames = 350;
    e.num_iq_channels = 1;
    e.subtype = "PCM_16";
    e.data_start_pos = 4096;
    return e;
}

// The rate and start cases change blocks[0] alone, so the header must take both from the first
// block. The table case stores {1, 8} three times and still expects 350 frames. An all-ones
// FILETIME lies some 58000 years after 1601, far beyond year 9999.
std::vector<HeaderCase> rxw_cases() {
    return {
        {"three_blocks", "a.rxw", rxw(), Outcome::built, rxw_expected()},
        {"extension_in_capitals", "A.RXW", rxw(), Outcome::built, rxw_expected()},
        {"frames_come_from_the_prefixes", "a.rxw",
         rxw_with([](RxwSpec& s) { s.table = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 8}, {1, 8}, {1, 8}}; }),
         Outcome::built, rxw_expected()},
        {"rate_code_813", "a.rxw", rxw_with([](RxwSpec& s) { s.blocks[0].rate_code = 813; }), Outcome::built,
         rxw_expected(2500000)},
        {"filetime_0_is_1601", "a.rxw", rxw_with([](RxwSpec& s) { s.blocks[0].filetime = 0; }), Outcome::built,
         rxw_expected(1000000, "1601-01-01 00:00:00.000000")},
        {"filetime_beyond_year_9999_fails", "a.rxw",
         rxw_with([](RxwSpec& s) { s.blocks[0].filetime = ~std::uint64_t{0}; }), Outcome::fails, {}},
        {"rate_code_not_in_table_fails", "a.rxw", rxw_with([](RxwSpec& s) { s.blocks[0].rate_code = 100; }),
         Outcome::fails, {}},
        {"other_winradio_id_fails", "a.rxw", rxw_with([](RxwSpec& s) { s.winradio_id = 1; }), Outcome::fails, {}},
        {"other_identification_fails", "a.rxw", rxw_with([](RxwSpec& s) { s.rdx_id = "RDY"; }), Outcome::fails, {}},
        {"identification_not_ascii_fails", "a.rxw", rxw_with([](RxwSpec& s) { s.rdx_id = "\xc3\xa9X"; }),
         Outcome::fails, {}},
        {"more_blocks_promised_than_held_fails", "a.rxw", rxw_with([](RxwSpec& s) { s.end_block = 4; }),
         Outcome::fails, {}},
        {"suffix_offset_beyond_the_file_fails", "a.rxw",
         [](const std::filesystem::path& p) {
             write_rxw(p, three_blocks());
             // At 4 bytes a frame, 350 frames stored from byte 4096 on need at least 5496 bytes,
             // so a cut at 5000 removes the end of the recording.
             std::filesystem::resize_file(p, 5000);
         },
         Outcome::fails, {}},
        {"shorter_than_first_prefix_fails", "a.rxw",
         [](const std::filesystem::path& p) {
             write_rxw(p, three_blocks());
             // Leaves 4 bytes from byte 4096 on, too few for a block prefix.
             std::filesystem::resize_file(p, 4100);
         },
         Outcome::fails, {}},
    };
}

class RxwHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RxwHeaderTable, IdentifiesTheRecording) { check_header_case(GetParam(), "UTC0"); }

INSTANTIATE_TEST_SUITE_P(Rxw, RxwHeaderTable, ::testing::ValuesIn(rxw_cases()), case_label);

// Ten ticks make a microsecond, and the division has to round down before 1970 too: -1 and -10
// ticks both give -1 microsecond, -11 gives -2. Rounding toward zero would turn -1 into 1970-01-01
// 00:00:00.
TEST(RxwFiletime, DropsPartMicrosecondsTowardTheEarlierInstant) {
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970)), "1970-01-01 00:00:00.000000");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970 + 9)), "1970-01-01 00:00:00.000000");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970 + 10)), "1970-01-01 00:00:00.000001");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970 - 1)), "1969-12-31 23:59:59.999999");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970 - 10)), "1969-12-31 23:59:59.999999");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(kFiletime1970 - 11)), "1969-12-31 23:59:59.999998");
    EXPECT_EQ(date_to_string(_filetime_to_datetime(0)), "1601-01-01 00:00:00.000000");
}

// Rates cannot be scaled from one code to another: 305 stands for 1000000, yet 6 stands for 20000
// and not 19672. An unknown code gives no value rather than a rate of zero.
TEST(RxwRateCodes, EveryCodeOnce) {
    EXPECT_EQ(rxw_sampling_rate_g33(305), 1000000);
    EXPECT_EQ(rxw_sampling_rate_g33(6), 20000);
    EXPECT_EQ(rxw_sampling_rate_g33(1220), 4000000);
    EXPECT_EQ(rxw_sampling_rate_g33(100), std::nullopt);
}

}  // namespace
}  // namespace brellix::test
