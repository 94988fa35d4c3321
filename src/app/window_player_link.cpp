/*
 * Builds the player's helpers round one host, panel and radio and wires them to each other. The
 * shared play_ is handed to the start, the poll and the clips, while requests from the panel come
 * in through the actions of panel_link_ and are passed to the helper that serves them. Many of
 * these connections are lambdas holding this, so the object has to stay at one address while they
 * can run.
 */
#include "app/window_player_link.h"

#include <algorithm>

namespace brellix::app {

namespace {

// The CAT port gets functions instead of values, so each query reads the player's state at that
// moment. They capture references, so the objects behind them have to outlive the port.
CatSerialPort::Sources cat_sources(PlayerHost& host, PlayerRadio& radio, PlayerWidgetInterface& panel,
                                   RadioDataPoll& poll, std::function<void(const std::string&)> show_error) {
    CatSerialPort::Sources sources;
    // Without the spelled-out return type the lambda would return a copy of the coordinates.
    sources.coordinates_player = [&host]() -> const Coordinates& { return host.coordinates_player(); };
    sources.demodulator = [&radio] { return radio.get_demodulator(); };
    sources.radio_playing = [&radio] { return radio.is_radio_playing(); };
    sources.current_dbm = [&poll] { return poll.get_current_dbm(); };
    sources.carrier_offset_hz = [&panel] { return panel.get_carrier_offset_hz(); };
    sources.show_error = std::move(show_error);
    return sources;
}

}  // namespace

// The clock and the start need each other: the clock's lambda names start_, which is built with a
// reference to the clock, so that lambda must not run before start_ exists. C++ initialises
// members in the order of their declaration, not of this list, so moving a declaration can break
// the chain.
WindowPlayerLink::WindowPlayerLink(PlayerHost& host, PlayerWidgetInterface& panel, PlayerRadio& radio,
                                   Scheduler& scheduler, WindowSettings& settings, Doors doors)
    : host_(host),
      panel_(panel),
      radio_(radio),
      scheduler_(scheduler),
      settings_(settings),
      parameters_(host, panel, settings),
      clock_(host, radio, scheduler, settings, [this] { start_.restart_player(); }),
      start_(host, panel, radio, parameters_, clock_, settings.demodulator, play_),
      poll_(host, panel, play_),
      clips_(host, panel, radio, poll_, play_, scheduler, settings, std::move(doors.clip_folders)),
      cat_(std::move(doors.serial_opener),
           cat_sources(host, radio, panel, poll_,
                       [this](const std::string& text) {
                           // The box opens on the next frame, after the opening's caller is done.
                           cat_error_timer_ = scheduler_.next_frame(
                               [this, text] { host_.message_box("Serial Port Error", text); });
                       })),
      panel_link_(host, panel, radio, settings,
                  PlayerPanelLink::Actions{
                      [this](std::optional<UtcTime> date) { start_.restart_player(std::nullopt, date); },
                      [this](double frequency_khz) { parameters_.send_player_parameters(frequency_khz); },
                      [this](InfoQueue queue) { poll_.set_queue(std::move(queue)); },
                      [this] { poll_.poll_radio_data(); },
                      [this](bool on) { return clips_.recorder(on); }}) {
    // Set afterwards because clips_ takes poll_ in its constructor, so poll_ is built before there
    // are clips to report to.
    poll_.set_on_clip_failed([this](const std::string& clip) { clips_.on_clip_failed(clip); });
}

// The body runs before any member is destroyed, so the poll is retired while clips_, which its
// failure callback reaches, still exists.
WindowPlayerLink::~WindowPlayerLink() { poll_.retire(); }

void WindowPlayerLink::open_cat_serial_port() {
    cat_.set_mode(settings_.cat_serial_port_mode);
    cat_.set_name(settings_.cat_serial_port_name);
    cat_.open_cat_serial_port();
}

// Only the mode is refreshed at each poll; a changed port name is passed on at the next
// open_cat_serial_port().
void WindowPlayerLink::poll_cat_serial_port() {
    cat_.set_mode(settings_.cat_serial_port_mode);
    cat_.poll_cat_serial_port();
}

void WindowPlayerLink::on_data_loaded() {
    poll_.retire();
    // Dates and PLL reports of the old file's playback still queued are stale now.
    play_.play_request_id = next_request_id(play_.play_request_id);
    clock_.on_data_loaded();
    // The clip folder may be this file's folder now.
    clips_.tidy_clip_folder();
}

// Does by hand what reports from a running playback would otherwise bring about. The marker is
// updated last, when the coordinates already hold the new place.
void WindowPlayerLink::move_without_playback(double frequency_khz, UtcTime date) {
    panel_.radio_date_data(date);
    parameters_.send_player_parameters(frequency_khz);
    host_.coordinates_player().set(frequency_khz, date);
    host_.update_player_marker(true);
}

std::pair<UtcTime, UtcTime> WindowPlayerLink::data_range() const {
    const DataContainer* dc = host_.loaded_data();
    // With no file, or one without both dates, the range is the widest there is, so clamping a
    // date to it changes nothing.
    if (dc == nullptr || !dc->date_begin || !dc->date_end) return {UtcTime::min(), UtcTime::max()};
    // An end before the beginning is raised to it: 12:00 to 11:00 becomes 12:00 to 12:00. The
    // first date is thus never later than the second, which std::clamp requires of its bounds.
    return {*dc->date_begin, std::max(*dc->date_begin, *dc->date_end)};
}

// The setting changes before the panel, so any code the panel's call sets off already reads the
// new name.
void WindowPlayerLink::set_demodulator(const std::string& name) {
    settings_.demodulator = name;
    panel_.set_demodulator(name);
}

}  // namespace brellix::app
