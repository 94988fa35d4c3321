/*
 * Drives MethodConfig, the state behind the method dialogs, without a window. A typical test
 * builds a parameter set with defaults_of, hands it to a MethodConfig with the method's spec,
 * presses toggle buttons, then passes input texts to save or parse_edit_inputs. Presses and parsed
 * texts land in a working copy, read through work(). The caller's set changes when save succeeds,
 * or at construction when its sample count is not offered, so that set must outlive the config.
 * Both calls return an optional message: none means the inputs were accepted.
 */
#include "dialogs/method_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "analysis/import_constants.h"
#include "batch/batch_task.h"
#include "platform/json_writer.h"

namespace brellix::dialogs {
namespace {

// Returned by value, so a test can alter its set without touching the defaults. The lookup result
// is dereferenced unchecked, so the method must be one that has defaults.
Json defaults_of(std::string_view method) { return *default_parameters_of(method); }

// The method must be in the family table: for a name such as "f1k" the lookup gives null, and
// dereferencing that is undefined behaviour.
const MethodDialogSpec& spec(std::string_view method) { return *method_dialog_spec(method); }

// The inputs as the dialog opens, with some replaced.
FieldTexts texts_with(const MethodConfig& config, const FieldTexts& changes) {
    FieldTexts texts = config.initial_texts();
    // initial_texts() leaves out the two calibration inputs, as the full map for f10k in
    // InitialTexts shows. They start blank here, which suits OFF; a test that chooses a reference
    // carrier has to supply them through changes.
    texts["cal_value1"] = "";
    texts["cal_value2"] = "";
    // Applied last, so a change wins over both the initial text and the blanks. An id not yet in
    // the map is added.
    for (const auto& [id, text] : changes) texts[id] = text;
    return texts;
}

// Looks a button up by its caption because the rows differ between dialogs: f5k offers four
// calibration methods and f9k five. A caption that is not in the row yields the row's size, one
// past the last valid index, so spelling has to match exactly.
std::size_t index_of(const MethodConfig& config, ToggleRowKind row, std::string_view caption) {
    const auto captions = config.captions(row);
    return static_cast<std::size_t>(std::find(captions.begin(), captions.end(), caption) - captions.begin());
}

TEST(MethodConfig, FamilyTable) {
    // An assertion rather than an expectation, because the loop below indexes five entries and
    // would run past the end of a shorter table.
    ASSERT_EQ(method_dialog_specs().size(), 5u);
    const char* order[] = {"f10k", "fmw", "f9k", "f5k", "ffm"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(method_dialog_specs()[i].method, order[i]);
    EXPECT_EQ(method_dialog_spec("f1k"), nullptr);
    EXPECT_EQ(spec("fmw").title, "MW 9+10kHz Channel Analysis Configuration");
    EXPECT_EQ(spec("f5k").calibration_methods.size(), 4u);
    EXPECT_EQ(spec("f9k").calibration_methods.size(), 5u);
    EXPECT_EQ(spec("ffm").fft_samples_text.size(), 7u);
}

// Opening a dialog and saving it untouched must be an identity for the default set of each method
// in the table.
TEST(MethodConfig, OpensOnTheDefaultsAndSavesThemUnchanged) {
    for (const MethodDialogSpec& member : method_dialog_specs()) {
        SCOPED_TRACE(std::string(member.method));
        Json parameters = defaults_of(member.method);
        MethodConfig config(member, parameters);
        // chosen() gives an optional index into captions() of the same row. It is dereferenced
        // unchecked here, which relies on the default value being one the row offers.
        EXPECT_EQ(config.captions(ToggleRowKind::VideoResolution)[*config.chosen(ToggleRowKind::VideoResolution)],
                  "7.5s");
        EXPECT_EQ(config.captions(ToggleRowKind::FftSamples)[*config.chosen(ToggleRowKind::FftSamples)],
                  member.method == "ffm" ? "600" : "120");
        EXPECT_EQ(config.captions(ToggleRowKind::Calibration)[*config.chosen(ToggleRowKind::Calibration)], "OFF");
        const auto calibration = config.calibration_view();
        ASSERT_TRUE(calibration);
        EXPECT_EQ(calibration->label1, "-");
        EXPECT_FALSE(calibration->enabled);
        EXPECT_FALSE(config.save(texts_with(config, {})));
        // Compared as text because JSON numbers compare by value: 120 equals 120.0, but their
        // texts differ, so an integer that came back as a real would be noticed here.
        EXPECT_EQ(json_text(parameters), json_text(defaults_of(member.method)));
    }
}

TEST(MethodConfig, InitialTexts) {
    Json f10k = defaults_of("f10k");
    // The whole map is compared, so an extra or missing input id fails too, not just a wrong text.
    EXPECT_EQ(MethodConfig(spec("f10k"), f10k).initial_texts(),
              (FieldTexts{{"edit_contrast_min", "4"}, {"edit_contrast_hil", "18"}, {"edit_contrast_max", "24"},
                          {"edit_hide_channels", "540,630,720,810,900,990,1080,1170,1260,1350,1440,1530"},
                          {"edit_off_channel", ""}}));
    Json fmw = defaults_of("fmw");
    // Reals keep their decimal part when turned into text, so 1000.0 appears as "1000.0" and not
    // "1000". The items are joined by a comma without a blank.
    fmw["off_channel_includes_khz"] = Json::array({1000.0, 1602.5});
    const FieldTexts texts = MethodConfig(spec("fmw"), fmw).initial_texts();
    EXPECT_EQ(texts.at("edit_contrast_min_9k"), "4");
    EXPECT_EQ(texts.at("edit_hide_channels_9k"), "");
    EXPECT_EQ(texts.at("edit_hide_channels_10k"), "540,630,720,810,900,990,1080,1170,1260,1350,1440,1530");
    EXPECT_EQ(texts.at("edit_off_channel"), "1000.0,1602.5");
    Json f5k = defaults_of("f5k");
    EXPECT_EQ(MethodConfig(spec("f5k"), f5k).initial_texts().at("edit_contrast_max"), "36");
    Json ffm = defaults_of("ffm");
    EXPECT_EQ(MethodConfig(spec("ffm"), ffm).initial_texts().at("edit_contrast_hil"), "12");
}

// A stored sample count that the row does not offer is replaced in the caller's set by the
// constructor itself, which makes this the one change that needs no save.
TEST(MethodConfig, RepairsAnFftSampleCountNotOffered) {
    Json f9k = defaults_of("f9k");
    f9k["measurements_per_minute"] = 100;
    {
        MethodConfig config(spec("f9k"), f9k);
        EXPECT_EQ(f9k["measurements_per_minute"], 120);  // at once, before any Save
        EXPECT_EQ(config.work()["measurements_per_minute"], 120);
        EXPECT_EQ(config.captions(ToggleRowKind::FftSamples)[*config.chosen(ToggleRowKind::FftSamples)], "120");
    }  // dropped without Save: the repair stands
    EXPECT_EQ(f9k["measurements_per_minute"], 120);

    Json ffm = defaults_of("ffm");
    // 120 is offered by f9k but not by ffm. The replacement there is 720, while the untouched ffm
    // defaults open on 600, so a repair is not the same as going back to the default.
    ffm["measurements_per_minute"] = 120;
    MethodConfig fm(spec("ffm"), ffm);
    EXPECT_EQ(ffm["measurements_per_minute"], 720);
    EXPECT_FALSE(fm.save(texts_with(fm, {})));
    EXPECT_EQ(ffm["measurements_per_minute"], 720);

    // A stored 120.0 is offered: numbers compare by value, and nothing is repaired.
    Json f5k = defaults_of("f5k");
    f5k["measurements_per_minute"] = 120.0;
    MethodConfig sw(spec("f5k"), f5k);
    // The type is checked because a comparison with 120 would hold for 120.0 and for 120 alike,
    // and could not show that the stored number was left as it was.
    EXPECT_TRUE(f5k["measurements_per_minute"].is_number_float());
    EXPECT_EQ(sw.captions(ToggleRowKind::FftSamples)[*sw.chosen(ToggleRowKind::FftSamples)], "120");
}

// What a button stores differs from what it shows: "10s" becomes 10000 in time_interval_ms, and
// "Two reference carriers" becomes "Known_2". Changing a caption must therefore leave the stored
// value alone, and the other way round.
TEST(MethodConfig, TogglePressesWriteTheWorkingCopyOnly) {
    Json parameters = defaults_of("f9k");
    MethodConfig config(spec("f9k"), parameters);
    config.press(ToggleRowKind::VideoResolution, index_of(config, ToggleRowKind::VideoResolution, "10s"));
    config.press(ToggleRowKind::FftSamples, index_of(config, ToggleRowKind::FftSamples, "240"));
    config.press(ToggleRowKind::Calibration, index_of(config, ToggleRowKind::Calibration, "Two reference carriers"));
    EXPECT_EQ(config.work()["time_interval_ms"], 10000);
    EXPECT_EQ(config.work()["measurements_per_minute"], 240);
    EXPECT_EQ(config.work()["calibration_method"], "Known_2");
    // No save has run, so the caller's set still equals the defaults after three presses. Closing
    // the dialog without saving relies on this.
    EXPECT_EQ(parameters, defaults_of("f9k"));
    // The button already chosen stays chosen.
    config.press(ToggleRowKind::VideoResolution, 1);
    EXPECT_EQ(*config.chosen(ToggleRowKind::VideoResolution), 1u);
}

TEST(MethodConfig, CalibrationInputsFollowTheMethod) {
    Json parameters = defaults_of("f10k");
    MethodConfig config(spec("f10k"), parameters);
    config.press(ToggleRowKind::Calibration, 1);
    // The view is copied out, so it does not follow later presses and has to be fetched again
    // after each one.
    auto view = *config.calibration_view();
    EXPECT_EQ(view.label1, "Reference Carrier (Hz)");
    EXPECT_EQ(view.label2, "SDR Clock Deviation");
    EXPECT_EQ(view.value1, "460000");
    EXPECT_EQ(view.value2, "1.0");
    EXPECT_TRUE(view.enabled);
    config.press(ToggleRowKind::Calibration, 2);
    view = *config.calibration_view();
    EXPECT_EQ(view.label1, "Ref Carrier #1 (Hz)");
    EXPECT_EQ(view.label2, "Ref Carrier #2 (Hz)");
    // The second input serves two parameters. With one reference carrier it holds the clock
    // deviation, "1.0"; with two it holds the second carrier, "1766400". Label and text have to
    // switch together with the method, or a value would be read as the wrong quantity.
    EXPECT_EQ(view.value2, "1766400");
    // The three buttons without inputs: the view still exists, but with "-" as label, blank text
    // and the inputs disabled.
    for (const std::size_t off_like : {0u, 3u, 4u}) {
        config.press(ToggleRowKind::Calibration, off_like);
        view = *config.calibration_view();
        EXPECT_EQ(view.label1, "-");
        EXPECT_EQ(view.value1, "");
        EXPECT_FALSE(view.enabled);
    }
    // Passive is not offered in the short-wave and FM dialogs: nothing changes.
    Json sw = defaults_of("f5k");
    // Unlike a sample count, a calibration method that is not offered is not replaced by one that
    // is. Both the view and the chosen index come back empty, so callers must test them before
    // dereferencing.
    sw["calibration_method"] = "Passive";
    MethodConfig no_passive(spec("f5k"), sw);
    EXPECT_FALSE(no_passive.calibration_view());
    EXPECT_FALSE(no_passive.chosen(ToggleRowKind::Calibration));
}

// One row of the table: the calibration button to press, the texts to lay over the initial ones,
// and the message expected. Inputs that a row does not mention keep their defaults, so a lone
// minimum of 30 is judged against the default highlight and maximum.
struct ValidationCase {
    const char* method;
    const char* calibration;  // caption of the calibration row
    FieldTexts changes;
    const char* message;  // empty: accepted
};

TEST(MethodConfig, ValidationTable) {
    // The rows also pin down the limits between accepted and refused texts. Contrast takes digits
    // alone, so "007" passes while "-3" and "3.5" do not, and the order is strict: 0, 1, 2 passes
    // but 5, 15, 15 fails. List items are trimmed before they are judged, so " 1602.5" is reported
    // as "1602.5", and empty items are skipped, so ",," is an empty list.
    const std::vector<ValidationCase> cases = {
        // Contrast digits, in the order min, highlight, max; the first failing field is named.
        {"f5k", "OFF", {{"edit_contrast_min", " 12 "}}, ""},
        {"f5k", "OFF", {{"edit_contrast_min", "007"}, {"edit_contrast_hil", "18"}}, ""},
        {"f5k", "OFF", {{"edit_contrast_min", ""}}, "\"Contrast Min\" must be an integer value."},
        {"f5k", "OFF", {{"edit_contrast_min", "-3"}}, "\"Contrast Min\" must be an integer value."},
        {"ffm", "OFF", {{"edit_contrast_hil", "3.5"}}, "\"Contrast Highlight\" must be an integer value."},
        {"ffm", "OFF", {{"edit_contrast_max", "1 2"}}, "\"Contrast Max\" must be an integer value."},
        {"ffm", "OFF", {{"edit_contrast_min", "x"}, {"edit_contrast_max", "y"}}, "\"Contrast Min\" must be an integer value."},
        {"f10k", "OFF", {{"edit_contrast_max", "3,5"}}, "\"Contrast Max\" must be an integer value."},
        // Only the 9 kHz dialog takes its contrast texts as typed.
        {"f9k", "OFF", {{"edit_contrast_min", " 5"}}, "\"Contrast Min\" must be an integer value."},
        {"f10k", "OFF", {{"edit_contrast_min", " 5"}}, ""},
        {"fmw", "OFF", {{"edit_contrast_min_9k", " 5"}}, ""},
        {"f5k", "OFF", {{"edit_contrast_min", " 5"}}, ""},
        // Order.
        {"f9k", "OFF", {{"edit_contrast_min", "10"}, {"edit_contrast_hil", "10"}, {"edit_contrast_max", "20"}},
         "Contrast must be Min < Highlight < Max."},
        {"f5k", "OFF", {{"edit_contrast_min", "5"}, {"edit_contrast_hil", "15"}, {"edit_contrast_max", "15"}},
         "Contrast must be Min < Highlight < Max."},
        {"f5k", "OFF", {{"edit_contrast_min", "0"}, {"edit_contrast_hil", "1"}, {"edit_contrast_max", "2"}}, ""},
        // The 9+10 kHz dialog checks its 10 kHz group first.
        {"fmw", "OFF", {{"edit_contrast_min_9k", "x"}, {"edit_contrast_max_10k", "y"}},
         "\"Contrast Max 10k\" must be an integer value."},
        {"fmw", "OFF", {{"edit_contrast_hil_9k", "x"}}, "\"Contrast Highlight 9k\" must be an integer value."},
        {"fmw", "OFF", {{"edit_contrast_min_10k", "30"}}, "Contrast 10k must be Min < Highlight < Max."},
        {"fmw", "OFF", {{"edit_contrast_min_9k", "30"}}, "Contrast 9k must be Min < Highlight < Max."},
        // Lists.
        {"f9k", "OFF", {{"edit_hide_channels", "540;630"}}, "Input \"540;630\" in Hidden channels is not an integer value"},
        {"fmw", "OFF", {{"edit_hide_channels_10k", "540;630"}},
         "Input \"540;630\" in Hidden channels in 10kHz Anaysis is not an integer value"},
        {"fmw", "OFF", {{"edit_hide_channels_9k", " 1602.5"}},
         "Input \"1602.5\" in Hidden channels in 9kHz Anaysis is not an integer value"},
        {"f10k", "OFF", {{"edit_hide_channels", "-540"}}, "Input \"-540\" in Hidden channels is not an integer value"},
        {"f10k", "OFF", {{"edit_off_channel", "1602.5, word"}},
         "Input \"word\" in Included off-channel stations is not an integer or real value"},
        {"f10k", "OFF", {{"edit_off_channel", ",,"}}, ""},
        // Not-a-number and the infinities are no frequency.
        {"f9k", "OFF", {{"edit_off_channel", "531, nan"}},
         "Input \"nan\" in Included off-channel stations is not an integer or real value"},
        {"fmw", "OFF", {{"edit_off_channel", "-inf,531"}},
         "Input \"-inf\" in Included off-channel stations is not an integer or real value"},
        {"f9k", "OFF", {{"edit_off_channel", "1e999"}},
         "Input \"1e999\" in Included off-channel stations is not an integer or real value"},
        // Calibration: only the fields of the chosen method are read.
        {"f10k", "OFF", {{"cal_value1", "x"}, {"cal_value2", "y"}}, ""},
        {"f9k", "Passive", {{"cal_value1", "x"}}, ""},
        {"f5k", "By SDR hardware", {{"cal_value1", "x"}}, ""},
        {"f5k", "One reference carrier", {{"cal_value1", "5000"}, {"cal_value2", " 1.00002 "}}, ""},
        {"ffm", "One reference carrier", {{"cal_value1", "50.5"}, {"cal_value2", "1.0"}},
         "Calibration reference #1 must be integer value"},
        {"f9k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "1,0"}},
         "SDR Clock Deviation must be real value (0.9--1.1"},
        // Any finite deviation is taken, although the message names 0.9 to 1.1;
        // nothing non-finite passes.
        {"fmw", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "0.9"}}, ""},
        {"fmw", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "1.1"}}, ""},
        {"fmw", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "1.25"}}, ""},
        {"f10k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "0"}}, ""},
        {"f10k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "5"}}, ""},
        {"f10k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "-0.5"}}, ""},
        {"f10k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "nan"}},
         "SDR Clock Deviation must be real value (0.9--1.1"},
        {"f10k", "One reference carrier", {{"cal_value1", "460000"}, {"cal_value2", "inf"}},
         "SDR Clock Deviation must be real value (0.9--1.1"},
        {"f9k", "Two reference carriers", {{"cal_value1", "460000"}, {"cal_value2", "1766.4"}},
         "Calibration reference #2 must be integer value"},
        {"f9k", "Two reference carriers", {{"cal_value1", " 460000 "}, {"cal_value2", "1766400"}}, ""},
        // A number too long for the stored integers is refused with the field's message.
        {"f5k", "Two reference carriers", {{"cal_value1", "99999999999999999999"}, {"cal_value2", "1"}},
         "Calibration reference #1 must be integer value"},
        {"f5k", "OFF", {{"edit_contrast_max", "99999999999999999999"}}, "\"Contrast Max\" must be an integer value."},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.calibration);
        // A fresh set and config for each row, because accepted values stay in the working copy
        // and would otherwise leak into the next case.
        Json parameters = defaults_of(c.method);
        MethodConfig config(spec(c.method), parameters);
        config.press(ToggleRowKind::Calibration, index_of(config, ToggleRowKind::Calibration, c.calibration));
        // Pressing comes before parsing, since the chosen method decides which calibration texts
        // are read: "x" as first reference passes with OFF but would be refused with a reference
        // carrier.
        const auto message = config.parse_edit_inputs(texts_with(config, c.changes));
        // No message is turned into an empty string, which is how the table marks an accepted row.
        EXPECT_EQ(message.value_or(""), c.message);
    }
}

TEST(MethodConfig, ListsAreSortedWithDuplicatesKept) {
    Json parameters = defaults_of("f9k");
    MethodConfig config(spec("f9k"), parameters);
    // "1530, 540,,1440, " is split at the commas, trimmed and stripped of its two empty items,
    // then sorted by number into 540, 1440, 1530.
    ASSERT_FALSE(config.save(texts_with(config, {{"edit_hide_channels", "1530, 540,,1440, "},
                                                 {"edit_off_channel", "1602.5,531"}})));
    EXPECT_EQ(json_text(parameters["hidden_channels_9k_khz"]), "[540, 1440, 1530]");
    // The off-channel list holds reals, so a typed 531 is stored as 531.0. The hidden channels
    // above stay integers.
    EXPECT_EQ(json_text(parameters["off_channel_includes_khz"]), "[531.0, 1602.5]");
    MethodConfig again(spec("f9k"), parameters);
    // The second round starts from the set saved just before and replaces both lists rather than
    // adding to them. The repeated 540 stays twice, and a blank input stores an empty array
    // instead of removing the key.
    ASSERT_FALSE(again.save(texts_with(again, {{"edit_hide_channels", "1530, 540 ,540"}, {"edit_off_channel", ""}})));
    EXPECT_EQ(json_text(parameters["hidden_channels_9k_khz"]), "[540, 540, 1530]");
    EXPECT_EQ(json_text(parameters["off_channel_includes_khz"]), "[]");
}

TEST(MethodConfig, AFailedSaveLeavesTheCallersSetAndKeepsWhatPassed) {
    Json parameters = defaults_of("fmw");
    parameters["title"] = "Night";
    const Json before = parameters;
    MethodConfig config(spec("fmw"), parameters);
    config.press(ToggleRowKind::Calibration, 1);
    // The 10 kHz group holds valid values, 5 < 10 < 20, and is parsed before the 9 kHz group,
    // whose minimum is bad. The save therefore stops halfway, with part of the input already
    // taken.
    const FieldTexts texts = texts_with(config, {{"edit_contrast_min_10k", "5"},
                                                 {"edit_contrast_hil_10k", "10"},
                                                 {"edit_contrast_max_10k", "20"},
                                                 {"edit_contrast_min_9k", "bad"},
                                                 {"cal_value1", "500000"}});
    EXPECT_EQ(config.save(texts).value_or(""), "\"Contrast Min 9k\" must be an integer value.");
    EXPECT_EQ(parameters, before);
    // Values that passed before the failure remain in the working copy, although the caller's set
    // is unchanged. A caller must not take work() for the saved state after a refusal.
    EXPECT_EQ(config.work()["contrast_minimum_10k"], 5);
    EXPECT_EQ(config.work()["contrast_maximum_10k"], 20);

    // Corrected: the whole working copy goes over; keys the dialog does not show stay.
    FieldTexts corrected = texts;
    corrected["edit_contrast_min_9k"] = "4";
    // Known_1 reads both calibration inputs, and texts_with left the second one blank, so the
    // corrected texts have to fill it.
    corrected["cal_value2"] = "1.0";
    EXPECT_FALSE(config.save(corrected));
    EXPECT_EQ(parameters["contrast_minimum_10k"], 5);
    EXPECT_EQ(parameters["calibration_method"], "Known_1");
    EXPECT_EQ(parameters["calibration_reference1_hz"], 500000);
    EXPECT_EQ(parameters["title"], "Night");
}

TEST(MethodConfig, AClockDeviationIsStoredAsBatchModeStoresIt) {
    for (const char* typed : {"1.25", "0", "5", "-0.5", "0.95"}) {
        SCOPED_TRACE(typed);
        Json parameters = defaults_of("f10k");
        MethodConfig config(spec("f10k"), parameters);
        config.press(ToggleRowKind::Calibration, index_of(config, ToggleRowKind::Calibration, "One reference carrier"));
        EXPECT_FALSE(config.save(texts_with(config, {{"cal_value1", "460000"}, {"cal_value2", typed}})));
        // The same typed text goes through the batch option parser. The empty object and the
        // callback that returns null for any name contribute no settings, so the number compared
        // below comes from the task string.
        const BatchTask batch = parse_batch_task(std::string("-import=f10k,calibration=known_1:460000:") + typed,
                                                 Json::object(), [](std::string_view) { return nullptr; });
        ASSERT_TRUE(batch.configuration);
        EXPECT_EQ(parameters["calibration_sdr_clock_deviation"], (*batch.configuration)["calibration_sdr_clock_deviation"]);
        // Checked against the plain conversion as well, because the two paths agreeing with each
        // other would not show that the number is right. For "0.95" both must hold what std::stod
        // gives.
        EXPECT_EQ(parameters["calibration_sdr_clock_deviation"], std::stod(typed));
    }
    // Neither takes what is no finite number.
    for (const char* typed : {"nan", "inf", "-infinity", "abc"}) {
        SCOPED_TRACE(typed);
        Json parameters = defaults_of("f10k");
        MethodConfig config(spec("f10k"), parameters);
        config.press(ToggleRowKind::Calibration, index_of(config, ToggleRowKind::Calibration, "One reference carrier"));
        EXPECT_EQ(config.save(texts_with(config, {{"cal_value1", "460000"}, {"cal_value2", typed}})).value_or(""),
                  "SDR Clock Deviation must be real value (0.9--1.1");
        const BatchTask batch = parse_batch_task(std::string("-import=f10k,calibration=known_1:460000:") + typed,
                                                 Json::object(), [](std::string_view) { return nullptr; });
        // The two paths refuse differently: the dialog returns a message, while the batch parser
        // yields no configuration and adds a line to its log.
        EXPECT_FALSE(batch.configuration);
        // Must stop the test here, since calling back() on an empty container is undefined.
        ASSERT_FALSE(batch.log_lines.empty());
        EXPECT_EQ(batch.log_lines.back(), std::string("calibration_sdr_clock_deviation not a number: ") + typed);
    }
}

TEST(MethodConfig, AFailedCalibrationKeepsTheReferenceForALaterSave) {
    Json parameters = defaults_of("f10k");
    MethodConfig config(spec("f10k"), parameters);
    config.press(ToggleRowKind::Calibration, 1);
    // 777000 is parsed and stored in the working copy before "abc" is refused, so the reference
    // outlives the failed save.
    EXPECT_TRUE(config.save(texts_with(config, {{"cal_value1", "777000"}, {"cal_value2", "abc"}})));
    config.press(ToggleRowKind::Calibration, 0);
    // With OFF the calibration inputs are not read, so the blanks pass. The save then copies the
    // whole working copy, and 777000 reaches the caller's set even though calibration is off. The
    // deviation is still 1.0, because "abc" was not stored.
    EXPECT_FALSE(config.save(texts_with(config, {})));
    EXPECT_EQ(parameters["calibration_method"], "OFF");
    EXPECT_EQ(parameters["calibration_reference1_hz"], 777000);
    EXPECT_EQ(parameters["calibration_sdr_clock_deviation"], 1.0);
}

// What each method's set holds after a Save with every kind of input changed.
TEST(MethodConfig, GoldenSetsAfterSave) {
    // One line per method: its code, a blank and the set's JSON text.
    std::map<std::string, std::string> golden;
    // The environment variable, when set, takes the place of the data folder compiled in through
    // the macro.
    const char* data = std::getenv("BRELLIX_TEST_DATA");
    std::ifstream file(std::filesystem::path(data != nullptr ? data : BRELLIX_SOURCE_TEST_DATA) / "dialogs" /
                       "method_sets_after_save.txt");
    // Split at the first blank only, since the JSON text holds blanks of its own. An empty line in
    // the file would add an entry under an empty key and break the count checked next; a missing
    // file gives no entries and fails there too.
    for (std::string line; std::getline(file, line);) golden[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    ASSERT_EQ(golden.size(), 5u);
    for (const MethodDialogSpec& member : method_dialog_specs()) {
        SCOPED_TRACE(std::string(member.method));
        Json parameters = defaults_of(member.method);
        MethodConfig config(member, parameters);
        // Buttons are pressed by position, so the golden texts depend on the order of the
        // captions. Reordering a row, or inserting a button before these positions, changes the
        // expected sets.
        config.press(ToggleRowKind::VideoResolution, 4);
        config.press(ToggleRowKind::FftSamples, 0);
        config.press(ToggleRowKind::Calibration, 1);
        FieldTexts texts = texts_with(config, {{"cal_value1", " 5000 "}, {"cal_value2", "1.00002"}});
        // Covers the separate 9 kHz and 10 kHz groups of fmw as well as single groups. The ids
        // come in the order minimum, highlight, maximum; with another order 7 < 12 < 30 would not
        // hold and the save would be refused.
        for (const ContrastGroupSpec& group : member.contrast_groups) {
            texts[std::string(group.field_ids[0])] = "007";
            texts[std::string(group.field_ids[1])] = "12";
            texts[std::string(group.field_ids[2])] = "30";
        }
        // The text has to suit the kind of list: "1602.5" would be refused in an integer list.
        // Both texts are unsorted and contain a duplicate, so the golden sets also cover sorting
        // and repeated items.
        for (const ListFieldSpec& list : member.lists)
            texts[std::string(list.field_id)] = list.reals ? "1602.5, 531,531" : "1530, 540,,540, ";
        ASSERT_FALSE(config.save(texts));
        EXPECT_EQ(json_text(parameters), golden.at(std::string(member.method)));
    }
}

}  // namespace
}  // namespace brellix::dialogs
