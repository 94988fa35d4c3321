/*
 * Pins the figures behind the pass band: parameter keys, the band a demodulator starts with, the
 * band a preset gives and the texts shown. A band is a centre and a full width in Hz, so its edges
 * are the centre plus and minus half the width. Preset bands are compared after the same rounding
 * that the second test checks on its own.
 */
#include "player/bandpass_rules.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

TEST(BandpassRules, KeysDefaultsAndPresetsByDemodulator) {
    EXPECT_EQ(parameter_key("center", "AM"), "center");
    EXPECT_EQ(parameter_key("center", "SAM"), "center");
    EXPECT_EQ(parameter_key("bandwidth", "FSAM"), "bandwidth");
    EXPECT_EQ(parameter_key("center", "USB"), "center-USB");
    EXPECT_EQ(parameter_key("bandwidth", "FM"), "bandwidth-FM");
    EXPECT_EQ(parameter_key("bandwidth", "DSB"), "bandwidth-DSB");

    // The unknown name XYZ gets the same band as AM.
    const std::pair<const char*, PassBand> defaults[] = {{"USB", {1750, 3480}}, {"LSB", {-1750, 3480}},
                                                         {"DSB", {0, 3480}},    {"FM", {0, 150000}},
                                                         {"AM", {0, 7000}},     {"FSAM", {0, 7000}},
                                                         {"XYZ", {0, 7000}}};
    for (const auto& [demodulator, band] : defaults) EXPECT_EQ(default_pass_band(demodulator), band) << demodulator;

    // Presets after the rounding of the editor.
    struct Case {
        const char* demodulator;
        double width;
        PassBand band;
    };
    // For USB the preset width becomes the upper edge: 3500 gives 1760 ± 1740, so 20 to 3500 Hz.
    // For AM, SAM, DSB and FM it counts for one side, so the band is twice as wide.
    const Case presets[] = {{"USB", 2000, {1010, 1980}}, {"USB", 3500, {1760, 3480}}, {"USB", 4500, {2260, 4480}},
                            {"USB", 6000, {3010, 5980}}, {"LSB", 3500, {-1760, 3480}}, {"AM", 2000, {0, 4000}},
                            {"SAM", 3500, {0, 7000}},    {"DSB", 3500, {0, 7000}},     {"AM", 6000, {0, 12000}},
                            {"FM", 25000, {0, 50000}},   {"FM", 75000, {0, 150000}},   {"FM", 90000, {0, 180000}}};
    for (const auto& c : presets)
        EXPECT_EQ(rounded_pass_band(preset_pass_band(c.demodulator, c.width)), c.band) << c.demodulator << c.width;
}

TEST(BandpassRules, HalvesGoToTheEvenNeighbour) {
    // The centre goes to tens and the width to twenties, which keeps both edges on tens: 1755 is
    // 175.5 steps and becomes 176, 3490 is 174.5 steps and becomes 174.
    EXPECT_EQ(rounded_pass_band({1755, 3490}), (PassBand{1760, 3480}));
    EXPECT_EQ(rounded_pass_band({1765, 3510}), (PassBand{1760, 3520}));
    EXPECT_EQ(rounded_pass_band({-1755, 3500}), (PassBand{-1760, 3500}));
    EXPECT_EQ(rounded_notch_center(25), 20);
    EXPECT_EQ(rounded_notch_center(35), 40);
    EXPECT_EQ(rounded_notch_center(-25), -20);
}

TEST(BandpassRules, StatusTexts) {
    EXPECT_EQ(pass_band_status_text({0, 7000}), "Bandpass: -3500..3500 Hz");
    EXPECT_EQ(pass_band_status_text({1760, 3480}), "Bandpass: 20..3500 Hz");
    EXPECT_EQ(pass_band_status_text({-1010, 1980}), "Bandpass: -2000..-20 Hz");
    // The width is passed whole and shown halved.
    EXPECT_EQ(notch_status_text(1230, 200), "Notch: 1230 Hz +/- 100 Hz");
    EXPECT_EQ(notch_status_text(-40, 40), "Notch: -40 Hz +/- 20 Hz");
}

}  // namespace
}  // namespace brellix::player
