/*
 * Checks the configuration dialog that edits one analysis method's parameter set in place. A test
 * passes its own Json, presses buttons or types into inputs, and then looks at that same Json:
 * cancelling leaves it alone, and saving changes it once the inputs have passed. Error messages
 * come back through a callback into the fixture. The Json has to outlive the open popup, so it is
 * declared before the dialog is shown.
 */
#include "dialogs/widgets/method_config_dialog.h"

#include "analysis/import_constants.h"
#include "support/test_dialog_host.h"
#include "view/widgets/toggle_row.h"
#include "widget_test_support.h"

namespace brellix::dialogs {
namespace {

using test::child;
using test::press;

struct MethodConfigDialogTest : ::testing::Test {
    test::TestDialogHost host;
    std::vector<std::pair<std::string, std::string>> errors;
    PairErrorCallback error_callback() {
        return [this](const std::string& title, const std::string& text) { errors.emplace_back(title, text); };
    }
    // Collects the captions of the buttons that are down, so that comparing with a single caption
    // checks both which button is down and that no other one is.
    static std::vector<std::string> down_captions(ToggleRow* row) {
        std::vector<std::string> down;
        for (int i = 0; i < row->count(); ++i)
            if (row->button(i)->is_down()) down.push_back(row->button(i)->text().toStdString());
        return down;
    }
};

TEST_F(MethodConfigDialogTest, EachMethodOpensOnItsSetAndIsPictured) {
    // The loop runs over the program's own table of dialogs, so a method added there is tested and
    // pictured without a change here.
    for (const MethodDialogSpec& spec : method_dialog_specs()) {
        // A fresh set for each round. It goes out of scope at the end of the round, and the cancel
        // below closes the dialog working on it before that.
        Json parameters = *default_parameters_of(spec.method);
        MethodConfigDialog* dialog = show_method_config(host, spec.method, parameters, error_callback());
        ASSERT_NE(dialog, nullptr);
        test::settle();
        EXPECT_EQ(host.popups().topmost()->options().title.toStdString(), spec.title);
        EXPECT_EQ(host.popups().topmost()->size(), QSize(1080, 720));  // 0.9 of the window
        EXPECT_EQ(down_captions(dialog->toggle_row(ToggleRowKind::VideoResolution)), std::vector<std::string>{"7.5s"});
        EXPECT_EQ(down_captions(dialog->toggle_row(ToggleRowKind::Calibration)), std::vector<std::string>{"OFF"});
        // With calibration off the row has no meaning: its label is a dash and its input is
        // disabled.
        EXPECT_EQ(child<QLabel>(dialog, "cal_label_value1")->text(), "-");
        EXPECT_FALSE(dialog->input("cal_value1")->isEnabled());
        test::save_picture(host.popups().topmost(), "method_config_" + std::string(spec.method));
        press(dialog, "button_cancel");
        test::settle();
        EXPECT_TRUE(host.popups().empty());
        EXPECT_EQ(parameters, *default_parameters_of(spec.method));
    }
}

TEST_F(MethodConfigDialogTest, SaveWritesIntoTheCallersSetOnlyWhenEveryInputPasses) {
    Json parameters = *default_parameters_of("f9k");
    const Json* where = &parameters;
    MethodConfigDialog* dialog = show_method_config(host, "f9k", parameters, error_callback());
    test::type_into(dialog, "edit_contrast_min", "5");
    test::type_into(dialog, "edit_contrast_hil", "10");
    // The one bad input comes after two good ones, so a dialog that stored values while still
    // checking them would be caught by the comparison below.
    test::type_into(dialog, "edit_contrast_max", "x");
    press(dialog->toggle_row(ToggleRowKind::VideoResolution)->button(1));
    press(dialog, "button_save");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (std::pair<std::string, std::string>{"Channel Analysis Configuration: Illegal input",
                                                               "\"Contrast Max\" must be an integer value."}));
    EXPECT_FALSE(host.popups().empty());
    // Nothing has been stored, neither the valid 5 and 10 nor the pressed resolution button: a
    // save takes effect as a whole or not at all.
    EXPECT_EQ(parameters, *default_parameters_of("f9k"));

    // Just the rejected field is typed again. The 5 and the resolution pressed earlier must have
    // survived the failed save in the still open dialog.
    test::type_into(dialog, "edit_contrast_max", "20");
    press(dialog, "button_save");
    test::settle();
    EXPECT_TRUE(host.popups().empty());
    EXPECT_EQ(&parameters, where);
    EXPECT_EQ(parameters["contrast_minimum_9k"], 5);
    EXPECT_EQ(parameters["contrast_maximum_9k"], 20);
    // This is the resolution button pressed before the failed save: button 1 stores 10000 ms in
    // place of the 7.5s the dialog opens on.
    EXPECT_EQ(parameters["time_interval_ms"], 10000);
}

TEST_F(MethodConfigDialogTest, AnyTogglePressRefillsTheCalibrationInputs) {
    Json parameters = *default_parameters_of("fmw");
    MethodConfigDialog* dialog = show_method_config(host, "fmw", parameters, error_callback());
    ToggleRow* calibration = dialog->toggle_row(ToggleRowKind::Calibration);
    // Leaving OFF gives the calibration fields their labels and starting values and enables them.
    press(calibration->button(1));
    EXPECT_EQ(down_captions(calibration), std::vector<std::string>{"One reference carrier"});
    EXPECT_EQ(child<QLabel>(dialog, "cal_label_value2")->text(), "SDR Clock Deviation");
    EXPECT_EQ(dialog->input("cal_value2")->text(), "1.0");
    EXPECT_TRUE(dialog->input("cal_value1")->isEnabled());
    // Typed but not saved, so the value lives in the input field alone.
    dialog->input("cal_value1")->setText("123");
    // A press in a different row refills the calibration inputs too: the typed 123 is lost and
    // 460000 returns. Code that adds a toggle row has to reckon with this.
    press(dialog->toggle_row(ToggleRowKind::VideoResolution)->button(0));
    EXPECT_EQ(dialog->input("cal_value1")->text(), "460000");
    // The button already down stays down.
    press(calibration->button(1));
    EXPECT_EQ(down_captions(calibration), std::vector<std::string>{"One reference carrier"});
    press(dialog, "button_cancel");
}

}  // namespace
}  // namespace brellix::dialogs
