/*
 * Drives a PlayerPanel with fakes in place of the pass-band editor, the carrier display, the
 * receiver and the window, and checks what they are told next to the state the panel shows. Input
 * comes in three ways: presses and moves by the user, setters as the window calls them, and dates
 * and spectra from the receiver. The fakes log what they get as text, so the order, the repeats
 * and the number format are all part of an expectation. The logs grow until they are cleared or
 * taken, so a test has to empty them before the step it wants to look at alone.
 */
#include "player/player_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/player_fakes.h"

namespace brellix::player {
namespace {

using Calls = std::vector<std::string>;
using test::FakeCarrier;
using test::FakeEditor;
using test::FakePanelRadio;
using test::FakeWindow;

// The panel is declared last because it refers to the editor and the carrier display and its clock
// reads now. Members are destroyed in reverse order, so the panel goes before the things it uses.
// The clock reads now at the moment of the call, so a test moves time by assigning to it.
class PlayerPanelTest : public ::testing::Test {
protected:
    void SetUp() override { panel.setup_player(window.callback(), radio); }
    // Drops what the four logs hold without checking it, so that the next expectation sees just
    // the steps after this call.
    void take_all() {
        radio.calls.clear();
        window.commands.clear();
        editor.calls.clear();
        carrier.calls.clear();
    }
    // Tunes a channel as the window does when playback moves to it.
    void tune(double khz, nlohmann::ordered_json mapping = nlohmann::ordered_json::object()) {
        // The fixture and the panel share this mapping. What the panel writes into it, such as the
        // eliminator switches, can be read back through parameters.
        parameters = std::make_shared<nlohmann::ordered_json>(std::move(mapping));
        panel.set_frequency(khz);
        panel.set_player_parameters(parameters);
        // The calls caused by tuning are thrown away here. A test that wants to see them has to
        // call the panel's setters itself.
        take_all();
    }

    LocalTime now{};
    FakeEditor editor;
    FakeCarrier carrier;
    FakePanelRadio radio;
    FakeWindow window;
    FrequencyParameters parameters;
    PlayerPanel panel{editor, carrier, 1.0, [this] { return now; }};
};

TEST_F(PlayerPanelTest, SetUpFillsTheRowsAndSendsNothing) {
    EXPECT_TRUE(radio.calls.empty());
    EXPECT_TRUE(window.commands.empty());
    const PanelDisplay& d = panel.display();
    EXPECT_EQ(d.demodulator_names, (std::vector<std::string>{"AM", "SAM", "FSAM", "LSB", "USB", "FM"}));
    EXPECT_EQ(d.demodulator_down, (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(d.binaural_names, (std::vector<std::string>{"OFF", "CSB", "FIL", "I/Q", "I±Q"}));
    EXPECT_EQ(d.binaural_down, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(d.zoom_down, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(d.preset_texts, (std::array<std::string, 4>{"[2.0]", "[3.5]", "[4.5]", "[6.0]"}));
    EXPECT_EQ(panel.demodulator(), "AM");
    EXPECT_EQ(panel.binaural_mode(), "OFF");
    EXPECT_EQ(panel.slider(PanelSlider::highpass).value.value(), 100.0);
    EXPECT_FALSE(panel.slider(PanelSlider::phase).enabled);
    EXPECT_FALSE(panel.slider(PanelSlider::balance).enabled);
    EXPECT_FALSE(d.phase_invert_enabled);
    EXPECT_EQ(panel.slider(PanelSlider::balance).minimum, -2.0);
    EXPECT_EQ(panel.slider(PanelSlider::balance).maximum, 2.0);
    EXPECT_EQ(panel.channel_khz(), std::nullopt);
}

TEST_F(PlayerPanelTest, StartUpValuesFromTheWindowInItsOrder) {
    panel.start_widget(utc_time(2024, 1, 15, 21, 0, 0));
    panel.set_volume(0.5, false);
    panel.set_spikefilter(0.5);
    panel.set_highpass(100);
    panel.set_demodulator("AM");
    // Volume and spike filter move their sliders, so the receiver gets the value twice and the
    // window gets a report. The highpass slider already stands at 100, so that value goes out once
    // and the window hears nothing of it.
    EXPECT_EQ(radio.calls, (Calls{"fftdata 46.875 350 before", "volume 0.1111111111111111",
                                  "volume 0.1111111111111111", "spikefilter 0.5", "spikefilter 0.5",
                                  "highpass 100.0", "carrier_offset 0.0", "fftdata 46.875 350 before"}));
    EXPECT_EQ(window.commands, (Calls{"property-volume 0.5", "property-spikefilter 0.5"}));
    EXPECT_EQ(panel.display().spike_counter, "50%");
    EXPECT_EQ(panel.display().highpass, "100 Hz");
}

TEST_F(PlayerPanelTest, DemodulatorButtonSwitchesEverythingAndTellsTheWindowLast) {
    panel.set_frequency(1215);
    take_all();
    // The argument is the position in the demodulator row, counted from 0: AM, SAM, FSAM, LSB,
    // USB, FM.
    panel.press_demodulator(4);  // USB
    EXPECT_EQ(editor.calls, (Calls{"demodulator USB"}));
    EXPECT_EQ(carrier.calls, (Calls{"demodulator USB", "offset 0.0", "offset 0.0"}));
    EXPECT_EQ(radio.calls, (Calls{"carrier_offset 0.0", "fftdata 46.875 350 before"}));
    EXPECT_EQ(window.commands, (Calls{"property-demodulator USB"}));
    EXPECT_EQ(panel.display().demodulator_down, (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(panel.display().frequency, "1215.000 kHz");

    take_all();
    panel.press_demodulator(5);  // FM: its scale, its presets
    // The scale is in Hz per value: 350 values at 571.43 Hz span about 200 kHz, against about 16.4
    // kHz at 46.875 Hz.
    EXPECT_EQ(radio.calls.back(), "fftdata 571.43 350 before");
    EXPECT_EQ(panel.display().preset_texts, (std::array<std::string, 4>{"[25]", "[50]", "[75]", "[90]"}));
    // The same button means another width after the switch: the second one is 50 kHz in the FM row
    // and 3.5 kHz in the AM row. The editor gets it in Hz.
    panel.press_preset(1);
    EXPECT_EQ(editor.calls.back(), "bandwidth 50000");
    panel.press_demodulator(0);
    EXPECT_EQ(panel.display().preset_texts, (std::array<std::string, 4>{"[2.0]", "[3.5]", "[4.5]", "[6.0]"}));
    panel.press_preset(1);
    EXPECT_EQ(editor.calls.back(), "bandwidth 3500");
    // The active button again: the window hears it again.
    window.commands.clear();
    panel.press_demodulator(0);
    EXPECT_EQ(window.commands, (Calls{"property-demodulator AM"}));
}

TEST_F(PlayerPanelTest, SamToFsamKeepsTheOffsetFoundInSam) {
    panel.set_frequency(1215);
    panel.set_demodulator("SAM");
    // Without a frequency the channel stays 1215 and only the offset and the lock state are new.
    // Passing another channel here would set the offset to 0.
    panel.set_frequency(std::nullopt, -12.3, true);
    take_all();
    panel.press_demodulator(2);  // FSAM
    // The offset has to be stored before the window hears of FSAM, so the order of these two
    // commands matters.
    EXPECT_EQ(window.commands, (Calls{"property-fsam-offset [1215, -12.3]", "property-demodulator FSAM"}));
    // The first name of a pair is only the starting point, and its commands are cleared; the
    // second name is the switch under test. None of these three switches makes the window store an
    // offset.
    for (const char* from_to : {"FSAM SAM", "AM FSAM", "SAM SAM"}) {
        const std::string text = from_to;
        panel.set_demodulator(text.substr(0, text.find(' ')));
        window.commands.clear();
        panel.set_demodulator(text.substr(text.find(' ') + 1));
        EXPECT_TRUE(window.commands.empty()) << from_to;
    }
}

TEST_F(PlayerPanelTest, VolumeMuteAndTheirOrder) {
    panel.set_volume(0.5, false);
    take_all();
    panel.set_volume(0.5, true);  // mute: slider to 0, the window hears nothing
    EXPECT_EQ(panel.slider(PanelSlider::volume).value.value(), 0.0);
    EXPECT_EQ(radio.calls, (Calls{"volume 0.0"}));
    EXPECT_TRUE(window.commands.empty());
    take_all();
    // A user move ends the mute before the receiver gets the new level.
    panel.user_moves(PanelSlider::volume, 0.75);
    EXPECT_EQ(window.commands, (Calls{"property-volume 0.75"}));
    EXPECT_EQ(radio.calls.size(), 1u);
    // substr(7) cuts off "volume " and leaves the number. The levels in these tests fit x / (8 -
    // 7x): 0.75 / 2.75 is 0.2727, 0.5 / 4.5 is 0.1111, and 0 and 1 stay as they are.
    EXPECT_NEAR(std::stod(radio.calls[0].substr(7)), 0.2727, 1e-4);
    EXPECT_FALSE(panel.muted());
    take_all();
    panel.user_moves(PanelSlider::volume, 1.0);
    EXPECT_EQ(radio.calls, (Calls{"volume 1.0"}));
    panel.user_moves(PanelSlider::volume, 0.0);
    EXPECT_EQ(window.commands.back(), "property-volume 0.0");
    EXPECT_EQ(radio.calls.back(), "volume 0.0");
}

TEST_F(PlayerPanelTest, HighpassAndSpikeFilter) {
    panel.user_moves(PanelSlider::highpass, 20);
    EXPECT_EQ(panel.display().highpass, "20 Hz");
    EXPECT_EQ(radio.take(), (Calls{"highpass 20.0"}));
    EXPECT_EQ(window.take(), (Calls{"property-highpass 20.0"}));
    // The value the slider has: the label and the receiver once; a new one twice.
    panel.set_highpass(20);
    EXPECT_EQ(radio.take(), (Calls{"highpass 20.0"}));
    panel.set_highpass(400);
    EXPECT_EQ(radio.take(), (Calls{"highpass 400.0", "highpass 400.0"}));
    EXPECT_EQ(panel.display().highpass, "400 Hz");
    window.take();
    // The two ends of the slider have words of their own, and the value between them is shown in
    // percent.
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{{1, "MAX"}, {0, "OFF"}, {0.5, "50%"}}) {
        panel.user_moves(PanelSlider::spikefilter, value);
        EXPECT_EQ(panel.display().spike_counter, text);
    }
    EXPECT_EQ(window.take(), (Calls{"property-spikefilter 1.0", "property-spikefilter 0.0", "property-spikefilter 0.5"}));
    panel.set_spike_counter_text("17");
    EXPECT_EQ(panel.display().spike_counter, "17");
}

TEST_F(PlayerPanelTest, PhasingWeightsReportsInvertAndRestore) {
    tune(6070);
    panel.user_moves(PanelSlider::balance, -2.0);  // disabled: nothing
    EXPECT_TRUE(radio.calls.empty());
    panel.enable_phasing(true);
    panel.user_moves(PanelSlider::balance, -2.0);
    panel.user_moves(PanelSlider::balance, 2.0);
    panel.user_moves(PanelSlider::balance, -1.0);
    panel.user_moves(PanelSlider::phase, 31.0);
    // The last two numbers are the weights of the two inputs, and they don't follow a straight
    // line. They fit a stronger side of 1 and a weaker side of 1 - |balance| / 2, both divided by
    // their sum: -1.0 gives 1 and 0.5, so 0.6667 and 0.3333.
    EXPECT_EQ(radio.take(), (Calls{"phasing 0.0 1.0000 0.0000", "phasing 0.0 0.0000 1.0000",
                                   "phasing 0.0 0.6667 0.3333", "phasing 31.0 0.6667 0.3333"}));
    // The window gets the ends of the balance as "A" and "B" and a value between them as a number.
    // The channel comes first, which is why the test tunes one before it moves anything.
    EXPECT_EQ(window.take(), (Calls{"property-phasing [6070, 0, \"A\"]", "property-phasing [6070, 0, \"B\"]",
                                    "property-phasing [6070, 0, -1.0]", "property-phasing [6070, 31, -1.0]"}));
    panel.press_phase_invert();  // 31 → -149, the slider follows and reports again
    EXPECT_EQ(panel.phase_degrees(), -149);
    EXPECT_EQ(panel.slider(PanelSlider::phase).value.value(), -149.0);
    // Two equal calls are expected: one for the button and one for the slider that follows it.
    EXPECT_EQ(radio.take(), (Calls{"phasing -149.0 0.6667 0.3333", "phasing -149.0 0.6667 0.3333"}));
    EXPECT_EQ(window.take().size(), 2u);

    // A stored setting moves the sliders and reaches only the receiver.
    panel.set_phasing(30, "A");
    EXPECT_EQ(panel.slider(PanelSlider::balance).value.value(), -2.0);
    // Both sliders move, yet the receiver gets a single call with the two new values. A call with
    // the new phase and the old balance would fail here.
    EXPECT_EQ(radio.take(), (Calls{"phasing 30.0 1.0000 0.0000"}));
    panel.set_phasing(-40, 7.5);  // beyond the bound: held at it
    EXPECT_EQ(panel.balance(), 2.0);
    EXPECT_EQ(radio.take(), (Calls{"phasing -40.0 0.0000 1.0000"}));
    EXPECT_TRUE(window.take().empty());

    // Disabling resets the balance, then the phase, each heard.
    panel.enable_phasing(false);
    // The first call still carries the phase of -40, because the balance goes back to the middle
    // before the phase does.
    EXPECT_EQ(radio.take(), (Calls{"phasing -40.0 0.5000 0.5000", "phasing 0.0 0.5000 0.5000"}));
    EXPECT_EQ(window.take(), (Calls{"property-phasing [6070, -40, 0.0]", "property-phasing [6070, 0, 0.0]"}));
    panel.enable_phasing(false);
    EXPECT_TRUE(radio.calls.empty());

    // The bound is given in hundredths, so 150 means -1.5 to 1.5. The balance stands at 0, inside
    // the new range, so the receiver has nothing to hear.
    panel.set_phasing_balance_max(150);
    EXPECT_EQ(panel.slider(PanelSlider::balance).minimum, -1.5);
    EXPECT_EQ(panel.slider(PanelSlider::balance).steps, 100);
    EXPECT_TRUE(radio.calls.empty());
}

// A restored phasing beyond the sliders is held at their ends, NaN leaves them in
// the middle, and a bound beyond what Setup offers is held at its end too: before,
// a phase of 1e300 was cast to an integer that cannot hold it.
TEST_F(PlayerPanelTest, ARestoredPhasingBeyondTheSlidersIsHeldAtTheirEnds) {
    tune(6070);
    panel.enable_phasing(true);
    radio.take();
    const double inf = std::numeric_limits<double>::infinity();
    // The order of the cases matters for the last one. The sliders stand at 180 and at the A end
    // when NaN arrives, so 0.0 and equal weights show that they were moved to the middle and not
    // just left where they were.
    const struct {
        double phase;
        double balance;
        const char* sent;
    } cases[] = {
        {1e300, 1e300, "phasing 180.0 0.0000 1.0000"},
        {-1e300, -1e300, "phasing -180.0 1.0000 0.0000"},
        {inf, -inf, "phasing 180.0 1.0000 0.0000"},
        {std::nan(""), std::nan(""), "phasing 0.0 0.5000 0.5000"},
    };
    for (const auto& c : cases) {
        panel.set_phasing(c.phase, c.balance);
        EXPECT_EQ(radio.take(), (Calls{c.sent})) << c.phase;
    }
    panel.set_phasing_balance_max(1e300);
    EXPECT_EQ(panel.balance_max(), 10.0);
    // NaN gives the bound of 2.0 that the panel has after set-up, not the 10.0 set just before.
    panel.set_phasing_balance_max(std::nan(""));
    EXPECT_EQ(panel.balance_max(), 2.0);
}

TEST_F(PlayerPanelTest, EliminatorsFollowTheSwitchesTheRasterAndTheChannel) {
    // No channel yet: the switch turns straight back off, nothing is sent.
    panel.user_switches(PanelSwitch::nce_left, true);
    EXPECT_FALSE(panel.switch_on(PanelSwitch::nce_left));
    EXPECT_TRUE(radio.calls.empty());

    panel.set_analysis_name("analysis_9k");
    tune(999);
    panel.user_switches(PanelSwitch::nce_left, true);
    panel.user_switches(PanelSwitch::nce_right, true);
    // A call lists the eliminators that are on, so the second one repeats the left entry. The
    // first number is the distance from the channel in Hz: 999 kHz less 9000 Hz is 990 kHz, and
    // plus 9000 Hz is 1008 kHz.
    EXPECT_EQ(radio.take(), (Calls{"eliminator [-9000.0 10000.0 0.5]",
                                   "eliminator [-9000.0 10000.0 0.5] [9000.0 10000.0 0.5]"}));
    EXPECT_EQ((*parameters)["nce_left"], true);
    // A new analysis changes nothing at the receiver until the next update.
    panel.set_analysis_name("analysis_1k");
    EXPECT_TRUE(radio.calls.empty());
    // With this analysis, a move of the left switch takes the right one off too, and the receiver
    // is told nothing.
    panel.user_switches(PanelSwitch::nce_left, false);
    EXPECT_FALSE(panel.switch_on(PanelSwitch::nce_right));
    EXPECT_TRUE(radio.calls.empty());

    panel.set_analysis_name("analysis_fm");
    // Here the switch stays on and is stored in the mapping, but the receiver gets an empty list.
    panel.user_switches(PanelSwitch::nce_right, true);
    EXPECT_TRUE(panel.switch_on(PanelSwitch::nce_right));
    EXPECT_EQ(radio.take(), (Calls{"eliminator"}));
    EXPECT_EQ((*parameters)["nce_right"], true);

    // A mapping without the keys gains both as off; the display is cleared.
    panel.set_analysis_name("analysis_10k");
    tune(1010, {{"center", 0}});
    EXPECT_EQ((*parameters)["nce_left"], false);
    EXPECT_EQ((*parameters)["nce_right"], false);
    EXPECT_FALSE(panel.switch_on(PanelSwitch::nce_right));
    // The mapping is set directly and not through tune, which would clear the calls checked below.
    panel.set_player_parameters(std::make_shared<nlohmann::ordered_json>(
        nlohmann::ordered_json{{"nce_left", true}, {"nce_right", true}}));
    // The distances follow the 9 kHz raster and not the channel: from 1010 kHz, -2000 Hz is 1008
    // and 7000 Hz is 1017, both multiples of 9.
    EXPECT_EQ(radio.calls.back(), "eliminator [-2000.0 6000.0 0.5] [7000.0 6000.0 0.5]");
    EXPECT_EQ(carrier.calls.back(), "reset");
}

TEST_F(PlayerPanelTest, ReadOutsLockMarkAndCarrierOffset) {
    // An offset without a channel leaves the read-out empty.
    panel.set_frequency(std::nullopt, 5.0);
    EXPECT_EQ(panel.display().frequency, "");
    // A new channel drops the 12.5 Hz passed with it, so the read-out shows the plain frequency.
    panel.set_frequency(999, 12.5);
    EXPECT_EQ(panel.display().frequency, "999 kHz");
    EXPECT_EQ(panel.get_carrier_offset_hz(), 0.0);
    panel.set_demodulator("FM");
    panel.set_frequency(98700);
    EXPECT_EQ(panel.display().frequency, "98.7 MHz");

    panel.set_frequency_resolution("0.1");
    panel.set_demodulator("SAM");
    panel.set_frequency(1215);
    panel.set_frequency(std::nullopt, -12.3, true);
    // 1215 kHz less 12.3 Hz is 1214.9877 kHz. The resolution of 0.1 Hz set above is what gives the
    // fourth decimal.
    EXPECT_EQ(panel.display().frequency, "1214.9877 kHz");
    EXPECT_EQ(panel.display().lock_mark, "PLL lock");
    EXPECT_EQ(carrier.calls.back(), "offset -12.3");
    panel.set_frequency(std::nullopt, -12.3, false);
    EXPECT_EQ(panel.display().lock_mark, "");
    panel.set_demodulator("FSAM");
    panel.set_frequency(std::nullopt, -12.3, true);
    // The lock mark belongs to SAM: the same lock report in FSAM leaves it empty.
    EXPECT_EQ(panel.display().lock_mark, "");

    // The same channel keeps the offset; another one sets it to 0 whatever is passed.
    panel.set_frequency(1215);
    EXPECT_EQ(panel.get_carrier_offset_hz(), -12.3);
    panel.set_frequency(1224, 40.0);
    EXPECT_EQ(panel.get_carrier_offset_hz(), 0.0);

    // An offset in AM stays 0, and that is what the window stores.
    panel.set_demodulator("AM");
    window.commands.clear();
    panel.set_fsam_offset(12.5);
    EXPECT_EQ(window.commands, (Calls{"property-fsam-offset [1224, 0.0]"}));
    // Set in the carrier display while in USB.
    panel.set_demodulator("USB");
    take_all();
    // Calls the listener as the carrier display does when the user picks an offset. The receiver
    // and the window both hear of it, and the read-out adds 3.5 Hz to 1224 kHz.
    carrier.listener(3.5);
    EXPECT_EQ(radio.calls, (Calls{"carrier_offset 3.5"}));
    EXPECT_EQ(window.commands, (Calls{"property-fsam-offset [1224, 3.5]"}));
    EXPECT_EQ(panel.display().frequency, "1224.0035 kHz");
}

TEST_F(PlayerPanelTest, RecorderSwitchAndBinauralLock) {
    // The fake window refuses until recorder_answer is set. The panel then puts the switch back,
    // and that move is itself a request, hence the second command.
    panel.user_switches(PanelSwitch::recorder, true);  // refused: asks again with false
    EXPECT_EQ(window.take(), (Calls{"recorder true", "recorder false"}));
    EXPECT_FALSE(panel.switch_on(PanelSwitch::recorder));

    window.recorder_answer = true;
    // The clock has to be set before the switch goes on, since the recording time counts from that
    // moment. 4502 s is 75 min 2 s, and the minutes run past 60 without turning into hours.
    now = LocalTime(std::chrono::hours(1000));
    panel.user_switches(PanelSwitch::recorder, true);
    EXPECT_TRUE(panel.switch_on(PanelSwitch::recorder));
    now += std::chrono::seconds(4502);
    // The counter is brought up to date when a play date arrives. The date gives only the time of
    // day shown; the recording time comes from the clock.
    panel.radio_date_data(utc_time(2024, 1, 15, 21, 5, 9));
    EXPECT_EQ(panel.display().time, "21:05:09");
    EXPECT_EQ(panel.display().recorder, "75:02");

    panel.press_binaural(2);  // locked while recording: the mode is sent again
    EXPECT_EQ(panel.binaural_mode(), "OFF");
    EXPECT_EQ(panel.display().binaural_down, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(radio.take(), (Calls{"binaural OFF"}));

    panel.user_switches(PanelSwitch::recorder, false);
    // The counter is checked after the next play date, which is when the display is refreshed.
    panel.radio_date_data(utc_time(2024, 1, 15, 21, 5, 10));
    EXPECT_EQ(panel.display().recorder, "");
    panel.press_binaural(3);
    EXPECT_EQ(panel.binaural_mode(), "I/Q");
    EXPECT_EQ(radio.take(), (Calls{"binaural I/Q"}));
}

TEST_F(PlayerPanelTest, PresetButtonsFollowThePassBand) {
    const auto down = [this] { return panel.display().preset_down; };
    panel.set_demodulator("USB");
    // The listener gets centre and width: 1760 ± 1740 is 20 to 3500 Hz, the 3.5 kHz preset in USB.
    // In LSB, -1010 ± 990 is -2000 to -20 Hz.
    editor.listener(1760, 3480);
    EXPECT_EQ(down(), (std::array<bool, 4>{false, true, false, false}));
    editor.listener(1770, 3500);  // lower edge 20 Hz, but 3520 Hz is no preset
    EXPECT_EQ(down(), (std::array<bool, 4>{}));
    panel.set_demodulator("LSB");
    editor.listener(-1010, 1980);
    EXPECT_EQ(down(), (std::array<bool, 4>{true, false, false, false}));
    panel.set_demodulator("AM");
    // In AM the preset counts to each side, so a width of 9000 Hz is the 4.5 kHz button. A centre
    // of 10 Hz is enough to match none.
    editor.listener(0, 9000);
    EXPECT_EQ(down(), (std::array<bool, 4>{false, false, true, false}));
    editor.listener(10, 9000);
    EXPECT_EQ(down(), (std::array<bool, 4>{}));
    // After a switch to FM the buttons are compared with the FM row.
    editor.center = 0;
    // The band is put into the fake and the test calls no listener, so the switch itself has to
    // bring the row up to date. 150000 Hz is 75 kHz to each side.
    editor.bandwidth = 150000;
    panel.set_demodulator("FM");
    EXPECT_EQ(down(), (std::array<bool, 4>{false, false, true, false}));
}

TEST_F(PlayerPanelTest, ZoomRowAndSpectraPassedOn) {
    panel.press_zoom(1);
    // A second press keeps the button down and still goes to the editor.
    panel.press_zoom(1);
    EXPECT_EQ(panel.display().zoom_down, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(editor.calls, (Calls{"zoom 2", "zoom 2"}));
    const std::vector<double> levels(350, -80.0);
    panel.radio_fft_data(levels);
    panel.radio_carrier_data(4.0, std::vector<double>(6000, -90.0));
    EXPECT_EQ(editor.calls.back(), "fft 350");
    EXPECT_EQ(carrier.calls.back(), "data 4.0 6000");
}

TEST_F(PlayerPanelTest, LoopJumpShowsTheRestartDateNotTheReportedOne) {
    const UtcTime noon = utc_time(2024, 1, 15, 12, 0, 0);
    // The window answers a jump at once, so radio_date_data is entered again while the outer call
    // is still running. The outer call must not write its own, later date over the restart date.
    window.on_change_date = [this](UtcTime date) { panel.radio_date_data(date); };
    tune(999);
    panel.radio_date_data(noon);
    panel.press_time_skip(3, false);  // "+5s" loop
    EXPECT_EQ(panel.loop_marked_button(), 3);
    // Five seconds after the start the loop is due, so the panel asks for noon again and shows
    // 12:00:00 instead of 12:00:05.
    panel.radio_date_data(noon + std::chrono::seconds(5));
    EXPECT_EQ(panel.display().time, "12:00:00");
    EXPECT_EQ(window.commands.back(), "change_date " + std::to_string(microseconds_since_epoch(noon)));
    // Another channel ends the loop.
    panel.set_frequency(1008);
    EXPECT_EQ(panel.loop_marked_button(), std::nullopt);
    panel.press_play_pause();
    EXPECT_EQ(window.commands.back(), "play_pause");
}

// Another data file: the read-outs and live displays of the old one go, the
// settings stay, and nothing reaches the receiver or the window.
TEST_F(PlayerPanelTest, ANewFileClearsTheReadOutsAndKeepsTheSettings) {
    const UtcTime noon = utc_time(2024, 1, 15, 12, 0, 0);
    panel.set_volume(0.5, false);
    panel.set_spikefilter(0.5);
    panel.set_demodulator("SAM");
    tune(999);
    panel.set_frequency(std::nullopt, -12.3, true);
    panel.radio_date_data(noon);
    panel.press_time_skip(3, false);  // "+5s" loop
    // Puts a count in place of the "50%", so that the check after clearing shows the setting
    // coming back.
    panel.set_spike_counter_text("17");
    ASSERT_EQ(panel.display().lock_mark, "PLL lock");
    ASSERT_EQ(panel.loop_marked_button(), 3);
    take_all();

    panel.clear_for_new_file();
    EXPECT_EQ(panel.display().frequency, "");
    EXPECT_EQ(panel.display().lock_mark, "");
    EXPECT_EQ(panel.display().time, "");
    EXPECT_EQ(panel.display().spike_counter, "50%");  // the filter's setting, no count
    EXPECT_EQ(panel.channel_khz(), std::nullopt);
    EXPECT_EQ(panel.date(), std::nullopt);
    EXPECT_EQ(panel.loop_marked_button(), std::nullopt);
    EXPECT_EQ(panel.get_carrier_offset_hz(), 0.0);
    EXPECT_EQ(editor.calls, (Calls{"clear spectrum"}));
    // The carrier display gets the offset of 0 before it is cleared.
    EXPECT_EQ(carrier.calls, (Calls{"offset 0.0", "clear"}));
    EXPECT_TRUE(radio.calls.empty());
    EXPECT_TRUE(window.commands.empty());
    // The settings stay.
    EXPECT_EQ(panel.demodulator(), "SAM");
    EXPECT_EQ(panel.slider(PanelSlider::volume).value.value(), 0.5);
    EXPECT_EQ(panel.slider(PanelSlider::spikefilter).value.value(), 0.5);
    // No skip before the next play date.
    panel.press_time_skip(4, true);
    EXPECT_TRUE(window.commands.empty());
}

}  // namespace
}  // namespace brellix::player
