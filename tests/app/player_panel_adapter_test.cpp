// The player panel's logic behind the window's seam, driven by the window's
// player link: set-up, the reports of its controls in the link's terms, the
// tuning calls and the recorder's answer; the receiver, the window, the editor
// and the waterfall are fakes.
#include <gtest/gtest.h>

#include "app/player_fakes.h"
#include "app/player_panel_adapter.h"
#include "app/window_player_link.h"
#include "player/player_fakes.h"
#include "support/fake_scheduler.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using Calls = std::vector<std::string>;
const UtcTime kStart = utc_time(2024, 1, 31, 20);

std::shared_ptr<DataContainer> recording(std::int64_t iq_channels) {
    auto dc = std::make_shared<DataContainer>();
    dc->sampling_rate_hz = 2000000;
    dc->center_frequency_hz = 1000000;
    dc->num_iq_channels = iq_channels;
    dc->append_file("a.wav", kStart, 20000000, "FMT");
    dc->append_file(std::nullopt, kStart + std::chrono::seconds(10), 0);
    dc->date_begin = kStart;
    dc->date_end = kStart + std::chrono::seconds(10);
    return dc;
}

struct AdapterTest : ::testing::Test {
    player::test::FakeEditor editor;
    player::test::FakeCarrier carrier;
    player::test::FakePanelRadio panel_radio;
    player::PlayerPanel panel{editor, carrier, 1.0};
    std::pair<int, int> editor_at{-1, -1};
    PlayerPanelAdapter adapter{panel, editor, panel_radio,
                               [this](int x, int y) { return std::pair{x, y} == editor_at; }};
    test::FakeHost host;
    test::FakeRadio radio;
    brellix::test::FakeScheduler scheduler;
    brellix::test::TempDir clips;
    WindowSettings settings;
    std::unique_ptr<WindowPlayerLink> link;

    void SetUp() override {
        host.dc = recording(2);
        host.info = std::make_unique<InfoData>();
        settings.demodulator = "SAM";
        settings.volume_level = 0.5;
        settings.frequency_resolution = "1.0";
        settings.csv_folder = clips.path().string();
        link = std::make_unique<WindowPlayerLink>(host, adapter, radio, scheduler, settings, WindowPlayerLink::Doors{});
        link->init_player_widget();
        panel_radio.take();
    }
    // Plays a channel as a click on the image does.
    void play(double khz) { link->restart_player(khz, kStart + std::chrono::seconds(2)); }
    nlohmann::ordered_json& fsam_offsets() { return host.info->get_fsam_offset_list("analysis_10k"); }
};

TEST_F(AdapterTest, StartUpSetsThePanelUpAndHandsItTheStoredValues) {
    player::test::FakeEditor fresh_editor;
    player::test::FakeCarrier fresh_carrier;
    player::PlayerPanel fresh{fresh_editor, fresh_carrier, 1.0};
    PlayerPanelAdapter fresh_adapter(fresh, fresh_editor, panel_radio);
    WindowPlayerLink fresh_link(host, fresh_adapter, radio, scheduler, settings, WindowPlayerLink::Doors{});
    fresh_link.init_player_widget();

    EXPECT_TRUE(fresh.is_set_up());
    EXPECT_EQ(fresh.demodulator(), "SAM");
    // The stored volume through the panel's curve: 0.5 / (8 - 3.5).
    const Calls calls = panel_radio.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "volume " + real_text(0.5 / 4.5)), calls.end());
    // The editor's callbacks drive the receiver and the status line.
    ASSERT_TRUE(fresh_editor.callbacks.set_bandpass && fresh_editor.callbacks.status_bar);
    fresh_editor.callbacks.set_bandpass(0, 7000);
    fresh_editor.callbacks.status_bar("Bandpass: -3500..3500 Hz");
    EXPECT_EQ(radio.calls.back(), "bandpass 0.0 7000.0");
    EXPECT_EQ(host.status_text, "Bandpass: -3500..3500 Hz");
    EXPECT_FALSE(fresh_adapter.bandpass_contains(0, 0));
}

TEST_F(AdapterTest, ReportsReachTheWindowOnceAChannelIsTuned) {
    // Before any channel: a carrier offset and a phasing setting have nothing
    // to be kept under.
    panel.enable_phasing(true);
    carrier.listener(12.5);
    panel.user_moves(player::PanelSlider::phase, 30);
    EXPECT_TRUE(fsam_offsets().empty());
    EXPECT_EQ(host.status_text, "");
    EXPECT_TRUE(host.info->phasing_data.empty());

    play(1215);
    carrier.listener(12.5);
    EXPECT_EQ(fsam_offsets()["1215"], 12.5);
    panel.user_moves(player::PanelSlider::phase, 30);
    EXPECT_EQ(host.status_text, "Phase: 30\u00b0   Balance: 0.00");
    EXPECT_EQ(host.info->get_phasing_data(1215).first, 30);
    panel.user_moves(player::PanelSlider::balance, -2.0);
    EXPECT_EQ(host.status_text, "Phase: 30\u00b0   Balance: A");

    // The controls the window keeps.
    panel.user_moves(player::PanelSlider::volume, 1.0);
    EXPECT_EQ(settings.volume_level, 1.0);
    const std::size_t starts = radio.starts.size();
    panel.press_demodulator(4);  // USB
    EXPECT_EQ(settings.demodulator, "USB");
    EXPECT_EQ(radio.starts.size(), starts + 1);
}

TEST_F(AdapterTest, TheChannelComesAloneAndThePllReportMovesTheOffset) {
    play(1215);
    EXPECT_EQ(panel.display().frequency, "1215.000 kHz");
    adapter.set_frequency(std::nullopt, 12.5, true);
    EXPECT_EQ(panel.display().frequency, "1215.013 kHz");
    EXPECT_EQ(panel.display().lock_mark, "PLL lock");
    // The same channel again keeps the offset; another starts at the one stored for it.
    adapter.set_frequency(1215.0);
    EXPECT_EQ(panel.get_carrier_offset_hz(), 12.5);
    fsam_offsets()["999"] = -3.0;
    play(999);
    EXPECT_EQ(panel.get_carrier_offset_hz(), -3.0);
    EXPECT_EQ(panel.display().frequency, "998.997 kHz");
}

TEST_F(AdapterTest, TheRecorderSwitchFollowsTheClipRecordersAnswer) {
    // Nothing plays yet: no clip, and the switch turns back.
    panel.user_switches(player::PanelSwitch::recorder, true);
    EXPECT_FALSE(panel.switch_on(player::PanelSwitch::recorder));
    EXPECT_TRUE(radio.recording_starts.empty());

    play(1215);
    panel.user_switches(player::PanelSwitch::recorder, true);
    EXPECT_TRUE(panel.switch_on(player::PanelSwitch::recorder));
    ASSERT_EQ(radio.recording_starts.size(), 1u);
    EXPECT_EQ(std::filesystem::path(radio.recording_starts[0]).parent_path(), clips.path());
    EXPECT_TRUE(link->clips().recorder_on());
}

TEST_F(AdapterTest, TheEditorIsUnderThePointerWhereItsWidgetSays) {
    editor_at = {400, 120};
    EXPECT_TRUE(adapter.bandpass_contains(400, 120));
    EXPECT_FALSE(adapter.bandpass_contains(401, 120));
}

}  // namespace
}  // namespace brellix::app
