// The dialogs behind "Analysis" and "More": the two menus, contrast, manual
// tuning and the sampling-rate offset compensation.

#include <QSlider>

#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/compensation_dialog.h"
#include "dialogs/widgets/contrast_dialog.h"
#include "dialogs/widgets/manual_tuning_dialog.h"
#include "platform/helpers.h"
#include "support/test_dialog_host.h"
#include "view/widgets/focus_keeper.h"
#include "view/widgets/toggle_row.h"
#include "widget_test_support.h"

namespace brellix::dialogs {
namespace {

using namespace std::chrono_literals;
using test::child;
using test::press;

// Shared by the dialog tests: the host holds the popup stack, and the two lists record callbacks
// in order, so a test can check both what was reported and that nothing more was. GoogleTest
// builds a new fixture for each test, so the lists start empty. The callbacks made here capture
// this and may run only while the fixture lives.
struct AnalysisDialogsTest : ::testing::Test {
    test::TestDialogHost host;
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<std::pair<std::string, std::string>> errors;

    // The popup stack must already be empty when this runs, so the receiver can open another popup
    // without the menu lying beneath it.
    MenuCallback menu_callback() {
        return [this](const std::string& command, const std::string& name) {
            EXPECT_TRUE(host.popups().empty());  // closed before the caller hears
            answers.emplace_back(command, name);
        };
    }
    std::function<void(const std::string&, const std::string&)> error_callback() {
        return [this](const std::string& title, const std::string& text) { errors.emplace_back(title, text); };
    }
};

TEST_F(AnalysisDialogsTest, AnalysisSelectionHandsBackTheChosenName) {
    // The third argument names the analysis in use. Its row stays in the list but is disabled and
    // marked in its caption, and rows count from 1, so row_2 is "analysis_10k".
    show_analysis_selection(host, {"analysis_9k", "analysis_10k", "analysis_fm"}, std::string("analysis_10k"),
                            menu_callback());
    Popup* popup = host.popups().topmost();
    EXPECT_EQ(popup->options().title, "Select Analysis");
    // The height grows by 35 for each name: 125 with an empty list, as checked below, and 230 with
    // three names.
    EXPECT_EQ(popup->size(), QSize(640, 230));
    EXPECT_EQ(host.popups().topmost_content(), PopupContent::AnalysisSelection);
    EXPECT_EQ(child<QPushButton>(popup, "row_2")->text(), "MW 10kHz channel analysis (currently selected)");
    EXPECT_FALSE(child<QPushButton>(popup, "row_2")->isEnabled());
    test::save_picture(popup, "analysis_selection");
    press(popup, "row_3");
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::string>>{{"open_analysis", "analysis_fm"}}));

    // An empty list still opens a popup that can be cancelled.
    show_analysis_selection(host, {}, std::nullopt, menu_callback());
    EXPECT_EQ(host.popups().topmost()->size(), QSize(640, 125));
    press(host.popups().topmost(), "button_cancel");
    show_analysis_selection(host, {"analysis_9k"}, std::nullopt, menu_callback());
    QTest::mouseClick(&host.popups(), Qt::LeftButton, {}, QPoint(2, 2));  // outside
    test::settle();
    EXPECT_TRUE(host.popups().empty());
    // Still the one answer from the first menu: neither Cancel nor a click outside calls the
    // callback.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(AnalysisDialogsTest, AnalysisOptionsRowsFollowTheView) {
    // With the flags false and true, rows 2 and 7 are disabled and row 4 is enabled. Row 3 carries
    // a hint in its caption about where it applies.
    show_more_options(host, menu_callback(), false, true);
    Popup* popup = host.popups().topmost();
    EXPECT_EQ(popup->options().title, "Analysis Options");
    EXPECT_EQ(popup->size(), QSize(680, 370));
    EXPECT_EQ(child<QPushButton>(popup, "row_3")->text(), "SDR Sampling Rate Offset Compensation (only in Overview)");
    EXPECT_FALSE(child<QPushButton>(popup, "row_2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(popup, "row_4")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(popup, "row_7")->isEnabled());
    test::save_picture(popup, "analysis_options");
    press(popup, "row_1");
    // This command has no name to pass on, so the second text is empty.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::string>>{{"manual_tuning", ""}}));
}

// Unlike the menus, this dialog reports before it closes, and it reports Cancel as well, as false.
TEST_F(AnalysisDialogsTest, ContrastIsWrittenIntoTheAnalysisRecordOnApply) {
    ContrastInfo record{4.0, 18.0, 24.0};
    std::vector<bool> results;
    const auto success = [&](bool save) {
        EXPECT_FALSE(host.popups().empty());  // told before the popup closes
        results.push_back(save);
    };
    // The dialog gets a function that returns a reference, so Apply writes into the test's own
    // record. The record is declared first and therefore outlives the callbacks that refer to it.
    ContrastDialog* dialog = show_contrast_settings(host, [&]() -> ContrastInfo& { return record; }, success,
                                                    error_callback());
    EXPECT_EQ(child<QLineEdit>(dialog, "edit_contrast_hil")->text(), "18");
    test::save_picture(host.popups().topmost(), "contrast_settings");
    // 24 equals the maximum, and the order is strict, so Apply refuses it. The error goes to the
    // error callback, success is not called, and the dialog stays open for the next try.
    test::type_into(dialog, "edit_contrast_hil", "24");
    press(dialog, "button_apply");
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, std::string>>{
                          {"Illegal input", "Contrast must be Min < Highlight < Max."}}));
    EXPECT_TRUE(results.empty());
    // Blanks and a line break around the number are accepted; the record then holds 20.0.
    test::type_into(dialog, "edit_contrast_hil", " 20\n");
    press(dialog, "button_apply");
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(record.db_hil, 20.0);
    test::settle();
    EXPECT_TRUE(host.popups().empty());

    ContrastDialog* again = show_contrast_settings(host, [&]() -> ContrastInfo& { return record; }, success,
                                                   error_callback());
    test::type_into(again, "edit_contrast_min", "bad");
    // Cancel does not check the fields: the unreadable minimum raises no error and leaves the
    // record at 4.0.
    press(again, "button_cancel");
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(record.db_min, 4.0);
}

TEST_F(AnalysisDialogsTest, ManualTuningPlaysTheTypedFrequencyAtTheChosenMinute) {
    ManualTuningSetup setup;
    setup.frequency_khz = 1377.0;
    setup.frequency_khz_min = 530.0;
    setup.frequency_khz_max = 1710.0;
    // The seconds are uneven on purpose of the checks below: the slider works in whole minutes,
    // and each of the three times is cut to its minute.
    setup.date_begin = string_to_date("2024-03-01 10:00:30.0");
    setup.date_end = string_to_date("2024-03-01 12:00:10.0");
    setup.date = string_to_date("2024-03-01 11:15:59.0");
    setup.reference_frequencies_hz = {1000000, 693000};
    std::vector<std::optional<ManualTuningChoice>> choices;
    const auto callback = [&](const std::optional<ManualTuningChoice>& choice) {
        EXPECT_TRUE(host.popups().empty());
        choices.push_back(choice);
    };
    ManualTuningDialog* dialog = show_manual_tuning(host, setup, callback, error_callback());
    // The row of reference buttons takes 35 of this height; without references the dialog is 240
    // high, as checked at the end.
    EXPECT_EQ(host.popups().topmost()->size(), QSize(680, 275));
    auto* frequency = child<QLineEdit>(dialog, "frequency");
    auto* slider = child<QSlider>(dialog, "date_slider");
    EXPECT_EQ(frequency->text(), "1377.0");
    // From 10:00 to 12:00 is 120 minutes, although the exact times are 20 seconds short of that.
    // The chosen 11:15:59 becomes 11:15, which is position 75.
    EXPECT_EQ(slider->maximum(), 120);
    EXPECT_EQ(slider->value(), 75);
    EXPECT_EQ(child<QLineEdit>(dialog, "date")->text(), "2024-03-01 11:15");
    host.clock().advance(50ms);  // the field takes the focus with its text selected
    // The test window may not be given the focus, so selected text is demanded only if the field
    // has it.
    EXPECT_TRUE(frequency->hasSelectedText() || !frequency->hasFocus());
    test::save_picture(host.popups().topmost(), "manual_tuning");

    const auto references = child<QWidget>(dialog, "frequency_buttons")->findChildren<QPushButton*>();
    ASSERT_EQ(references.size(), 2);
    // The buttons are sorted by frequency, not kept in the order given: 693000 Hz was second in
    // the list and comes first, shown in kHz.
    EXPECT_EQ(references[0]->text(), "693.0 kHz");
    press(references[0]);
    EXPECT_EQ(frequency->text(), "693.0");
    // A reference button fills the field but does not submit; that takes Return.
    EXPECT_TRUE(choices.empty());
    // Just above the upper limit of 1710: the error names the range, and the dialog stays open
    // with the date still adjustable.
    frequency->setText("1711");
    QTest::keyClick(frequency, Qt::Key_Return);
    EXPECT_EQ(errors.back(), (std::pair<std::string, std::string>{"Illegal Input",
                                                                   "Frequency must be in range 530.0..1710.0"}));
    slider->setValue(37);
    EXPECT_EQ(child<QLineEdit>(dialog, "date")->text(), "2024-03-01 10:37");
    frequency->setText("693");
    QTest::keyClick(frequency, Qt::Key_Return);
    ASSERT_EQ(choices.size(), 1u);
    ASSERT_TRUE(choices[0]);
    EXPECT_EQ(choices[0]->frequency_khz, 693.0);
    // Minute 37 counts from 10:00, and the result is the full minute without the 30 seconds of the
    // beginning.
    EXPECT_EQ(choices[0]->date, string_to_date("2024-03-01 10:37:00.0"));

    // A given text takes precedence over the frequency, which still holds 1377 in this setup.
    setup.frequency_text = "5";
    setup.select_input = false;
    setup.reference_frequencies_hz.clear();
    ManualTuningDialog* digit = show_manual_tuning(host, setup, callback, error_callback());
    EXPECT_EQ(host.popups().topmost()->size(), QSize(680, 240));
    EXPECT_EQ(child<QLineEdit>(digit, "frequency")->text(), "5");
    press(digit, "button_cancel");
    ASSERT_EQ(choices.size(), 2u);
    // Cancel does call the callback here, with an empty choice.
    EXPECT_FALSE(choices[1]);
}

TEST_F(AnalysisDialogsTest, CompensationShowsTheWindowsAnswers) {
    std::string mode = "FILE";
    // Plays the part of the window: it keeps the mode last asked for and answers with the offsets
    // to show. A call without a command leaves the mode alone and answers nothing; a call with one
    // must also carry a mode, because that is read unchecked.
    const CompensationCommand command = [&](const std::optional<std::string>& c, const std::optional<std::string>& m,
                                            const std::optional<OffsetPair>& values) -> std::optional<OffsetPair> {
        if (!c) return std::nullopt;
        mode = *m;
        if (mode == "FILE") return OffsetPair{-0.123456, 1.5};
        // Manual mode hands back the offsets it was given, or zeros if there were none.
        if (mode == "MANUAL") return values.value_or(OffsetPair{0, 0});
        if (mode == "BUILTIN") return std::nullopt;  // the estimate failed
        return OffsetPair{0, 0};
    };
    // The dialog starts in file mode, and the name "Known_2" appears in the button caption as a
    // readable description.
    CompensationDialog* dialog = show_compensation(host, command, error_callback(), true, std::string("Known_2"), "FILE");
    EXPECT_EQ(host.popups().topmost()->size(), QSize(680, 315));
    EXPECT_EQ(child<ToggleButton>(dialog, "button_compensation_file")->text(),
              "Use Import Compensation: (Two known frequencies)");
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_compensation_file")->is_down());
    // Offsets are shown with four decimals, so -0.123456 becomes -0.1235. In file mode they can be
    // frozen but not edited or set.
    EXPECT_EQ(child<QLineEdit>(dialog, "edit_offset_abs")->text(), "-0.1235");
    EXPECT_TRUE(child<QLineEdit>(dialog, "edit_offset_abs")->isReadOnly());
    EXPECT_TRUE(child<QPushButton>(dialog, "button_freeze")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "button_set")->isEnabled());
    test::save_picture(host.popups().topmost(), "sdr_compensation");

    // Freezing switches to manual mode, which unlocks the fields for editing.
    press(dialog, "button_freeze");
    EXPECT_EQ(mode, "MANUAL");
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_compensation_manual")->is_down());
    EXPECT_FALSE(child<QLineEdit>(dialog, "edit_offset_abs")->isReadOnly());
    test::type_into(dialog, "edit_offset_lin", "501");
    // The value 501 is refused with an error of its own before any further mode change.
    press(dialog, "button_set");
    EXPECT_EQ(errors.back(), (std::pair<std::string, std::string>{"Invalid Input", "Linear offset is out of range"}));

    // The command answers nothing for this mode, so the fields go blank and there is nothing to
    // set or freeze.
    press(dialog, "button_compensation_builtin");
    EXPECT_EQ(child<QLineEdit>(dialog, "edit_offset_abs")->text(), "");
    EXPECT_FALSE(child<QPushButton>(dialog, "button_set")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "button_freeze")->isEnabled());
    press(dialog, "button_close");
    test::settle();
    EXPECT_TRUE(host.popups().empty());
    // Closing sends no other mode: the last one chosen stays in force.
    EXPECT_EQ(mode, "BUILTIN");
}

}  // namespace
}  // namespace brellix::dialogs
