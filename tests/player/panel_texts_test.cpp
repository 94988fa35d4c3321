/*
 * Compares the panel's texts for frequencies, times and captions with fixed strings, and the
 * volume curve with a table. The text functions take plain numbers or times and keep no state, so
 * the cases stand alone and their order does not matter.
 */
#include "player/panel_texts.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

TEST(PanelTexts, FrequencyReadOutByDemodulatorAndResolution) {
    struct Case {
        double khz, offset;
        const char* demodulator;
        const char* resolution;
        const char* text;
    };
    // The offset is in hertz and the channel in kHz: 1215 - 0.0123 = 1214.9877. The resolution
    // sets the decimals: "1.0" gives three, "0.1" four, "0.001" six, and an unknown text three.
    const Case cases[] = {
        {999, 12.5, "AM", "1.0", "999 kHz"},  // the channel as it is, whatever offset
        {999.5, 0, "AM", "0.1", "999.5 kHz"},
        {98700, 0, "FM", "1.0", "98.7 MHz"},
        {1215, -12.3, "SAM", "1.0", "1214.988 kHz"},
        {1215, -12.3, "SAM", "0.1", "1214.9877 kHz"},
        {1215, -12.3, "USB", "0.001", "1214.987700 kHz"},
        {1593, 4.2, "FSAM", "0.1", "1593.0042 kHz"},
        {6000, 0, "LSB", "anything", "6000.000 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frequency_readout_text(c.khz, c.offset, c.demodulator, c.resolution), c.text) << c.text;
}

TEST(PanelTexts, PlayAndRecorderTimes) {
    using std::chrono::seconds;
    // Fractions of a second are cut, so 999999 microseconds do not move the clock on.
    EXPECT_EQ(play_time_text(utc_time(2024, 1, 15, 21, 5, 9, 999999)), "21:05:09");
    EXPECT_EQ(play_time_text(utc_time(2024, 1, 15, 0, 0, 0)), "00:00:00");
    // Minutes run past 59, as there is no hour field: 4502 = 75 × 60 + 2.
    EXPECT_EQ(recorder_time_text(seconds(4502)), "75:02");
    EXPECT_EQ(recorder_time_text(seconds(7)), "0:07");
    EXPECT_EQ(recorder_time_text(seconds(750) + std::chrono::microseconds(999999)), "12:30");
    // Whole days are dropped.
    EXPECT_EQ(recorder_time_text(seconds(86400 + 61)), "1:01");
}

TEST(PanelTexts, SpikeHighpassAndPresetCaptions) {
    EXPECT_EQ(spike_filter_text(0.0), "OFF");
    EXPECT_EQ(spike_filter_text(1.0), "MAX");
    EXPECT_EQ(spike_filter_text(0.5), "50%");
    // Cut, not rounded: 0.29 × 100 lies just below 29.
    EXPECT_EQ(spike_filter_text(0.29), "28%");
    EXPECT_EQ(highpass_text(100), "100 Hz");
    EXPECT_EQ(highpass_text(20), "20 Hz");
    // Widths in Hz are shown in kHz, with one decimal for the small ones and none for 25000 and
    // 90000.
    const std::pair<int, const char*> presets[] = {{2000, "[2.0]"}, {3500, "[3.5]"}, {4500, "[4.5]"},
                                                   {6000, "[6.0]"}, {25000, "[25]"}, {90000, "[90]"}};
    for (const auto& [width, text] : presets) EXPECT_EQ(preset_button_text(width), text);
}

TEST(PanelTexts, VolumeCurve) {
    // The table follows s / (8 - 7s): 0.5 / 4.5 is 1/9, and both ends are met exactly.
    const std::pair<double, double> table[] = {{0, 0},           {1.0 / 30, 0.00429}, {0.25, 0.04}, {0.5, 0.1111},
                                               {0.75, 0.2727}, {0.9, 0.5294},       {1, 1}};
    for (const auto& [s, v] : table) EXPECT_NEAR(volume_factor(s), v, 5e-5) << s;
    EXPECT_DOUBLE_EQ(volume_factor(0.5), 1.0 / 9.0);
    EXPECT_EQ(volume_factor(1.0), 1.0);
}

}  // namespace
}  // namespace brellix::player
