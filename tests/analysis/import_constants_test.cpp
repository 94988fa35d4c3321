// The per-method default parameter sets: their keys in order and their values.

#include <gtest/gtest.h>

#include "analysis/import_constants.h"

namespace brellix {
namespace {

// Comparing the returned list checks the order as well as the presence of the keys, since an
// ordered_json keeps them as they were inserted.
std::vector<std::string> keys_of(const nlohmann::ordered_json& mapping) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : mapping.items()) keys.push_back(key);
    return keys;
}

TEST(ImportConstants, MethodsInOrder) {
    EXPECT_EQ(keys_of(DefaultParameters()), (std::vector<std::string>{"f10k", "f9k", "fmw", "f5k", "f1k", "ffm"}));
    // An unknown method gives a null pointer and no empty set, so a caller has to test the result
    // before using it.
    EXPECT_EQ(default_parameters_of("f2k"), nullptr);
}

// An expected list is the common head, a middle part that depends on the method, and the common
// tail. A key added to the defaults has to be entered here at the same position.
TEST(ImportConstants, DefaultKeysAndValues) {
    const std::vector<std::string> head = {"time_interval_ms", "measurements_per_minute", "fft_resolution_hz"};
    const std::vector<std::string> tail = {"calibration_method",
                                           "calibration_interval_minutes",
                                           "calibration_measurements_per_interval",
                                           "calibration_reference1_hz",
                                           "calibration_reference2_hz",
                                           "calibration_sdr_clock_deviation",
                                           "analysis_name",
                                           "title",
                                           "file_suffix",
                                           "khz_per_channel"};
    // Works on a copy of the head, so the shared lists stay unchanged between calls. For f10k it
    // joins 3 + 7 + 10 = 20 keys.
    auto keys = [&](std::vector<std::string> middle) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const std::vector<std::string> mw = {"off_channel_includes_khz", "dbw_width_multiplier", "noise_bandwidth_khz"};
    // Takes its first list by value for the same reason: mw is extended several times below and
    // must keep its three keys.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> c10 = {"contrast_minimum_10k", "contrast_highlight_10k", "contrast_maximum_10k"};
    const std::vector<std::string> c9 = {"contrast_minimum_9k", "contrast_highlight_9k", "contrast_maximum_9k"};
    // The 10 kHz and 9 kHz sets have the same shape and differ in the suffix of their contrast and
    // hidden channel keys.
    EXPECT_EQ(keys_of(DefaultParameters()["f10k"]), keys(with(with(mw, c10), {"hidden_channels_10k_khz"})));
    EXPECT_EQ(keys_of(DefaultParameters()["f9k"]), keys(with(with(mw, c9), {"hidden_channels_9k_khz"})));
    // The combined set lists the contrasts for 10 kHz first but the hidden channels for 9 kHz
    // first, so the two groups cannot be built in one common order.
    EXPECT_EQ(keys_of(DefaultParameters()["fmw"]),
              keys(with(with(with(mw, c10), c9), {"hidden_channels_9k_khz", "hidden_channels_10k_khz"})));
    // The f5k and f1k sets have neither off-channel stations nor hidden channels, and one set of
    // contrasts serves both.
    const std::vector<std::string> sw = {"dbw_width_multiplier", "noise_bandwidth_khz", "contrast_minimum_sw",
                                         "contrast_highlight_sw", "contrast_maximum_sw"};
    EXPECT_EQ(keys_of(DefaultParameters()["f5k"]), keys(sw));
    EXPECT_EQ(keys_of(DefaultParameters()["f1k"]), keys(sw));

    const auto& f10k = DefaultParameters()["f10k"];
    // The multiples of 90 kHz from 540 to 1530, which are the channels common to the 9 kHz and 10
    // kHz rasters.
    EXPECT_EQ(f10k["hidden_channels_10k_khz"].dump(), "[540,630,720,810,900,990,1080,1170,1260,1350,1440,1530]");
    // Compared as text because a number comparison would also accept the integer 1, which is
    // written without the decimal.
    EXPECT_EQ(f10k["calibration_sdr_clock_deviation"].dump(), "1.0");
    // do_calibration throws on "OFF", so with this default the calibration has to be left out, not
    // run.
    EXPECT_EQ(f10k["calibration_method"], "OFF");
    // The whole set is compared as text, which fixes the order, the values and the number types at
    // once. The references are 76 and 108 MHz, far above the medium-wave ones.
    EXPECT_EQ(DefaultParameters()["ffm"].dump(),
              R"({"time_interval_ms":7500,"measurements_per_minute":600,"fft_resolution_hz":10000,)"
              R"("dbw_width_multiplier":5,"noise_bandwidth_khz":500,"contrast_minimum_fm":4,"contrast_highlight_fm":12,)"
              R"("contrast_maximum_fm":20,"calibration_method":"OFF","calibration_interval_minutes":5,)"
              R"("calibration_measurements_per_interval":2,"calibration_reference1_hz":76000000,)"
              R"("calibration_reference2_hz":108000000,"calibration_sdr_clock_deviation":1.0,"analysis_name":"ffm",)"
              R"("title":"","file_suffix":"","khz_per_channel":100})");
    EXPECT_EQ(DefaultParameters()["f1k"]["contrast_maximum_sw"], 48);
    EXPECT_EQ(DefaultParameters()["f9k"]["fft_resolution_hz"], 500);
    EXPECT_EQ(import_advanced_settings().dump(), R"({"sdrsharp_filenametime_mode":false})");
    // Just the two ends of the list are checked, so a change in its middle would pass unnoticed
    // here.
    EXPECT_EQ(DoNotSaveParameterKeys.front(), "fft_resolution_hz");
    EXPECT_EQ(DoNotSaveParameterKeys.back(), "khz_per_channel");
}

}  // namespace
}  // namespace brellix
