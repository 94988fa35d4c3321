/*
 * Connects the player panel with the receiver, the settings and the data file's viewing state.
 * init_player_widget installs the callbacks first and then hands over the stored values through
 * start_player_widget, which does nothing while the receiver is down. From then on the panel's
 * controls arrive as command strings in player_widget_callback, which stores the value, runs one
 * of the actions or returns an answer. The mute flag is kept here, apart from the stored volume
 * level.
 */
#include "app/player_panel_link.h"

#include <cmath>

#include "app/player_text.h"
#include "app/receiver_radio.h"
#include "platform/debug.h"
#include "platform/number_text.h"

namespace brellix::app {

namespace {
// A preference may hold something other than a number, for which get<double> would throw or
// convert.
double number_or(const PrefValue& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }
}  // namespace

// The phase is cut towards zero, so 47.9 shows as 47 and -47.9 as -47. A balance that is neither
// text nor number leaves its place blank.
std::string phasing_status_text(double phase_degrees, const nlohmann::ordered_json& balance) {
    std::string balance_text;
    if (balance.is_string())
        balance_text = balance.get<std::string>();
    else if (balance.is_number())
        balance_text = fixed_text(balance.get<double>(), 2);
    return "Phase: " + integer_text(static_cast<std::int64_t>(std::trunc(phase_degrees))) +
           "\u00b0   Balance: " + balance_text;
}

PlayerPanelLink::PlayerPanelLink(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio,
                                 WindowSettings& settings, Actions actions)
    : host_(host), panel_(panel), radio_(radio), settings_(settings), actions_(std::move(actions)) {}

void PlayerPanelLink::init_player_widget() {
    // This callback and the two radio and one status bar callbacks below capture this, so the link
    // must stay at its address for as long as the panel or its editor can call them.
    panel_.setup_player([this](const std::string& command, const PlayerCommandValue& value) {
        return player_widget_callback(command, value);
    });
    panel_.set_frequency_resolution(settings_.frequency_resolution);
    BandpassCallbacks callbacks;
    callbacks.set_bandpass = [this](double center, double bandwidth) { radio_.set_bandpass(center, bandwidth); };
    callbacks.set_bandstop = [this](std::vector<Notch> bandstops) { radio_.set_bandstop(std::move(bandstops)); };
    callbacks.status_bar = [this](const std::string& hint) { host_.set_status_bar_info_text(hint); };
    panel_.set_bandpass_callbacks(std::move(callbacks));
    start_player_widget();
}

void PlayerPanelLink::start_player_widget() {
    if (!radio_.is_radio_running()) return;
    std::optional<UtcTime> start_date;
    const Coordinates& position = host_.coordinates_player();
    // The position's frequency and date are used only when it is valid and data is loaded;
    // otherwise the panel starts without a date and no frequency settings are sent.
    if (position.is_valid() && host_.loaded_data() != nullptr) {
        actions_.send_player_parameters(*position.frequency_khz());
        start_date = position.date();
    }
    panel_.start_widget(start_date);
    // The true switches the spectrum reports on; the queue that comes back goes straight to its
    // reader.
    actions_.take_radio_data_queue(radio_.get_radio_data_queue(true));
    panel_.set_volume(settings_.volume_level, volume_mute_);
    panel_.set_spikefilter(number_or(settings_.spikefilter, 0.5));
    panel_.set_highpass(number_or(settings_.highpass, 100.0));
    panel_.set_demodulator(settings_.demodulator.value_or("AM"));
}

PlayerCommandResult PlayerPanelLink::player_widget_callback(const std::string& command,
                                                            const PlayerCommandValue& value) {
    // Only a double counts as a number here. A command with another kind of value leaves the
    // stored setting as it was.
    const auto number = [&value]() -> std::optional<double> {
        if (const double* v = std::get_if<double>(&value)) return *v;
        return std::nullopt;
    };
    if (command == "property-volume") {
        if (const auto v = number()) settings_.volume_level = *v;
        // A volume report ends the mute, whatever value it carries.
        volume_mute_ = false;
    } else if (command == "property-spikefilter") {
        if (const auto v = number()) settings_.spikefilter = *v;
    } else if (command == "property-highpass") {
        if (const auto v = number()) settings_.highpass = *v;
    } else if (command == "property-demodulator") {
        if (const auto* name = std::get_if<std::string>(&value)) settings_.demodulator = *name;
        // The name is stored before the restart, so a restart that reads the settings finds the
        // new demodulator.
        actions_.restart_player(std::nullopt);
    } else if (command == "property-phasing") {
        if (const auto* report = std::get_if<PhasingReport>(&value)) on_phasing(*report);
    } else if (command == "property-fsam-offset") {
        if (const auto* report = std::get_if<FsamOffsetReport>(&value)) on_fsam_offset(*report);
    } else if (command == "change_date") {
        // Without a date nothing happens, unlike the restarts above and below, which pass none on
        // purpose.
        if (const auto* date = std::get_if<UtcTime>(&value)) actions_.restart_player(*date);
    } else if (command == "get_csv_folder") {
        return settings_.csv_folder;
    } else if (command == "poll_radio_data") {
        actions_.poll_radio_data();
    } else if (command == "recorder") {
        // A missing flag counts as off, so the command without a value asks the recorder to stop.
        const auto* on = std::get_if<bool>(&value);
        return actions_.recorder(on != nullptr && *on);
    } else if (command == "play_pause") {
        // The choice follows the receiver's own state, not a flag kept here that could drift from
        // it.
        if (radio_.is_radio_playing())
            radio_.stop_player();
        else
            actions_.restart_player(std::nullopt);
    } else {
        debug_print("unknown player_widget_callback command " + command);
    }
    // Commands without an answer of their own end here, unknown ones included.
    return std::monostate{};
}

void PlayerPanelLink::on_phasing(const PhasingReport& report) {
    const DataContainer* dc = host_.loaded_data();
    // Data with a single IQ channel neither stores nor shows phasing. Without loaded data the test
    // passes, and the status text appears even if there is no viewing state to store into.
    if (dc != nullptr && dc->num_iq_channels == 1) return;
    if (InfoData* info = host_.info_data())
        info->set_phasing_data(frequency_json(report.frequency_khz), report.phase_degrees, report.balance);
    host_.set_status_bar_info_text(phasing_status_text(report.phase_degrees, report.balance));
}

void PlayerPanelLink::on_fsam_offset(const FsamOffsetReport& report) {
    InfoData* info = host_.info_data();
    if (info == nullptr) return;
    // The key has the same form that send_player_parameters looks up, so the offset is found again
    // on the next tuning. An earlier offset of that frequency is replaced; 12.3456789 is stored as
    // 12.345679.
    info->get_fsam_offset_list(host_.active_analysis_name())[frequency_key_text(report.frequency_khz)] =
        round_decimals(report.offset_hz, 6);
}

void PlayerPanelLink::set_balance(double balance) {
    // The settings keep the single balance value; the receiver gets only the two gains derived
    // from it.
    settings_.balance = balance;
    const auto [left, right] = balance_gains(balance);
    radio_.set_balance(left, right);
}

void PlayerPanelLink::toggle_mute() {
    volume_mute_ = !volume_mute_;
    // The level goes along unchanged, so unmuting brings back the stored volume.
    panel_.set_volume(settings_.volume_level, volume_mute_);
}

}  // namespace brellix::app
