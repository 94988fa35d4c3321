// The analysis menus, the contrast check and the manual tuning model.

#include <gtest/gtest.h>

#include "dialogs/analysis_menus.h"
#include "dialogs/contrast_settings.h"
#include "dialogs/manual_tuning.h"
#include "platform/helpers.h"

namespace brellix::dialogs {
namespace {

// The rows keep the order and the repeats of the given names. Every row of the current analysis is
// disabled, and a name without a display text still gets a row that can be chosen, carrying its
// name for the command.
TEST(AnalysisSelection, RowsMarkTheAnalysisOnShow) {
    const auto rows = analysis_selection_rows({"analysis_10k", "analysis_fm", "analysis_10k", "analysis_9k"},
                                              std::string("analysis_10k"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "MW 10kHz channel analysis (currently selected)");
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_FALSE(rows[2].enabled);  // a name listed twice is marked twice
    EXPECT_EQ(rows[1].text, "unknown analysis");
    EXPECT_EQ(rows[1].analysis_name, "analysis_fm");
    EXPECT_TRUE(rows[1].enabled);
    EXPECT_EQ(rows[3].command, "open_analysis");
    // Without a current analysis no row is marked, so the only one stays enabled.
    EXPECT_TRUE(analysis_selection_rows({"analysis_5k"}, std::nullopt)[0].enabled);
    EXPECT_EQ(analysis_selection_rows({"analysis_fm"}, std::string("analysis_fm"))[0].text,
              "unknown analysis (currently selected)");
    EXPECT_EQ(analysis_display_name("analysis_10k_lowres"), "MW 10kHz channel analysis (Pallimor)");
    EXPECT_EQ(analysis_selection_height_dp(0), 125.0);
    // Each row adds 35 dp to the bare 125: 125 + 3 * 35 = 230.
    EXPECT_EQ(analysis_selection_height_dp(3), 230.0);
}

// Goes through all four combinations of the two flags. Rows 1, 2 and 4 follow the view of all
// channels, row 3 follows the calibration alone, rows 0 and 5 are enabled in every case and row 6
// in none. The compensation text gets its addition exactly when row 2 is disabled for want of the
// overview.
TEST(AnalysisOptions, RowsByViewModeAndCalibration) {
    struct Case {
        bool all_channels, calibration;
        std::vector<bool> enabled;
        const char* compensation_text;
    };
    const Case cases[] = {
        {true, true, {true, true, true, true, true, true, false}, "SDR Sampling Rate Offset Compensation"},
        {true, false, {true, true, true, false, true, true, false}, "SDR Sampling Rate Offset Compensation"},
        {false, true, {true, false, false, true, false, true, false},
         "SDR Sampling Rate Offset Compensation (only in Overview)"},
        {false, false, {true, false, false, false, false, true, false},
         "SDR Sampling Rate Offset Compensation (only in Overview)"},
    };
    for (const Case& c : cases) {
        const auto rows = more_options_rows(c.all_channels, c.calibration);
        ASSERT_EQ(rows.size(), 7u);
        std::vector<bool> enabled;
        for (const MenuRow& row : rows) enabled.push_back(row.enabled);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(rows[2].text, c.compensation_text);
    }
    // The commands pin the order of the rows, which the enabled flags above rely on by position.
    std::vector<std::string> commands;
    for (const MenuRow& row : more_options_rows(true, true)) commands.push_back(row.command);
    EXPECT_EQ(commands, (std::vector<std::string>{"manual_tuning", "contrast_settings", "sdr_clock_compensation",
                                                  "sdr_clock_compensation_analysis", "noise_map", "show_recording",
                                                  "save_image"}));
}

// An empty message stands for accepted texts. Blanks and line breaks around a number are dropped
// and leading zeros are allowed, but a sign, a decimal point or a blank inside is refused. The
// fields are checked from left to right and before their order: "x", 18, 1 reports the minimum,
// not the wrong order. Equal neighbours fail too, as the comparison is strict.
TEST(ContrastSettings, Validation) {
    struct Case {
        const char *min, *hil, *max, *message;
    };
    const Case cases[] = {
        {" 12 ", "18", "24", ""},
        {"007", "\n8\n", "24", ""},
        {"0", "1", "2", ""},
        {"-5", "18", "24", "\"Contrast Min\" must be an integer value."},
        {"4", "5.0", "24", "\"Contrast Highlight\" must be an integer value."},
        {"4", "18", "1 2", "\"Contrast Max\" must be an integer value."},
        {"", "18", "24", "\"Contrast Min\" must be an integer value."},
        {"x", "18", "1", "\"Contrast Min\" must be an integer value."},
        {"10", "10", "30", "Contrast must be Min < Highlight < Max."},
        {"5", "15", "15", "Contrast must be Min < Highlight < Max."},
    };
    for (const Case& c : cases) {
        const auto checked = check_contrast_texts(c.min, c.hil, c.max);
        EXPECT_EQ(checked ? std::string() : checked.message(), c.message) << c.min << "/" << c.hil << "/" << c.max;
    }
    EXPECT_EQ(check_contrast_texts("007", "8", "9").value().db_min, 7);
}

// The return value tells whether the record was changed, so a caller can skip further work when
// the same numbers are entered again. A record without values shows empty texts, and entering
// numbers counts as a change.
TEST(ContrastSettings, AppliesOnlyAChange) {
    ContrastInfo record{4.0, 18.0, 24.0};
    EXPECT_EQ(contrast_texts(record), (std::array<std::string, 3>{"4", "18", "24"}));
    EXPECT_FALSE(apply_contrast(record, {4, 18, 24}));
    EXPECT_TRUE(apply_contrast(record, {4, 18, 30}));
    EXPECT_EQ(record.db_max, 30.0);
    ContrastInfo empty;
    EXPECT_EQ(contrast_texts(empty)[0], "");
    EXPECT_TRUE(apply_contrast(empty, {0, 1, 2}));
}

// The seconds are chosen to show that they are dropped: the real span is 119 min 40 s, yet from
// 10:00 to 12:00 the slider has to count 120 steps.
ManualTuningSetup tuning_setup() {
    ManualTuningSetup setup;
    setup.frequency_khz = 1377.0;
    setup.frequency_khz_min = 530.0;
    setup.frequency_khz_max = 1710.0;
    setup.date_begin = string_to_date("2024-03-01 10:00:30.0");
    setup.date_end = string_to_date("2024-03-01 12:00:10.0");
    setup.date = string_to_date("2024-03-01 11:15:59.0");
    return setup;
}

TEST(ManualTuning, SliderOverTheMinutesOfTheRecordings) {
    ManualTuningModel model(tuning_setup());
    EXPECT_EQ(model.slider_maximum(), 120);
    // From 10:00 to 11:15 are 75 minutes; the 59 seconds do not round the value up.
    EXPECT_EQ(model.slider_value(), 75);
    EXPECT_EQ(model.date_text(), "2024-03-01 11:15");
    // The date is rebuilt from the slider, so its seconds are zero from the start, even before the
    // slider is moved.
    EXPECT_EQ(model.date(), string_to_date("2024-03-01 11:15:00.0"));
    model.set_slider(37);
    EXPECT_EQ(model.date_text(), "2024-03-01 10:37");
    // Begin and end at 10:00:30 and 10:00:59 fall into one minute, which leaves the slider a
    // single position, 0.
    ManualTuningSetup same_minute = tuning_setup();
    same_minute.date_end = string_to_date("2024-03-01 10:00:59.0");
    same_minute.date = same_minute.date_begin;
    EXPECT_EQ(ManualTuningModel(same_minute).slider_maximum(), 0);
    // The result is signed, second argument minus first, so an earlier second time gives a
    // negative count.
    EXPECT_EQ(minutes_between(string_to_date("2024-03-01 10:01:00.0"), string_to_date("2024-03-01 10:00:00.0")), -1);
}

TEST(ManualTuning, FrequencyTextsAndReferenceButtons) {
    ManualTuningSetup setup = tuning_setup();
    EXPECT_EQ(ManualTuningModel(setup).initial_frequency_text(), "1377.0");
    EXPECT_EQ(ManualTuningModel(setup).popup_height_dp(), 240.0);
    // A given text wins over the frequency of 1377 kHz and is shown as it is, even though 5 lies
    // outside the allowed range; the range matters only in check_frequency().
    setup.frequency_text = "5";
    // Given in Hz and out of order; the buttons come sorted and in kHz. Both fit into one
    // additional row, 240 + 35 = 275 dp.
    setup.reference_frequencies_hz = {1000000, 693000};
    ManualTuningModel model(setup);
    EXPECT_EQ(model.initial_frequency_text(), "5");
    ASSERT_EQ(model.reference_buttons().size(), 2u);
    EXPECT_EQ(model.reference_buttons()[0].text, "693.0 kHz");
    EXPECT_EQ(model.reference_buttons()[0].frequency_khz, 693.0);
    EXPECT_EQ(model.reference_buttons()[1].text, "1000.0 kHz");
    EXPECT_EQ(model.popup_height_dp(), 275.0);
    // With neither a text nor a frequency the field starts empty.
    setup.frequency_text.reset();
    setup.frequency_khz.reset();
    EXPECT_EQ(ManualTuningModel(setup).initial_frequency_text(), "");
}

// The result holds either the number or the message to show. Both limits belong to the range,
// blanks around the number are dropped, and an exponent is accepted, while a comma makes the text
// invalid. "nan" and "-inf" count as numbers and so get the range message. A NaN compares false
// with both limits, so a test for "below the minimum or above the maximum" would let it through;
// this case guards against that.
TEST(ManualTuning, FrequencyCheck) {
    const ManualTuningModel model(tuning_setup());
    const std::string invalid = "Enter a valid frequency in kHz (e.g. 1370 or 1549.31)";
    const std::string range = "Frequency must be in range 530.0..1710.0";
    const std::pair<const char*, std::variant<double, std::string>> cases[] = {
        {"1549.31", 1549.31}, {" 530 ", 530.0},  {"1710", 1710.0}, {"1,370", invalid},  {"", invalid},
        {"abc", invalid},     {"1711", range},    {"529.9", range}, {"nan", range},      {"-inf", range},
        {"1e3", 1000.0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(model.check_frequency(text), expected) << text;
}

}  // namespace
}  // namespace brellix::dialogs
