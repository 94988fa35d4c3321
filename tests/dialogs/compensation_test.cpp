/*
 * Runs the compensation model against a fake window, with no dialog on screen. The model sends a
 * mode through one callback, which answers with an offset pair or nothing, and reports bad input
 * through another; the tests then compare what the fake recorded with the model's buttons, texts
 * and enable flags. The estimate tests add a third callback, which keeps the arrival function the
 * model hands out so the test can call it late, twice or after the model is gone. The callbacks
 * hold the address of their fake, so a fake must be declared before the model that uses it.
 */
#include "dialogs/compensation.h"

#include <gtest/gtest.h>

#include <memory>

namespace brellix::dialogs {
namespace {

// The window's side: a mode in force, manual offsets, answers per mode.
struct FakeWindow {
    std::string mode = "OFF";
    OffsetPair manual{1.5, -0.25};
    // Five decimals on purpose: the model shows four, so 12.34567 appears as 12.3457 and a test
    // can tell the shown value from the exact one.
    OffsetPair file{12.34567, 0.5};
    // Tests reset this to play a mode that is in force but has no pair to give yet.
    std::optional<OffsetPair> builtin{OffsetPair{2.0, 3.0}};
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> errors;

    // The returned function changes the fake's mode first and then answers with the pair of that
    // mode. Whenever a command is given the new mode must be given too, as it is dereferenced
    // unchecked. The log holds the mode alone, or for example "MANUAL values" when a pair came
    // along, so tests can check both the number and the order of the calls.
    CompensationCommand command() {
        return [this](const std::optional<std::string>& command, const std::optional<std::string>& new_mode,
                      const std::optional<OffsetPair>& values) -> std::optional<OffsetPair> {
            // An empty command leaves the mode untouched; the "none" entry still lets a test see
            // that the call took place.
            if (!command) {
                calls.push_back("none");
                return std::nullopt;
            }
            calls.push_back(*new_mode + (values ? " values" : ""));
            mode = *new_mode;
            if (mode == "OFF") return OffsetPair{0.0, 0.0};
            if (mode == "FILE") return file;
            if (mode == "BUILTIN") return builtin;
            // The pair is stored before it is returned, so the answer is what is now in force.
            // Without values the earlier manual pair is the answer, which is how opening on MANUAL
            // comes to show 1.5000.
            if (values) manual = *values;
            return manual;
        };
    }
    CompensationError error() {
        return [this](const std::string& title, const std::string& text) { errors.emplace_back(title, text); };
    }
};

// The result follows the order of the buttons: no compensation, file, built-in, manual. {false,
// true, false, false} therefore means that the file mode is down.
std::vector<bool> downs(const CompensationModel& model) {
    std::vector<bool> down;
    for (const auto& button : model.buttons()) down.push_back(button.down);
    return down;
}

TEST(Compensation, FileButtonByTheDataFilesCalibration) {
    // No method and an empty method are different cases: the first leaves the file button
    // unavailable, the second counts as an unknown method, which is usable and labelled with
    // question marks. Names match by exact case, so "known_2" is unknown as well. The question
    // marks are escaped because two of them before a closing parenthesis form a trigraph.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "Use stored Compensation: (not available)"},
        {"OFF", "Use stored Compensation: (not available)"},
        {"Known_1", "Use Import Compensation: (One known frequency)"},
        {"Known_2", "Use Import Compensation: (Two known frequencies)"},
        {"Passive", "Use Import Compensation: (Passive)"},
        {"SDR_HW", "Use stored Compensation: (not available)"},
        {"CSV1", "Use Import Compensation: (Pallimor generated)"},
        {"", "Use Import Compensation: (\?\?\?)"},
        {"known_2", "Use Import Compensation: (\?\?\?)"},
    };
    for (const auto& [method, label] : cases) {
        FakeWindow window;
        // The last argument matches none of the four modes, so construction presses no button and
        // the window hears nothing.
        CompensationModel model(window.command(), window.error(), true, method, "none of them");
        EXPECT_EQ(model.buttons()[1].label, label);
        // The expected enable state is read from the label, which ties the two together: a button
        // that says "not available" must be disabled.
        const bool usable = label.find("not available") == std::string::npos;
        EXPECT_EQ(model.buttons()[1].enabled, usable);
        EXPECT_EQ(model.buttons()[0].label, method == "SDR_HW" ? "Compensation by SDR hardware" : "No Compensation");
        EXPECT_TRUE(window.calls.empty());  // no mode in force matched: nothing sent
        EXPECT_EQ(downs(model), std::vector<bool>(4, false));
        EXPECT_FALSE(model.set_enabled());
        EXPECT_FALSE(model.freeze_enabled());
    }
}

TEST(Compensation, OpensOnTheModeInForce) {
    FakeWindow window;
    // Opening on a mode works like pressing its button: the mode is sent once and the answer fills
    // the texts. The false argument is what disables the built-in button and adds "(MW only)" to
    // its label.
    CompensationModel model(window.command(), window.error(), false, std::string("Known_2"), "FILE");
    EXPECT_EQ(window.calls, std::vector<std::string>{"FILE"});
    EXPECT_EQ(downs(model), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(model.absolute_text(), "12.3457");
    EXPECT_EQ(model.linear_text(), "0.5000");
    EXPECT_TRUE(model.freeze_enabled());
    EXPECT_FALSE(model.set_enabled());
    EXPECT_FALSE(model.inputs_editable());
    EXPECT_EQ(model.buttons()[2].label, "Brellix built-in passive compensation (MW only)");
    EXPECT_FALSE(model.buttons()[2].enabled);
    model.on_button(0);
    EXPECT_EQ(model.absolute_text(), "0.0000");
    model.on_button(0);  // pressed again: sent again
    // One call from opening on FILE and one from each of the two presses of button 0. A model that
    // skipped a mode already in force would stop at 2.
    EXPECT_EQ(window.calls.size(), 3u);
    EXPECT_EQ(offset_text(-0.123456), "-0.1235");
}

TEST(Compensation, SetChecksBothNumbersThenBothRanges) {
    FakeWindow window;
    CompensationModel model(window.command(), window.error(), true, std::nullopt, "MANUAL");
    EXPECT_TRUE(model.set_enabled());
    EXPECT_TRUE(model.inputs_editable());
    EXPECT_EQ(model.absolute_text(), "1.5000");
    // The absolute range takes in 500 but not -500. Blanks around a number, a leading plus and an
    // exponent are accepted, a decimal comma is not. Both texts are parsed before either range is
    // checked, so "900" with "x" complains about the linear text although 900 is too large. "nan"
    // and "inf" do parse, and then fail the range check.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"500", "-499.9", ""},
        {" 12.5 ", "+3", ""},
        {"1e2", "499.99999", ""},
        {"-500", "0", "Absolute offset is out of range"},
        {"0", "500.0001", "Linear offset is out of range"},
        {"abc", "0", "Absolute offset is not a floating point number"},
        {"1,5", "0", "Absolute offset is not a floating point number"},
        {"", "0", "Absolute offset is not a floating point number"},
        {"900", "x", "Linear offset is not a floating point number"},
        {"nan", "0", "Absolute offset is out of range"},
        {"0", "inf", "Linear offset is out of range"},
    };
    for (const auto& [absolute, linear, message] : cases) {
        window.errors.clear();
        // Taken anew for each row, since the accepted rows change the manual pair; a rejected row
        // must leave the pair of the last accepted one.
        const OffsetPair before = window.manual;
        model.on_set(absolute, linear);
        if (*message == '\0') {
            EXPECT_TRUE(window.errors.empty()) << absolute << " " << linear;
        } else {
            // Exactly one message per attempt, even when both offsets are bad. The assertion also
            // guards the reads of errors[0] below.
            ASSERT_EQ(window.errors.size(), 1u) << absolute << " " << linear;
            EXPECT_EQ(window.errors[0].first, "Invalid Input");
            EXPECT_EQ(window.errors[0].second, message);
            EXPECT_EQ(window.manual, before);
            EXPECT_EQ(model.absolute_text(), absolute);  // the texts stay as typed
        }
    }
    // The window receives the number as typed while the text is rounded to four decimals. Setting
    // again from the shown texts therefore sends 0.1235, and the digits beyond that are lost.
    model.on_set("0.123456", "0");
    EXPECT_EQ(window.manual.absolute_hz, 0.123456);
    EXPECT_EQ(model.absolute_text(), "0.1235");
    model.on_set(model.absolute_text(), model.linear_text());
    EXPECT_EQ(window.manual.absolute_hz, 0.1235);
}

TEST(Compensation, FreezeMakesTheFileOffsetsManual) {
    FakeWindow window;
    CompensationModel model(window.command(), window.error(), true, std::string("Known_1"), "FILE");
    // Freezing takes the offsets as shown, not as the window holds them: 12.34567 is displayed as
    // 12.3457, and that is the value that becomes manual.
    model.on_freeze();
    EXPECT_EQ(window.mode, "MANUAL");
    EXPECT_EQ(window.manual, (OffsetPair{12.3457, 0.5}));
    EXPECT_EQ(downs(model), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(model.absolute_text(), "12.3457");
    EXPECT_TRUE(model.set_enabled());
    EXPECT_FALSE(model.freeze_enabled());
}

TEST(Compensation, FreezeOfOffsetsOutOfRangeLeavesTheModeAlone) {
    FakeWindow window;
    // 612 is above the limit of 500, yet the file mode may show it. The limit applies when the
    // pair is to become manual, and it has to be checked before MANUAL is sent, or the window
    // would switch to its old manual pair.
    window.file = {612.0, 0.0};
    CompensationModel model(window.command(), window.error(), true, std::string("Known_1"), "FILE");
    model.on_freeze();
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0].second, "Absolute offset is out of range");
    EXPECT_EQ(window.mode, "FILE");  // the old manual offsets never come into force
    EXPECT_EQ(window.manual, (OffsetPair{1.5, -0.25}));
    EXPECT_EQ(downs(model), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(model.freeze_enabled());
}

TEST(Compensation, AModeWithoutOffsetsShowsNothingToSetOrFreeze) {
    FakeWindow window;
    window.builtin.reset();
    // No watch is passed here, so an empty answer is final and nothing is awaited.
    CompensationModel model(window.command(), window.error(), true, std::string("Passive"), "BUILTIN");
    EXPECT_EQ(downs(model), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(model.absolute_text(), "");
    EXPECT_EQ(model.linear_text(), "");
    EXPECT_FALSE(model.set_enabled());
    EXPECT_FALSE(model.freeze_enabled());
    EXPECT_FALSE(model.inputs_editable());
    // A file mode without an answer has nothing to freeze either.
    window.file = {1, 1};
    FakeWindow silent;
    CompensationModel empty([](const auto&, const auto&, const auto&) { return std::optional<OffsetPair>(); },
                            silent.error(), true, std::string("Known_1"), "FILE");
    EXPECT_FALSE(empty.freeze_enabled());
    // Must return quietly. Empty texts given to on_set would raise a "not a floating point number"
    // message, so an empty error list shows that freezing stops before that check.
    empty.on_freeze();
    EXPECT_TRUE(silent.errors.empty());
}

// The window's estimate under way: the arrival the dialog left to be told.
struct RunningEstimate {
    bool running = true;
    CompensationArrival arrived;
    // The return value tells the model whether there is anything to wait for. The arrival is kept
    // only while an estimate runs, so with running set to false the one from an earlier call stays
    // in place.
    CompensationWatch watch() {
        return [this](CompensationArrival arrival) {
            if (!running) return false;
            arrived = std::move(arrival);
            return true;
        };
    }
};

TEST(Compensation, TheBuiltInPairStillToComeIsAwaitedAndShownWhenItArrives) {
    FakeWindow window;
    window.builtin.reset();
    RunningEstimate estimate;
    CompensationModel model(window.command(), window.error(), true, std::string("Passive"), "OFF", estimate.watch());
    int changes = 0;
    model.set_on_change([&changes] { ++changes; });
    EXPECT_EQ(model.status_text(), "");
    // BUILTIN is sent and answered with nothing, which makes the model turn to the watch. Opening
    // on OFF did not, because that mode answered with zeros.
    model.on_button(2);
    EXPECT_TRUE(model.estimate_running());
    EXPECT_EQ(model.status_text(), "The built-in estimate is running...");
    EXPECT_EQ(model.absolute_text(), "");
    ASSERT_TRUE(estimate.arrived);

    estimate.arrived(OffsetPair{-0.123456, 2.0});
    // The pair comes outside any button press, so the change callback is how the dialog learns
    // that it must redraw.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(model.estimate_running());
    EXPECT_EQ(model.status_text(), "");
    EXPECT_EQ(model.absolute_text(), "-0.1235");
    EXPECT_EQ(model.linear_text(), "2.0000");
    EXPECT_FALSE(model.set_enabled());
    EXPECT_FALSE(model.inputs_editable());
    // Told twice, it is taken once.
    estimate.arrived(OffsetPair{9.0, 9.0});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.absolute_text(), "-0.1235");
}

TEST(Compensation, AFailedEstimateSaysSoAndALateOneForAnotherModeIsDropped) {
    FakeWindow window;
    window.builtin.reset();
    RunningEstimate estimate;
    CompensationModel model(window.command(), window.error(), true, std::string("Known_1"), "BUILTIN", estimate.watch());
    EXPECT_TRUE(model.estimate_running());
    estimate.arrived(std::nullopt);
    EXPECT_EQ(model.status_text(), "The built-in estimate failed.");
    EXPECT_EQ(model.absolute_text(), "");

    // Pressed again, then another mode before the pair comes: the other mode's pair stays.
    model.on_button(2);
    ASSERT_TRUE(model.estimate_running());
    // A copy of the arrival, taken while its request is still awaited. Pressing button 1 ends the
    // wait, and the copy then plays an estimate that finishes too late: 7.0 must not replace the
    // file's 12.3457.
    const CompensationArrival late = estimate.arrived;
    model.on_button(1);
    EXPECT_FALSE(model.estimate_running());
    EXPECT_EQ(model.status_text(), "");
    late(OffsetPair{7.0, 7.0});
    EXPECT_EQ(model.absolute_text(), "12.3457");

    // Without an estimate under way there is nothing to await.
    estimate.running = false;
    model.on_button(2);
    EXPECT_FALSE(model.estimate_running());
    EXPECT_EQ(model.status_text(), "");
}

TEST(Compensation, AnArrivalAfterTheDialogIsGoneReachesNothing) {
    FakeWindow window;
    window.builtin.reset();
    RunningEstimate estimate;
    // Held by pointer so that it can be destroyed while the window and the estimate live on.
    auto model = std::make_unique<CompensationModel>(window.command(), window.error(), true, std::nullopt, "BUILTIN",
                                                     estimate.watch());
    ASSERT_TRUE(estimate.arrived);
    model.reset();
    // There is nothing left to compare: the test passes if this call returns without touching the
    // destroyed model.
    estimate.arrived(OffsetPair{1.0, 1.0});
}

TEST(Compensation, CloseSendsNoCommand) {
    FakeWindow window;
    CompensationModel model(window.command(), window.error(), true, std::nullopt, "OFF");
    model.on_close();
    // "OFF" comes from opening and "none" from closing: the window is called on close, but with an
    // empty command, so its mode stays in force.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"OFF", "none"}));
    EXPECT_EQ(window.mode, "OFF");
}

}  // namespace
}  // namespace brellix::dialogs
