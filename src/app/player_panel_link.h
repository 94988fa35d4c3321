#pragma once
// The window's side of the player panel: wiring the panel once at start, handing
// it the stored values when the receiver is up, the one callback through which
// the panel reports its controls and asks for actions, and the channel balance
// turned into the two gains the output stage applies (balance_gains).

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/main_window_preferences.h"
#include "app/player_host.h"
#include "app/player_radio.h"
#include "app/player_widget_interface.h"

namespace brellix::app {

// "Phase: 47°   Balance: 0.35": the phase cut to a whole number, the balance "A",
// "B" or a number with two decimals.
std::string phasing_status_text(double phase_degrees, const nlohmann::ordered_json& balance);

class PlayerPanelLink {
public:
    // What the callback's commands act on beyond the panel and the radio.
    struct Actions {
        std::function<void(std::optional<UtcTime> date)> restart_player;
        std::function<void(double frequency_khz)> send_player_parameters;
        std::function<void(InfoQueue queue)> take_radio_data_queue;
        std::function<void()> poll_radio_data;
        std::function<bool(bool on)> recorder;
    };

    PlayerPanelLink(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio, WindowSettings& settings,
                    Actions actions);

    // Once, from the late start-up after the receiver came up.
    void init_player_widget();
    void start_player_widget();
    PlayerCommandResult player_widget_callback(const std::string& command, const PlayerCommandValue& value = {});
    void set_balance(double balance);

    bool volume_mute() const { return volume_mute_; }
    // The mute key: toggles the state and hands it to the panel with the level.
    void toggle_mute();

private:
    void on_phasing(const PhasingReport& report);
    void on_fsam_offset(const FsamOffsetReport& report);

    PlayerHost& host_;
    PlayerWidgetInterface& panel_;
    PlayerRadio& radio_;
    WindowSettings& settings_;
    Actions actions_;
    bool volume_mute_ = false;
};

}  // namespace brellix::app
