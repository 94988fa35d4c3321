// The window's keys: F1, and the key commands with the window as their target.

#include <QKeyEvent>
#include <set>

#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

namespace {

// The window's name of a key, as the key commands know them.
std::optional<std::string> key_name(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const std::string digit(1, static_cast<char>('0' + (key - Qt::Key_0)));
        return keypad ? "numpad" + digit : digit;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    switch (key) {
        case Qt::Key_Up: return "up";
        case Qt::Key_Down: return "down";
        case Qt::Key_Left: return "left";
        case Qt::Key_Right: return "right";
        case Qt::Key_PageUp: return "pageup";
        case Qt::Key_PageDown: return "pagedown";
        case Qt::Key_Space: return "spacebar";
        case Qt::Key_Plus: return "+";
        default: return std::nullopt;
    }
}

}  // namespace

// The key commands' view of the window. Until a data file can be loaded there is
// no play position, so only the keys that need none act.
class MainWindow::KeyTarget : public KeyboardTarget {
public:
    explicit KeyTarget(MainWindow& window) : w_(window) {}
    bool modal_view_on_top() const override { return !w_.popups_->empty(); }
    bool log_editor_open() const override { return w_.seams_.log_editor.is_open(); }
    bool data_loaded() const override { return w_.view_.data_set() != nullptr; }
    std::optional<std::pair<double, UtcTime>> play_position() const override {
        const Coordinates& player = w_.view_.player();
        if (!player.is_valid()) return std::nullopt;
        return std::pair{*player.frequency_khz(), *player.date()};
    }
    bool view_has_slots() const override { return w_.view_.mode() == OverviewMode::CHANNELS_ALL; }
    double next_slot_frequency(double frequency_khz, bool) const override { return frequency_khz; }
    void history_set(double frequency_khz) override { w_.frequency_hist_.set(frequency_khz); }
    std::optional<double> history_previous() override { return w_.frequency_hist_.previous(); }
    std::optional<double> history_next() override { return w_.frequency_hist_.next(); }
    bool radio_playing() const override { return w_.seams_.radio.is_radio_playing(); }
    void stop_player() override { w_.seams_.radio.stop_player(); }
    void restart_player(std::optional<double> frequency_khz, std::optional<UtcTime> date) override {
        if (frequency_khz && date) w_.restart_player(*frequency_khz, *date);
    }
    void ask_log_frequency(const std::string& proposal) override { w_.ask_log_frequency(proposal); }
    void open_manual_tuning(const std::string& digit) override { w_.open_manual_tuning_for_digit(digit); }
    void set_demodulator(const std::string& name) override { w_.settings_.demodulator = name; }
    void toggle_mute() override { w_.volume_mute_ = !w_.volume_mute_; }
    void hide_player_marker() override { w_.layout_.image_overlay->hide_player_marker(); }
    void set_radio_test(bool enable) override { w_.seams_.radio.test(enable); }
    void show_info_text(const std::string& text) override { w_.set_status_bar_info_text(text); }
    std::pair<UtcTime, UtcTime> data_range() const override { return {UtcTime::min(), UtcTime::max()}; }
    void move_without_playback(double frequency_khz, UtcTime date) override {
        w_.view_.player().set(frequency_khz, date);
    }
    void update_panels(double) override {}

private:
    MainWindow& w_;
};

void MainWindow::install_keys() { key_target_ = std::make_unique<KeyTarget>(*this); }

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        open_settings();
        return;
    }
    const auto name = key_name(*event);
    if (!name) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::set<std::string> modifiers;
    if (event->modifiers().testFlag(Qt::ShiftModifier)) modifiers.insert("shift");
    if (event->modifiers().testFlag(Qt::ControlModifier)) modifiers.insert("ctrl");
    on_key_down(*key_target_, key_throttle_, event->key(), *name, modifiers);
}

}  // namespace brellix::app
