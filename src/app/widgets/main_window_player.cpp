// The main window's player link: the window as the link's host, the keys that
// drive the player, the two poll timers' work, and the play marker's place.

#include "app/player_marker.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/main_window.h"
#include "app/widgets/qt_serial_line.h"
#include "dialogs/widgets/text_input_dialog.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

// What the player link's roles see of the window.
class MainWindow::PlayerHostImpl final : public PlayerHost {
public:
    // The window keeps this host in player_host_ and the host keeps a plain reference back, so it
    // must not be used once the window is gone. It holds no state of its own; each answer is read
    // from the window at the time of the call.
    explicit PlayerHostImpl(MainWindow& window) : w_(window) {}

    // Lends the data set without sharing ownership, and gives null while none is loaded. A caller
    // that keeps the pointer does not keep the data alive.
    const DataContainer* loaded_data() const override { return w_.view_.data_set().get(); }
    InfoData* info_data() override { return w_.view_.info(); }
    std::string active_analysis_name() const override { return w_.view_.analysis_name(); }
    Coordinates& coordinates_player() override { return w_.view_.player(); }
    const ViewGeometry* analysis_geometry() const override { return w_.view_.analysis_geometry(); }
    void update_player_marker(bool scroll) override { w_.update_player_marker(scroll); }
    void database_on_time_changed(UtcTime date) override { w_.seams_.side_panels.database_time_changed(date); }
    void database_on_frequency_exact(double frequency_khz) override {
        w_.seams_.side_panels.database_frequency_exact(frequency_khz);
    }
    void message_box(const std::string& title, const std::string& text) override { w_.message_box(title, text); }
    void set_status_bar_info_text(const std::string& text, bool show_long) override {
        w_.set_status_bar_info_text(text, show_long);
    }
    void clear_status_bar_info_text() override { w_.clear_status_bar_info_text(); }
    // Turns the link's request into the dialog's own form. The order of action_list matters: the
    // abort text goes first, the commit text second. The callback is moved out of the request
    // last, after the other fields have been read, and gets the dialog's optional text unchanged.
    void show_string_input(StringInputRequest request) override {
        dialogs::TextInputRequest input;
        input.title = request.title;
        input.action_list = {request.abort_text, request.commit_text};
        input.input_string = request.input;
        input.select_all = request.select_all;
        // Just the first half of the requested cursor position is passed on; without a request the
        // dialog's own default stands.
        if (request.cursor_pos) input.cursor_pos = request.cursor_pos->first;
        dialogs::show_text_input(w_.dialog_host(), input,
                                 [callback = std::move(request.callback)](const std::optional<std::string>& text) {
                                     callback(text);
                                 });
    }
    std::unique_ptr<ProgressPopup> show_progress(const std::string& text) override { return w_.load_popup(text); }
    void emergency_shutdown(const std::string& crash_report) override { w_.emergency_shutdown(crash_report); }

private:
    MainWindow& w_;
};

// The key commands' view of the window: the player link moves and plays, the
// window answers for its popups, history and view.
class MainWindow::KeyTarget : public KeyboardTarget {
public:
    explicit KeyTarget(MainWindow& window) : w_(window) {}
    // Any open popup counts, the image's context menu included, since that is opened through the
    // same stack.
    bool modal_view_on_top() const override { return !w_.popups_->empty(); }
    // Two separate editors are asked, the log editor beside the window and the window's logbook;
    // either one being open is enough.
    bool log_editor_open() const override { return w_.seams_.log_editor.is_open() || w_.logbook_->is_open(); }
    bool data_loaded() const override { return w_.view_.data_set() != nullptr; }
    // Gives frequency and date together or nothing at all. The validity check has to come first,
    // because both optionals are dereferenced right after it.
    std::optional<std::pair<double, UtcTime>> play_position() const override {
        const Coordinates& player = w_.view_.player();
        if (!player.is_valid()) return std::nullopt;
        return std::pair{*player.frequency_khz(), *player.date()};
    }
    bool view_has_slots() const override { return w_.view_.mode() == OverviewMode::CHANNELS_ALL; }
    // Falls back to the frequency passed in, both without a geometry and when there is no further
    // slot in that direction. At a last slot of 17900 kHz, a step up gives 17900 again, so the
    // caller always has a number to work with.
    double next_slot_frequency(double frequency_khz, bool up) const override {
        const AnalysisInterface10kLowRes* geometry = w_.view_.analysis_geometry();
        if (geometry == nullptr) return frequency_khz;
        return geometry->get_next_frequency(frequency_khz, up).value_or(frequency_khz);
    }
    void history_set(double frequency_khz) override { w_.frequency_hist_.set(frequency_khz); }
    std::optional<double> history_previous() override { return w_.frequency_hist_.previous(); }
    std::optional<double> history_next() override { return w_.frequency_hist_.next(); }
    bool radio_playing() const override { return w_.seams_.radio.is_radio_playing(); }
    void stop_player() override { w_.seams_.radio.stop_player(); }
    // Passes the optionals through as they are, so a key command may leave out the frequency or
    // the date, whereas the window's own restart_player needs both.
    void restart_player(std::optional<double> frequency_khz, std::optional<UtcTime> date) override {
        w_.player_->restart_player(frequency_khz, date);
    }
    void ask_log_frequency(const std::string& proposal) override { w_.ask_log_frequency(proposal); }
    void open_manual_tuning(const std::string& digit) override { w_.open_manual_tuning_for_digit(digit); }
    void set_demodulator(const std::string& name) override { w_.player_->set_demodulator(name); }
    void toggle_mute() override { w_.player_->toggle_mute(); }
    void hide_player_marker() override { w_.layout_.image_overlay->hide_player_marker(); }
    void set_radio_test(bool enable) override { w_.seams_.radio.test(enable); }
    void show_info_text(const std::string& text) override { w_.set_status_bar_info_text(text); }
    std::pair<UtcTime, UtcTime> data_range() const override { return w_.player_->data_range(); }
    void move_without_playback(double frequency_khz, UtcTime date) override {
        w_.player_->move_without_playback(frequency_khz, date);
    }
    // Refreshes the same two panels that play_at refreshes after a click, so moves by key and by
    // pointer leave them showing the same frequency.
    void update_panels(double frequency_khz) override {
        w_.seams_.side_panels.update_database_widget(frequency_khz);
        w_.seams_.side_panels.update_logbook_widget(frequency_khz);
    }

private:
    MainWindow& w_;
};

// Builds the link from the inside out: the host comes first because the link is constructed with a
// reference to it. Until this has run, player_ is null, and the methods below that go through it
// must not be called. The scheduler is dereferenced here, so the services must carry one by now.
void MainWindow::install_player() {
    place_player_panel(layout_, services_.player_widget);
    player_host_ = std::make_unique<PlayerHostImpl>(*this);
    WindowPlayerLink::Doors doors;
    // A serial opener given by the services wins; otherwise Qt's is made here, so the link never
    // gets an empty one. The clip folders on the next line have no such fallback and may be passed
    // on as null.
    doors.serial_opener = services_.serial_opener ? services_.serial_opener : std::make_shared<QtSerialLineOpener>();
    doors.clip_folders = services_.clip_folders;
    player_ = std::make_unique<WindowPlayerLink>(*player_host_, seams_.player_panel, seams_.radio,
                                                 *services_.scheduler, settings_, std::move(doors));
    key_target_ = std::make_unique<KeyTarget>(*this);
}

void MainWindow::restart_player(double frequency_khz, UtcTime date) { player_->restart_player(frequency_khz, date); }

// Run by a poll timer. A waiting notice is shown before the link polls, at most one per call.
void MainWindow::poll_radio_data() {
    if (const auto notice = seams_.radio.take_notice()) message_box("Error", *notice);
    player_->poll_radio_data();
}

void MainWindow::poll_cat_serial_port() { player_->poll_cat_serial_port(); }

// The stored balance is a loosely typed value. Asking is_number first matters because converting a
// text or a null to double would throw; any such value becomes 0.0, while whole numbers are
// accepted like fractions.
void MainWindow::apply_balance() {
    player_->set_balance(settings_.balance.is_number() ? settings_.balance.get<double>() : 0.0);
}

// Places the marker for the current play position, or hides it when the view has no place for it.
// With scroll set, the view is first moved so that the marker can be seen. A call during a drag is
// dropped whole, its scroll request too; on_touch_up refreshes the overlay's marker when the drag
// ends.
void MainWindow::update_player_marker(bool scroll) {
    // While the image is dragged the marker moves with it and holds still otherwise.
    if (pointer_press_.dragging()) return;
    ImageOverlay& overlay = *layout_.image_overlay;
    // The same offset that play_at writes on a click in the carrier view, so the marker lands
    // beside the carrier where the user clicked.
    const double carrier_offset_hz = player_->play_state().frequency_offset_hz;
    auto marker = view_.player_marker(carrier_offset_hz);
    if (marker && scroll) {
        // Moving the view makes the computed place stale. The content is therefore aligned to the
        // new position and the marker asked for a second time; drawing the first result would put
        // it where it stood before the scroll.
        view_.keep_in_view(*marker);
        align_content();
        marker = view_.player_marker(carrier_offset_hz);
    }
    // Checked after the scroll step, so it covers the second lookup as well as the first.
    if (!marker) {
        overlay.hide_player_marker();
        return;
    }
    overlay.set_player_marker(marker->x, marker->y,
                              player_marker_zoom(view_.zoom().zoom_factor_x(), view_.carrier_view_open()));
}

}  // namespace brellix::app
