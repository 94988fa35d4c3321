#pragma once
// The window's player link: the roles that join the overview and the receiver,
// built together over one play state. The window hands it its host interface,
// the player panel, the receiver and its timers, and calls it from its clicks,
// keys, menus and the two poll timers.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/cat_serial_port.h"
#include "app/clip_recorder.h"
#include "app/clock_compensation.h"
#include "app/main_window_preferences.h"
#include "app/playback_start.h"
#include "app/player_host.h"
#include "app/player_panel_link.h"
#include "app/player_parameters.h"
#include "app/player_radio.h"
#include "app/player_widget_interface.h"
#include "app/radio_data_poll.h"
#include "platform/scheduler.h"

namespace brellix::app {

class WindowPlayerLink {
public:
    struct Doors {
        std::shared_ptr<SerialLineOpener> serial_opener;
        std::shared_ptr<const ClipFolderAccess> clip_folders;
    };

    WindowPlayerLink(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio, Scheduler& scheduler,
                     WindowSettings& settings, Doors doors);
    ~WindowPlayerLink();
    WindowPlayerLink(const WindowPlayerLink&) = delete;
    WindowPlayerLink& operator=(const WindowPlayerLink&) = delete;

    // ---- start-up and close
    void init_player_widget() { panel_link_.init_player_widget(); }
    // The CAT port of the settings (late start-up, and a new port name).
    void open_cat_serial_port();
    // The settings' per-frequency mappings, ready to be written.
    void store_into_settings() { parameters_.store_into_settings(); }
    // A new data file (set in the window before the call): every timer chain of
    // the old one ends, reports of its playback turn stale, the compensation
    // starts over for the new data.
    void on_data_loaded();
    // The window closes: no chain runs on.
    void retire() { poll_.retire(); }

    // ---- the timers
    void poll_radio_data() { poll_.poll_radio_data(); }
    // The 0.5 s tick, in the mode the settings hold now: Setup changes the mode
    // without reopening the port.
    void poll_cat_serial_port();

    // ---- playback
    void restart_player(std::optional<double> frequency_khz = std::nullopt,
                        std::optional<UtcTime> date = std::nullopt) {
        start_.restart_player(frequency_khz, date);
    }
    void send_player_parameters(double frequency_khz) { parameters_.send_player_parameters(frequency_khz); }
    // The keys' move while nothing plays: date and settings to the panel, the
    // position, the marker (scrolled into view).
    void move_without_playback(double frequency_khz, UtcTime date);
    // The data's first and last date; the widest range without data.
    std::pair<UtcTime, UtcTime> data_range() const;
    // A demodulator key: kept for the next start and shown in the panel.
    void set_demodulator(const std::string& name);
    void toggle_mute() { panel_link_.toggle_mute(); }
    void set_balance(double balance) { panel_link_.set_balance(balance); }

    // ---- parts
    PlayState& play_state() { return play_; }
    const PlayState& play_state() const { return play_; }
    PlayerPanelLink& panel_link() { return panel_link_; }
    PlaybackStart& playback_start() { return start_; }
    PlayerParameters& parameters() { return parameters_; }
    ClockCompensation& clock() { return clock_; }
    RadioDataPoll& poll() { return poll_; }
    ClipRecorder& clips() { return clips_; }
    CatSerialPort& cat() { return cat_; }

private:
    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    PlayerRadio& radio_;
    Scheduler& scheduler_;
    WindowSettings& settings_;
    PlayState play_;
    PlayerParameters parameters_;
    ClockCompensation clock_;
    PlaybackStart start_;
    RadioDataPoll poll_;
    ClipRecorder clips_;
    CatSerialPort cat_;
    PlayerPanelLink panel_link_;
    ScheduledTimer cat_error_timer_;
};

}  // namespace brellix::app
