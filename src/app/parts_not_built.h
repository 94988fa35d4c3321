#pragma once
// The program's stand-ins for the parts beside the window that are not built
// yet: each does what the program does without that part, and says so where a
// user asks for it. A dialog answers that it did not open (the window then shows
// "Feature not implemented"); playing, the carrier-view configuration and a
// stored carrier view tell the user the same in a box; a panel that is not on
// screen has nothing to show. Each is replaced by the real part when it comes.

#include <functional>
#include <memory>
#include <string>

#include "app/window_seams.h"

namespace brellix::app {

// How a stand-in tells the user that what was asked for is not there yet.
using NotBuiltNotice = std::function<void()>;

// Without the player link nothing plays: a play request and the menu entries that
// need the link are told as missing; the panels it would update are not there.
class PlayerLinkNotBuilt final : public PlayerLink {
public:
    explicit PlayerLinkNotBuilt(NotBuiltNotice tell) : tell_(std::move(tell)) {}
    void send_player_parameters(double) override {}
    void restart_player(std::optional<double>, std::optional<UtcTime>) override { tell_(); }
    void update_database_widget(std::optional<double>) override {}
    void update_logbook_widget(std::optional<double>) override {}
    void database_time_changed(UtcTime) override {}
    std::optional<ClockOffsets> on_sdr_sampling_rate_offset_compensation_execute(
        const std::optional<std::string>& command, const std::optional<std::string>&,
        const std::optional<ClockOffsets>&) override {
        if (command) tell_();
        return std::nullopt;
    }
    void on_generate_carrier_view(double) override { tell_(); }

private:
    NotBuiltNotice tell_;
};

// No player panel on screen: nothing to show, nothing under the pointer.
class PlayerPanelNotBuilt final : public PlayerPanel {
public:
    void set_frequency_resolution(const std::string&) override {}
    void set_phasing_balance_max(double) override {}
    void set_demodulator(const std::string&) override {}
    void set_volume(double, bool) override {}
    void radio_date_data(UtcTime) override {}
    void set_analysis_name(const std::string&) override {}
    void enable_phasing(bool) override {}
    void set_fsam_offset(double) override {}
    bool bandpass_contains(int, int) const override { return false; }
    void bandpass_on_mouse_pos(int, int) override {}
    void bandpass_on_mouse_pos_outside() override {}
};

// No log editor: never open.
class LogEditorNotBuilt final : public LogEditorLink {
public:
    bool is_open() const override { return false; }
    bool is_dragging() const override { return false; }
    bool contains(int, int) const override { return false; }
};

}  // namespace brellix::app
