// The player panel hosted beside the image, steering the real receiver through
// the window's player link, heard on the capture device: the demodulator, the
// volume, time skips, phasing, the pass band, the carrier offset and clips.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>

#include <sndfile.h>

#include "app/widgets/hosted_panel_fixture.h"
#include "platform/atomic_file.h"
#include "platform/constants.h"
#include "player/panel_texts.h"
#include "player/widgets/panel_buttons.h"
#include "radio/recorder.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

double db(double ratio) { return 20 * std::log10(ratio); }

struct HostedPanelTest : HostedPanelWindowTest {
    std::string status_text() const { return window->widgets().label_status_info->text().toStdString(); }
    void press_demodulator(int index) {
        QTest::mouseClick(control<ToggleRow>("demodulator_box")->button(index), Qt::LeftButton);
    }
    // A left drag across a widget of the panel, positions in its pixels.
    static void drag(QWidget* target, QPointF from, QPointF to) {
        const auto send = [target](QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button) {
            QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);
    }
};

constexpr int kUsb = 4;

TEST_F(HostedPanelTest, SwitchingAmToUsbRestartsThePlaybackAndBringsTheTone) {
    load_stations();
    click(kToneChannelKhz, kStationsStart + 5s);
    const auto am = listen(2s);
    const UtcTime before_switch = played_date();
    const int request_before = window->player().play_state().play_request_id;

    press_demodulator(kUsb);
    EXPECT_EQ(panel().demodulator(), "USB");
    EXPECT_EQ(window->demodulator(), "USB");
    EXPECT_EQ(receiver->get_demodulator(), "USB");
    // A new playback at the position where the old one was.
    EXPECT_NE(window->player().play_state().play_request_id, request_before);
    EXPECT_EQ(played_date(), before_switch);
    listen(1s);  // blocks of the old playback still under way
    const auto usb = listen(2s);

    EXPECT_GT(tone(usb, 1000.0), 0.05);
    EXPECT_LT(tone(am, 1000.0), 0.1 * tone(usb, 1000.0));
}

TEST_F(HostedPanelTest, TheVolumeSliderChangesTheHeardLevelByItsCurve) {
    load_stations();
    click(kToneChannelKhz, kStationsStart + 2s);
    press_demodulator(kUsb);
    // The stored volume (0.5) reached the receiver through the panel: a ninth.
    EXPECT_EQ(control<QSlider>("slider_volume")->value(), 15);
    listen(1s);
    const double ninth = tone(listen(2s), 1000.0);

    control<QSlider>("slider_volume")->setValue(30);
    EXPECT_EQ(window->settings().volume_level, 1.0);
    listen(1s);
    const double full = tone(listen(2s), 1000.0);
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(ninth / full, 1.0 / 9.0, 0.01);
}

TEST_F(HostedPanelTest, ATimeSkipMovesThePlayedDateByTheSkip) {
    load_stations();
    click(1020, kStationsStart + 5s);
    listen(1s);
    const UtcTime before = *panel().date();
    QTest::mouseClick(control<player::SkipButton>("timeskip_p2"), Qt::LeftButton);  // "+10s"
    EXPECT_EQ(window->coordinates_player().date(), before + 10s);
    // Played on from there (reports come in batches, so a little beyond the second).
    listen(1s);
    EXPECT_GE(played_date(), before + 11s);
    EXPECT_LT(played_date(), before + 16s);
    EXPECT_EQ(control<QLabel>("label_time")->text().toStdString(), player::play_time_text(*panel().date()));
}

TEST_F(HostedPanelTest, PhasingOfTwoChannelDataShowsInTheStatusLineAndIsKept) {
    const std::string imported = imported_stations(dir.path());
    ASSERT_FALSE(imported.empty());
    // The same data told as taken from two antennas.
    nlohmann::ordered_json content;
    {
        std::ifstream in(imported);
        content = nlohmann::ordered_json::parse(in);
    }
    content["general"]["num_iq_channels"] = 2;
    const std::string two_channels = (dir / "two_channels.brx").string();
    std::ofstream(two_channels) << content.dump();
    load(two_channels);

    click(1020, kStationsStart + 5s);
    auto* phase = control<QSlider>("slider_phase");
    ASSERT_TRUE(phase->isEnabled());
    // The sidecar's default balance is antenna A, the slider's left end.
    EXPECT_EQ(control<QSlider>("slider_ph_balance")->value(), 0);
    phase->setValue(105);  // 30°: -180° in steps of 2°
    QApplication::processEvents();
    EXPECT_EQ(status_text(), "Phase: 30\u00b0   Balance: A");
    const auto [stored_phase, stored_balance] = window->info_data()->get_phasing_data(1020);
    EXPECT_EQ(stored_phase, 30);
    EXPECT_EQ(stored_balance, "A");
}

TEST_F(HostedPanelTest, ABandPassDragInTheHostedEditorReachesTheReceiver) {
    load_stations();
    click(kTwoToneStation.khz, kStationsStart + 5s);
    const auto wide = listen(2s);

    // Both edges of the pass band dragged in to ±2000 Hz.
    QWidget* editor = control<QWidget>("bandpass_widget");
    const player::BandpassEditor& model = panel_widget().editor();
    const player::EditorRect band = model.pass_band_rect();
    const double y = editor->height() - (band.y + band.height / 2);
    const double centre = model.backdrop().center_x;
    const double px_per_hz = dp(1) / player::BandpassEditor::kBaseHzPerDp;
    drag(editor, {band.x + band.width, y}, {centre + 2000 * px_per_hz, y});
    drag(editor, {band.x, y}, {centre - 2000 * px_per_hz, y});
    EXPECT_EQ(model.pass_band(), (player::PassBand{0, 4000}));
    EXPECT_EQ(status_text(), "Bandpass: -2000..2000 Hz");
    listen(1s);  // blocks already under way
    const auto narrow = listen(2s);

    // The high tone against the low one, which passes either way.
    const auto high_to_low = [](const std::vector<float>& audio) {
        return db(tone(audio, kTwoToneStation.high_tone_hz) / tone(audio, kTwoToneStation.tone_hz));
    };
    std::printf("%.0f Hz against %.0f Hz: %.1f dB wide, %.1f dB narrow\n", kTwoToneStation.high_tone_hz,
                kTwoToneStation.tone_hz, high_to_low(wide), high_to_low(narrow));
    EXPECT_GT(high_to_low(wide), -8.0);
    EXPECT_LT(high_to_low(narrow), high_to_low(wide) - 30.0);
    // The band is kept for the channel with the preferences.
    window->player().store_into_settings();
    EXPECT_EQ(window->settings().player_parameters["950"]["bandwidth"], 4000);
}

TEST_F(HostedPanelTest, AClickInTheWaterfallRetunesUsbByTheOffset) {
    load_stations();
    click(kToneChannelKhz, kStationsStart + 5s);
    press_demodulator(kUsb);
    listen(1s);
    const auto before = listen(2s);

    // 40 Hz right of the centre line: the receiver tunes 40 Hz higher, so the
    // tone 1000 Hz above the channel is heard at 960 Hz.
    QWidget* waterfall = control<QWidget>("carrier_widget");
    QTest::mouseClick(waterfall, Qt::LeftButton, Qt::NoModifier, QPoint(dp_int(175 + 40 * 4), dp_int(60)));
    EXPECT_EQ(panel().get_carrier_offset_hz(), 40.0);
    listen(1s);
    const auto after = listen(2s);
    EXPECT_GT(tone(before, 1000.0), 0.05);
    EXPECT_GT(tone(after, 960.0), 0.05);
    EXPECT_LT(tone(after, 1000.0), 0.1 * tone(after, 960.0));
    // Kept in the viewing state for the channel.
    EXPECT_EQ(window->info_data()->analysis_dependent_data.at("analysis_10k").fsam_offset_list.at("1040"), 40.0);
}

TEST_F(HostedPanelTest, TheRecorderSwitchRecordsAClipOfWhatPlays) {
    load_stations();
    click(1020, kStationsStart + 5s);
    auto* recorder = control<player::SwitchButton>("switch_recorder");
    QTest::mouseClick(recorder, Qt::LeftButton);
    const ClipRecorder& clips = window->player().clips();
    ASSERT_TRUE(clips.recorder_on());
    ASSERT_TRUE(clips.recording_filepath());
    const std::string clip = *clips.recording_filepath();
    EXPECT_EQ(std::filesystem::path(clip).parent_path(), dir.path());
    listen(2s);
    EXPECT_EQ(control<QLabel>("label_recorder")->text().left(2), "0:");

    QTest::mouseClick(recorder, Qt::LeftButton);
    EXPECT_FALSE(panel().switch_on(player::PanelSwitch::recorder));
    // The output stage closes the file, then the name is asked for.
    ASSERT_TRUE(play_until([&] { return clips.state() == ClipRecorder::State::naming; }));
    EXPECT_EQ(window->message_box_popup(), nullptr);
    EXPECT_GT(std::filesystem::file_size(clip), 24000u);
}

// A clip whose disk fills: a box names the file, the cause and what is kept; the
// recorder is off, switch and time; playback goes on; the clip recorded before the failure
// is a closed, readable file. A clip that cannot even be opened (the disk full
// already) says so and is off as well; once there is room, the switch records again.
TEST_F(HostedPanelTest, AClipWhoseDiskFillsStopsWithABoxAndPlaybackGoesOn) {
    load_stations();
    click(1020, kStationsStart + 5s);
    auto* recorder = control<player::SwitchButton>("switch_recorder");
    const ClipRecorder& clips = window->player().clips();
    const auto box_text = [&] {
        return window->message_box_popup()->findChild<QLabel*>("message_box_text")->text().toStdString();
    };
    const auto dismiss_box = [&] {
        QTest::mouseClick(window->message_box_popup()->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->message_box_popup() == nullptr; }, 2000));
    };

    set_clip_space_for_testing(20 * 3600);  // about a second of the clip
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(clips.recorder_on());
    const std::string clip = *clips.recording_filepath();
    const bool boxed = play_until([&] { return window->message_box_popup() != nullptr; });
    set_clip_space_for_testing(std::nullopt);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(window->message_box_popup()->options().title, "Error");
    EXPECT_EQ(box_text(), "Could not write the recording " + clip +
                              ": No space left on device.\nThe recording has stopped. What was recorded before it stopped "
                              "is kept in " + clip + ".");
    EXPECT_EQ(clips.state(), ClipRecorder::State::idle);
    EXPECT_FALSE(panel().switch_on(player::PanelSwitch::recorder));
    EXPECT_EQ(recorder->text(), "OFF");
    const UtcTime before = played_date();
    listen(1s);
    EXPECT_GE(played_date(), before + 1s);
    EXPECT_EQ(control<QLabel>("label_recorder")->text(), "");
    SF_INFO info{};
    SNDFILE* kept = sf_open(clip.c_str(), SFM_READ, &info);
    ASSERT_NE(kept, nullptr);
    sf_close(kept);
    EXPECT_GT(info.frames, 12000);
    EXPECT_EQ(info.frames % 1200, 0);
    dismiss_box();

    set_clip_space_for_testing(0);
    QTest::mouseClick(recorder, Qt::LeftButton);
    const std::string full = clips.recording_filepath().value_or("");
    const bool refused = play_until([&] { return window->message_box_popup() != nullptr; });
    set_clip_space_for_testing(std::nullopt);
    ASSERT_TRUE(refused);
    EXPECT_EQ(box_text(), "Could not open file " + full + " for writing.");
    EXPECT_EQ(clips.state(), ClipRecorder::State::idle);
    EXPECT_FALSE(panel().switch_on(player::PanelSwitch::recorder));
    EXPECT_EQ(recorder->text(), "OFF");
    dismiss_box();

    // Room again: a clip records and stops into its name, without "Internal Error".
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(clips.recorder_on());
    listen(500ms);
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(play_until([&] { return clips.state() == ClipRecorder::State::naming; }));
    EXPECT_EQ(window->message_box_popup(), nullptr);
}

// A clip whose folder allows no change by the time it stops (made read-only while
// it recorded): it could take no name, and the box tells the hidden file that
// holds it, complete, in that folder; the recorder is off and playback goes on.
TEST_F(HostedPanelTest, AClipWhoseFolderTurnedReadOnlySaysWhichHiddenFileHoldsIt) {
    load_stations();
    const std::filesystem::path folder = dir / "clips";
    std::filesystem::create_directory(folder);
    window->settings().recording_path_selection = std::string(RecordPathSelection::USER);
    window->settings().recording_path = folder.string();
    click(1020, kStationsStart + 5s);
    auto* recorder = control<player::SwitchButton>("switch_recorder");
    const ClipRecorder& clips = window->player().clips();
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(clips.recorder_on());
    const std::string clip = *clips.recording_filepath();
    EXPECT_EQ(std::filesystem::path(clip).parent_path(), folder);
    listen(1s);

    set_folder_refusing_changes_for_testing(folder);
    QTest::mouseClick(recorder, Qt::LeftButton);
    const bool boxed = play_until([&] { return window->message_box_popup() != nullptr; });
    set_folder_refusing_changes_for_testing(std::nullopt);
    ASSERT_TRUE(boxed);
    const std::vector<std::filesystem::directory_entry> left{std::filesystem::directory_iterator(folder), {}};
    ASSERT_EQ(left.size(), 1u);
    const std::filesystem::path hidden = left[0].path();
    EXPECT_EQ(window->message_box_popup()->options().title, "Error");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text().toStdString(),
              "Could not write the recording " + clip +
                  ": Permission denied.\nThe recording has stopped. What was recorded before it stopped is kept in "
                  "the hidden file " + hidden.filename().string() + " in " + folder.string() +
                  ", which the program gives a visible name when it next finds it in its clip folder.");
    EXPECT_EQ(clips.state(), ClipRecorder::State::idle);
    EXPECT_FALSE(panel().switch_on(player::PanelSwitch::recorder));
    const UtcTime before = played_date();
    listen(1s);
    EXPECT_GE(played_date(), before + 1s);
    SF_INFO info{};
    SNDFILE* kept = sf_open(hidden.c_str(), SFM_READ, &info);
    ASSERT_NE(kept, nullptr);
    sf_close(kept);
    EXPECT_GT(info.frames, 12000);
}

TEST_F(HostedPanelTest, ThePanelsControlsLeaveTheKeysToTheWindow) {
    window->activateWindow();
    window->setFocus();
    QTest::mouseClick(control<ToggleButton>("btn_zoom_2"), Qt::LeftButton);
    control<QSlider>("slider_volume")->setValue(20);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || !panel_widget().isAncestorOf(focus));
}

// The whole window at a display density: the panel beside a played station.
struct HostedPanelPicture : HostedPanelTest, ::testing::WithParamInterface<double> {
    void add_services(MainWindowServices& s) override {
        set_display_density(GetParam());
        HostedPanelTest::add_services(s);
    }
    void TearDown() override {
        HostedPanelTest::TearDown();
        set_display_density(1.0);
    }
};

TEST_P(HostedPanelPicture, TheWindowWithThePanelBesideTheImage) {
    const double density = GetParam();
    EXPECT_EQ(panel_widget().width(), dp_int(350));
    EXPECT_EQ(panel_widget().parentWidget(), window->widgets().main_box);
    load_stations();
    click(1020, kStationsStart + 5s);
    press_demodulator(1);  // SAM: the waterfall shows the carrier
    listen(3s);
    EXPECT_EQ(panel_widget().height(), window->widgets().main_view->height());
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) +
                        QString("/main_window_player_panel_scaling_%1.png").arg(density));
}

INSTANTIATE_TEST_SUITE_P(Scaling, HostedPanelPicture, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace brellix::app
