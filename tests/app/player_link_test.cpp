// Playback at a point, the per-frequency settings and the panel link, on fakes of
// the window, the receiver and the panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/player_fakes.h"
#include "app/player_parameters.h"
#include "app/window_player_link.h"
#include "support/fake_scheduler.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::FakeHost;
using test::FakeRadio;
using test::RecordingPanel;

const UtcTime kStart = utc_time(2024, 1, 31, 20);

// Two recordings at 2 MHz: 20:00:00 for 10 s (20 000 000 frames), then a gap,
// 20:01:00 for 10 s; the data set ends at 20:01:10.
std::shared_ptr<DataContainer> two_recordings(std::int64_t iq_channels = 1) {
    auto dc = std::make_shared<DataContainer>();
    dc->sampling_rate_hz = 2000000;
    dc->center_frequency_hz = 1000000;
    dc->num_iq_channels = iq_channels;
    dc->append_file("a.wav", kStart, 20000000, "FMT");
    dc->append_file("b.wav", kStart + 60s, 20000000, "FMT");
    // The entry without a name marks the end of the data, so two recordings make a list of three.
    dc->append_file(std::nullopt, kStart + 70s, 0);
    dc->date_begin = kStart;
    dc->date_end = kStart + 70s;
    return dc;
}

// The link is declared last and so destroyed first, while the fakes and settings it refers to
// still exist.
struct LinkTest : ::testing::Test {
    FakeHost host;
    FakeRadio radio;
    RecordingPanel panel;
    brellix::test::FakeScheduler scheduler;
    WindowSettings settings;
    std::unique_ptr<WindowPlayerLink> link;

    void SetUp() override {
        host.dc = two_recordings();
        host.info = std::make_unique<InfoData>();
        settings.demodulator = "AM";
        settings.frequency_resolution = "1.0";
        make_link();
    }
    // Called again by tests that prepare stored settings or other data, so that a link is built on
    // them. The new link is constructed before the assignment destroys the old one.
    void make_link() { link = std::make_unique<WindowPlayerLink>(host, panel, radio, scheduler, settings, WindowPlayerLink::Doors{}); }
    // Needs at least one recorded start, as back() on an empty vector is undefined.
    const PlaybackRequest& last_start() const { return radio.starts.back(); }
};

TEST_F(LinkTest, APointInTheRecordingsPlaysTheRecordingAndFrameOfItsDate) {
    struct Case {
        const char* what;
        UtcTime date;
        std::optional<std::pair<std::int64_t, std::int64_t>> played;  // file index, frame
    };
    // Inside a recording the frame is the time since its start times the rate: 2.5 s * 2000000 =
    // 5000000, and 1 us gives 2. A date in the gap moves on to the next recording's first frame,
    // one before the data to the first recording. The data's end is exclusive: nothing plays at 70
    // s or later.
    const Case cases[] = {
        {"start of a recording", kStart + 60s, std::pair{1, 0}},
        {"2.5 s in at 2 MHz", kStart + 2500ms, std::pair{0, 5000000}},
        {"a microsecond in", kStart + 1us, std::pair{0, 2}},
        {"in the gap", kStart + 30s, std::pair{1, 0}},
        {"before the begin", kStart - 5s, std::pair{0, 0}},
        {"after the end", kStart + 71s, std::nullopt},
        {"at the end", kStart + 70s, std::nullopt},
    };
    for (const Case& c : cases) {
        // One link serves all cases, so the list is emptied to tie the single start to its own
        // case.
        radio.starts.clear();
        link->restart_player(999.0, c.date);
        if (!c.played) {
            EXPECT_TRUE(radio.starts.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(radio.starts.size(), 1u) << c.what;
        EXPECT_EQ(last_start().file_index, c.played->first) << c.what;
        EXPECT_EQ(last_start().frame_offset, c.played->second) << c.what;
        // The whole list goes along, end entry included, since file_index counts into it.
        EXPECT_EQ(last_start().file_list.size(), 3u);
        EXPECT_EQ(last_start().sampling_rate_hz, 2000000);
        EXPECT_EQ(last_start().center_frequency_hz, 1000000.0);
        EXPECT_EQ(last_start().demodulator, "AM");
    }
}

TEST_F(LinkTest, TheVeryEndSaysThatNothingIsLeftAndChangesNothing) {
    // A successful start first, so that there is a position which the refused one could wrongly
    // change.
    link->restart_player(999.0, kStart + 5s);
    host.calls.clear();
    // A copy, as the link writes into host.position itself.
    const auto position = host.position;
    link->restart_player(531.0, kStart + 70s);
    EXPECT_EQ(radio.starts.size(), 1u);
    EXPECT_EQ(host.position.frequency_khz(), position.frequency_khz());
    EXPECT_EQ(host.position.date(), position.date());
    EXPECT_TRUE(host.status_long);
    EXPECT_FALSE(host.status_text.empty());
    // After the end nothing at all, not even a notice.
    host.calls.clear();
    link->restart_player(531.0, kStart + 80s);
    // Clearing the old text comes before the date is judged, so it is the one call left even here.
    EXPECT_EQ(host.calls, std::vector<std::string>{"clear status"});
}

TEST_F(LinkTest, AStartMovesPositionMarkerAndPanelThenPlaysUnderTheNextRequestId) {
    link->restart_player(999.0, kStart + 1s);
    // The exact order counts: the old notice goes first, then the marker is moved into view, then
    // the database learns the time.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear status", "marker scroll", "database time"}));
    EXPECT_EQ(host.position.frequency_khz(), 999.0);
    EXPECT_EQ(host.position.date(), kStart + 1s);
    ASSERT_EQ(panel.dates.size(), 1u);
    EXPECT_EQ(panel.dates[0], kStart + 1s);
    EXPECT_EQ(last_start().request_id, 1);
    EXPECT_EQ(link->play_state().play_request_id, 1);
    // With the compensation off the tuning is exactly the channel.
    EXPECT_EQ(last_start().frequency_hz, 999000.0);

    // Request ids run from 0 to 9999 and wrap, so the start after 9999 carries 0 and the next one
    // 1.
    link->play_state().play_request_id = 9999;
    link->restart_player(999.0, kStart + 2s);
    EXPECT_EQ(last_start().request_id, 0);

    // Without arguments: the play position again.
    link->restart_player();
    EXPECT_EQ(last_start().request_id, 1);
    // The last position was 2 s in: 2 * 2000000 = 4000000 frames.
    EXPECT_EQ(last_start().frame_offset, 4000000);
}

TEST_F(LinkTest, NoPositionAndNoArgumentPlaysNothing) {
    // None of the three calls may store the half it was given. If the second kept its frequency,
    // the third would find one for its date and play.
    link->restart_player();
    link->restart_player(999.0);
    link->restart_player(std::nullopt, kStart);
    EXPECT_TRUE(radio.starts.empty());
}

TEST_F(LinkTest, SettingsArePushedOncePerChannelAndKeptUnderTheFrequencyText) {
    link->restart_player(999.0, kStart + 1s);
    // A copy, because the panel's log is emptied further down.
    const auto pushed = panel.calls;
    EXPECT_EQ(pushed, (std::vector<std::string>{"frequency 999.0 0.0", "player_parameters", "bandpass_parameters same",
                                                "fsam_offset 0.0", "enable_phasing off", "balance_max 200.0",
                                                "phasing 0 0"}));
    ASSERT_TRUE(settings.player_parameters.is_object());
    // The key is the shortest text of the frequency, "999" and not "999.0", and a channel's first
    // use enters the default offset 0.
    EXPECT_EQ(host.info->get_fsam_offset_list("analysis_10k"), (nlohmann::ordered_json{{"999", 0}}));

    // The same channel at another date: playback restarts, nothing is pushed.
    panel.calls.clear();
    link->restart_player(999.0, kStart + 5s);
    // The second start shows that skipping the push does not skip the playback.
    EXPECT_EQ(radio.starts.size(), 2u);
    EXPECT_TRUE(panel.calls.empty());

    // The panel's edits land in the mapping it holds; a new channel's mapping
    // does not move it.
    (*panel.parameters)["center"] = 100;
    // Keeps the handle of channel 999, since the next start gives the panel the mapping of
    // 1549.31. Writing through it afterwards shows that adding a channel leaves existing mappings
    // where they are.
    const FrequencyParameters first = panel.parameters;
    link->restart_player(1549.31, kStart + 5s);
    (*first)["bandwidth"] = 6000;
    // Edits live in the link's store until this call writes them to the settings. Channel 1549.31
    // was used but not edited, so it is saved as an empty object.
    link->store_into_settings();
    EXPECT_EQ(settings.player_parameters,
              (nlohmann::ordered_json{{"999", {{"center", 100}, {"bandwidth", 6000}}}, {"1549.31", nlohmann::ordered_json::object()}}));
}

// The store goes back into the preference through an index of its keys (inserting
// into the ordered object key by key was quadratic): the stored frequencies in
// their order, then the new ones in the order of first use, each with its mapping.
TEST(PlayerParameterStore, StoredFrequenciesKeepTheirOrderAndNewOnesFollow) {
    nlohmann::ordered_json stored = nlohmann::ordered_json::object();
    std::vector<std::string> order;
    for (int i = 0; i < 3000; ++i) {
        // 7919 and 3000 share no factor, so the 3000 keys are distinct, cover 500 to 3499 and come
        // out of numeric order: 500, 2419, 1338 and so on. A store that sorted its keys would fail
        // the comparison below.
        const std::string key = std::to_string(500 + (i * 7919) % 3000);
        stored[key] = {{"center", i}};
        order.push_back(key);
    }
    PlayerParameterStore store(stored);
    (*store.entry("999"))["center"] = -1;  // a stored one: changed in place
    (*store.entry("9999.5"))["bandwidth"] = 6000;
    (void)store.entry("15110");
    // Both lie outside 500 to 3499, so they are new and must follow the stored keys in the order
    // they were first asked for.
    order.insert(order.end(), {"9999.5", "15110"});
    const nlohmann::ordered_json back = store.to_json();
    std::vector<std::string> keys;
    for (const auto& item : back.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, order);
    EXPECT_EQ(back["999"], (nlohmann::ordered_json{{"center", -1}}));
    EXPECT_EQ(back["9999.5"], (nlohmann::ordered_json{{"bandwidth", 6000}}));
    // Asking for an entry is enough to create it; without edits it is saved as an empty object.
    EXPECT_EQ(back["15110"], nlohmann::ordered_json::object());
    // Key 3123, one that was not touched, comes back unchanged.
    EXPECT_EQ(back[order[17]], stored[order[17]]);
    // Loading what was saved and saving it again changes nothing.
    EXPECT_EQ(PlayerParameterStore(back).to_json(), back);
}

TEST_F(LinkTest, StoredSettingsComeBackForTheirChannel) {
    settings.player_parameters = {{"999", {{"center", -200}}}};
    host.info->get_fsam_offset_list("analysis_10k")["999"] = 12.5;
    host.info->set_phasing_data(999, 30.0, "A");
    // Phasing needs two IQ channels; with the default of one the panel would be told
    // "enable_phasing off".
    host.dc = two_recordings(2);
    make_link();
    link->restart_player(999.0, kStart);
    EXPECT_EQ((*panel.parameters)["center"], -200);
    EXPECT_NE(std::find(panel.calls.begin(), panel.calls.end(), "fsam_offset 12.5"), panel.calls.end());
    EXPECT_NE(std::find(panel.calls.begin(), panel.calls.end(), "enable_phasing on"), panel.calls.end());
    EXPECT_NE(std::find(panel.calls.begin(), panel.calls.end(), "phasing 30.0 \"A\""), panel.calls.end());
}

TEST_F(LinkTest, ManualCompensationCorrectsTheTuningByTheLine) {
    settings.sdr_sampling_rate_offset_manual_absolute = 2;
    settings.sdr_sampling_rate_offset_manual_linear = 3;
    link->clock().on_sdr_sampling_rate_offset_compensation_execute("execute", "MANUAL");
    link->restart_player(1000.0, kStart);
    // The correction in Hz is the absolute part plus the linear part per MHz: 2 + 3 * 1.0 = 5 at
    // 1000 kHz, and 2 + 3 * 0.5 = 3.5 at 500 kHz.
    EXPECT_DOUBLE_EQ(last_start().frequency_hz, 1000005.0);
    link->restart_player(500.0, kStart);
    EXPECT_DOUBLE_EQ(last_start().frequency_hz, 500003.5);
}

// ---- the panel link ----

TEST_F(LinkTest, StartUpWithTheReceiverDownWiresThePanelAndNothingMore) {
    radio.running = false;
    // A position and data are there, so it is the stopped receiver alone that keeps the link from
    // starting the widget and pushing values.
    host.position.set(999.0, kStart);
    link->init_player_widget();
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"setup_player", "set_frequency_resolution 1.0",
                                                     "set_bandpass_callbacks"}));
    EXPECT_TRUE(radio.calls.empty());
    EXPECT_FALSE(link->poll().has_queue());
}

TEST_F(LinkTest, StartUpHandsThePanelTheStoredValuesInOrder) {
    settings.volume_level = 0.25;
    settings.spikefilter = 0.7;
    settings.highpass = 200;
    settings.demodulator = "SAM";
    host.dc = nullptr;  // a position but no data: no settings, no date
    host.position.set(999.0, kStart);
    link->init_player_widget();
    // The widget is started before it gets its values, and the data queue is asked for as well.
    // With data loaded, the channel's settings would belong to this list too.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"setup_player", "set_frequency_resolution 1.0",
                                                     "set_bandpass_callbacks", "start_widget", "volume 0.25",
                                                     "spikefilter 0.7", "highpass 200.0", "demodulator SAM"}));
    // Checks the outer optional, that the widget was started, before the next line looks at the
    // date inside.
    ASSERT_TRUE(panel.start_date.has_value());
    EXPECT_FALSE(panel.start_date->has_value());
    EXPECT_EQ(radio.calls, std::vector<std::string>{"data queue on"});
    EXPECT_TRUE(link->poll().has_queue());

    // The band-pass editor drives the receiver and the status line directly.
    panel.bandpass.set_bandpass(-100, 3000);
    panel.bandpass.status_bar("Bandpass: -1600..1400 Hz");
    EXPECT_EQ(radio.calls.back(), "bandpass -100.0 3000.0");
    EXPECT_EQ(host.status_text, "Bandpass: -1600..1400 Hz");
}

TEST_F(LinkTest, ThePanelsCommandsChangeTheWindowsValues) {
    link->init_player_widget();
    const auto& callback = panel.callback();
    link->toggle_mute();
    EXPECT_TRUE(link->panel_link().volume_mute());
    // Setting a volume also lifts the mute that was switched on just before.
    callback("property-volume", 0.8);
    EXPECT_EQ(settings.volume_level, 0.8);
    EXPECT_FALSE(link->panel_link().volume_mute());
    callback("property-spikefilter", 0.3);
    callback("property-highpass", 300.0);
    EXPECT_EQ(settings.spikefilter, 0.3);
    EXPECT_EQ(settings.highpass, 300.0);
    EXPECT_EQ(std::get<std::string>(callback("get_csv_folder", {})), settings.csv_folder);
    // An unknown command is answered with an empty value instead of an exception.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(callback("no-such-command", {})));

    // The demodulator change below restarts at the play position, so without one it would start
    // nothing.
    host.position.set(999.0, kStart + 1s);
    ASSERT_FALSE(radio.playing);
    host.calls.clear();
    callback("property-demodulator", std::string("USB"));
    EXPECT_EQ(settings.demodulator, "USB");
    ASSERT_EQ(radio.starts.size(), 1u);
    EXPECT_EQ(last_start().demodulator, "USB");
    // Also while stopped a demodulator change is a playback start at the play
    // position, and like every start it brings the play marker into view.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "marker scroll"), host.calls.end());
    callback("change_date", kStart + 3s);
    // The date moves while the frequency is kept: 3 s * 2000000 = 6000000 frames.
    EXPECT_EQ(last_start().frame_offset, 6000000);

    // Play/pause: stops while playing, plays at the position while stopped.
    callback("play_pause", {});
    EXPECT_FALSE(radio.playing);
    // Still the two starts from the demodulator and the date: pausing adds none, and the next
    // play/pause adds the third.
    EXPECT_EQ(radio.starts.size(), 2u);
    callback("play_pause", {});
    EXPECT_EQ(radio.starts.size(), 3u);

    callback("property-fsam-offset", FsamOffsetReport{999.0, 12.3456789});
    // The offset is rounded to six decimals before it is stored: 12.3456789 becomes 12.345679.
    EXPECT_EQ(host.info->get_fsam_offset_list("analysis_10k")["999"], 12.345679);
}

TEST_F(LinkTest, PhasingIsStoredAndShownUnlessTheDataHasOneChannel) {
    link->init_player_widget();
    const auto& callback = panel.callback();
    // The data has one channel here, so the report is dropped whole: no status text and no stored
    // phase.
    callback("property-phasing", PhasingReport{999.0, 47, 0.35});
    EXPECT_TRUE(host.status_text.empty());
    EXPECT_EQ(host.info->phasing_data, nlohmann::ordered_json::object());

    host.dc = two_recordings(2);
    callback("property-phasing", PhasingReport{999.0, 47, 0.35});
    EXPECT_EQ(host.status_text, "Phase: 47\u00b0   Balance: 0.35");
    // The phase is stored as the whole number it is, never as a real.
    EXPECT_EQ(host.info->get_phasing_data(999).first.dump(), "47");
    EXPECT_EQ(host.info->get_phasing_data(999).second, 0.35);
    // The balance is either a number or a channel letter, and both are stored and shown by the
    // same path.
    callback("property-phasing", PhasingReport{999.0, -30, "B"});
    EXPECT_EQ(host.status_text, "Phase: -30\u00b0   Balance: B");
    // Without a sidecar the text still shows.
    host.info.reset();
    callback("property-phasing", PhasingReport{531.0, 10, "A"});
    EXPECT_EQ(host.status_text, "Phase: 10\u00b0   Balance: A");
}

TEST_F(LinkTest, BalanceGoesToTheReceiverAsTwoGains) {
    link->set_balance(-1.0);
    ASSERT_EQ(radio.balances.size(), 1u);
    // Balance -1 is fully left: gain 1 on the left and 0 on the right.
    EXPECT_EQ(radio.balances[0], (std::pair<double, double>{1.0, 0.0}));
    EXPECT_EQ(settings.balance, -1.0);
}

TEST_F(LinkTest, KeysWithoutPlaybackMoveTheMarkerAndSendDateAndSettings) {
    // The panel gets the date and the channel's settings as with a start, and the marker is
    // scrolled into view.
    link->move_without_playback(999.0, kStart + 10s);
    EXPECT_EQ(panel.dates.back(), kStart + 10s);
    EXPECT_EQ(panel.calls.front(), "frequency 999.0 0.0");
    EXPECT_EQ(host.position.date(), kStart + 10s);
    EXPECT_EQ(host.calls.back(), "marker scroll");
    EXPECT_EQ(link->data_range(), (std::pair{kStart, kStart + 70s}));
    // Must reach both the stored setting and the panel, or the two would show different
    // demodulators.
    link->set_demodulator("DSB");
    EXPECT_EQ(settings.demodulator, "DSB");
    EXPECT_EQ(panel.demodulator(), "DSB");
}

}  // namespace
}  // namespace brellix::app

namespace brellix::app {
namespace {

TEST_F(LinkTest, ANewFileTurnsTheOldPlaybacksReportsStale) {
    link->init_player_widget();
    link->restart_player(999.0, kStart + 1s);
    // Carries the id of the running playback, so before the load it would count as current and
    // move the position to 9 s.
    radio.queue->put(RadioInfo{link->play_state().play_request_id, kStart + 9s});
    host.dc = two_recordings();
    host.position.reset();
    // Has to retire the current request id; otherwise the waiting report would put a date of the
    // old file into the position just reset.
    link->on_data_loaded();
    link->poll_radio_data();
    EXPECT_FALSE(host.position.date());
    // Stale reports are taken out of the queue and dropped, so they cannot turn up in a later
    // poll.
    EXPECT_TRUE(radio.queue->empty());
}

}  // namespace
}  // namespace brellix::app
