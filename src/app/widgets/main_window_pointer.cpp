// Pointer handlers of the analysis view: presses, drags, releases and wheel
// turns over the image and its strips, the hover read-out that follows the
// pointer over the window, and the image's right-click menu.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include "view/display_density.h"
#include "app/hover_readout.h"
#include "app/widgets/carrier_info_box.h"
#include "app/widgets/context_menu.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// Maps the part of the view under the pointer to the drag kind that pointer_press_ understands.
// The switch has no default, so compilers that warn about unhandled enum values can point out a
// newly added target; the return after it covers values outside the enum.
PointerTarget press_target(WheelTarget target) {
    switch (target) {
        case WheelTarget::image: return PointerTarget::image;
        case WheelTarget::time_scale: return PointerTarget::scale_lr;
        case WheelTarget::frequency_scale: return PointerTarget::scale_tb;
    }
    return PointerTarget::none;
}

}  // namespace

// Sees every pointer move over the window before any widget does, wherever the
// pointer is (popups, panels, the strips), so the read-out can follow or clear.
class MainWindow::HoverWatch : public QObject {
public:
    // The window is the QObject parent and deletes the watch with itself; Qt then drops the
    // filter. Installing it on the application rather than on the window is what lets it see moves
    // over child widgets.
    explicit HoverWatch(MainWindow& window) : QObject(&window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // One move can pass through this filter several times, first for the native window and
        // then for the widgets under it. Matching the window handle picks the first of these, so
        // the read-out runs once per move and before the widgets react. The type check also makes
        // the cast below valid.
        if (event->type() == QEvent::MouseMove && watched == window_.windowHandle()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            window_.on_mouse_pos(window_.window_point(mouse->globalPosition()));
        }
        // The event is only watched, never consumed; returning true would keep it from the
        // widgets.
        return false;
    }

private:
    MainWindow& window_;
};

// What the menu's entries act on.
class MainWindow::MenuTarget : public ContextMenuTarget {
public:
    explicit MenuTarget(MainWindow& window) : w_(window) {}
    bool menu_owns_overview() const override { return w_.overview_owner_ != nullptr; }
    // Dismissing the popup leads to context_menu_dismiss through the handler set in
    // show_context_menu, which clears overview_owner_.
    void dismiss_menu() override { w_.popups_->dismiss(w_.overview_owner_); }
    bool is_radio_playing() const override { return w_.seams_.radio.is_radio_playing(); }
    void stop_player() override { w_.seams_.radio.stop_player(); }
    void restart_player(double frequency_khz, UtcTime date) override { w_.restart_player(frequency_khz, date); }
    // Hands out a pointer to the list inside the info data, so the menu's changes land there
    // directly. It is null when no info data exists.
    nlohmann::ordered_json* bookmark_list() override {
        InfoData* info = w_.view_.info();
        return info != nullptr ? &info->get_bookmark_list(w_.view_.analysis_name()) : nullptr;
    }
    void reload_scales() override { w_.reload_scales(); }
    void align_content() override { w_.align_content(); }
    void update_player_marker(bool scroll) override { w_.update_player_marker(scroll); }
    void on_generate_carrier_view(double frequency_khz) override {
        w_.seams_.carrier_views.on_generate_carrier_view(frequency_khz);
    }
    // Does nothing when the view has no analysis geometry.
    void set_slot_state(double frequency_khz) override {
        if (auto* geometry = w_.view_.analysis_geometry()) geometry->set_slot_state(frequency_khz);
    }
    void on_reload_overview_image(bool change_analysis) override { w_.on_reload_overview_image(change_analysis); }
    TimeMarkCycle& time_marks() override { return w_.view_.time_marks(); }
    void message_box(const std::string& title, const std::string& text) override { w_.message_box(title, text); }

private:
    MainWindow& w_;
};

void MainWindow::install_pointer_handlers() {
    // The pointer is not kept because the window, as parent, owns the watch. A second call would
    // add a second watch and run the read-out twice for each move.
    new HoverWatch(*this);
}

// Pointer positions count y upward from the window's bottom row, Qt counts downward from the top.
// In a window 600 high, y 0 becomes row 599 and y 599 becomes row 0. Flooring comes before the
// flip, so 0.7 still belongs to the bottom row.
QPoint MainWindow::qt_window_point(ViewPoint window_pos) const {
    return {static_cast<int>(std::floor(window_pos.x)), height() - 1 - static_cast<int>(std::floor(window_pos.y))};
}

// The reverse of qt_window_point, starting from a screen position: global row to window row, then
// the same flip.
ViewPoint MainWindow::window_point(QPointF global_pos) const {
    const QPoint p = mapFromGlobal(global_pos.toPoint());
    return {static_cast<double>(p.x()), static_cast<double>(height() - 1 - p.y())};
}

// False for a null or hidden widget; a hidden one keeps its geometry and would otherwise still
// catch the pointer. The widget must be a descendant of the window, as mapFrom requires.
bool MainWindow::widget_contains(const QWidget* widget, ViewPoint window_pos) const {
    return widget != nullptr && widget->isVisible() &&
           widget->rect().contains(widget->mapFrom(this, qt_window_point(window_pos)));
}

// ---- press, drag, release ----

void MainWindow::on_touch_down(const TouchEvent& touch) {
    // Runs for every press, ahead of the returns below that leave the press to another part.
    pointer_press_.begin(touch.pos);
    const QPoint at = qt_window_point(touch.pos);
    // The log editor takes presses inside its own area, so they must not start a drag or a click
    // on the image beneath.
    if (seams_.log_editor.is_open() && seams_.log_editor.contains(at.x(), at.y())) return;
    if (!view_.shown()) return;
    // The carrier info box (its Close button) takes its own presses.
    if (view_.mode() == OverviewMode::CHANNELS_ONE && widget_contains(layout_.carrierview_floater, touch.pos)) return;
    const std::optional<WheelTarget> target = pointer_target(touch.pos);
    if (!target) return;
    // Wheel turns arrive here as presses of special buttons, so they are sorted out before the
    // real buttons and never start a drag.
    if (is_wheel(touch.button)) {
        const WheelTurn turn = touch.button == PointerButton::scrolldown ? WheelTurn::down
                               : touch.button == PointerButton::scrollup ? WheelTurn::up
                                                                         : WheelTurn::other;
        wheel_step(*target, turn, touch.pos);
    } else if (touch.button == PointerButton::left) {
        // The image's place at the moment of the press is the base from which a drag moves it. It
        // is stored twice, as doubles for the press tracker and unchanged in img_spec_pos_pre_.
        const ImagePosition image = image_position();
        pointer_press_.left_press(press_target(*target), {static_cast<double>(image.x), static_cast<double>(image.y)});
        img_spec_pos_pre_ = image;
    } else if (touch.button == PointerButton::right && *target == WheelTarget::image) {
        show_context_menu(touch);
    }
}

void MainWindow::on_touch_move(const TouchEvent& touch) {
    if (seams_.log_editor.is_open() && seams_.log_editor.is_dragging()) return;
    if (!view_.shown()) return;
    // An empty result means this move does not shift the image, so nothing is redrawn and the
    // hover watch's read-out stands.
    const std::optional<ViewPoint> image = pointer_press_.move(touch.pos);
    if (!image) return;
    // Rounds to the nearest pixel on both sides of zero: 10.6 gives 11 and -10.6 gives -11. A
    // plain cast would cut towards zero and lag behind the pointer by up to a pixel.
    set_image_position({static_cast<int>(std::lround(image->x)), static_cast<int>(std::lround(image->y))});
    align_content();
    // The hover watch saw this move before the image moved: the read-out and
    // the crosshair follow the moved image now.
    on_mouse_pos(touch.pos);
}

void MainWindow::on_touch_up(const TouchEvent& touch) {
    // Computed first because release has to be called in every case, even with no view shown, for
    // the press to end. A release outside the image container is reported as not in view.
    const bool in_view = view_.shown() && widget_contains(layout_.image_container_abs, touch.pos);
    switch (pointer_press_.release(in_view)) {
        case ReleaseAction::click: play_at(to_image_container(touch.pos)); break;
        // The marker shown during the drag is now where it stands.
        case ReleaseAction::drag_end:
            layout_.image_overlay->update_player_marker();
            on_mouse_pos(touch.pos);
            break;
        case ReleaseAction::nothing: break;
    }
}

// Plays what lies under a point given in image container coordinates. The frequency and date are
// worked out anew from that point instead of taken from the last hover, then go to the history,
// the player and the side panels.
void MainWindow::play_at(ViewPoint local) {
    update_mouse_coordinates(local.x, local.y);
    if (!coordinates_mouse_.is_valid()) return;  // off the analysis: nothing plays
    const double frequency_khz = *coordinates_mouse_.frequency_khz();
    const UtcTime date = *coordinates_mouse_.date();
    frequency_hist_.set(frequency_khz);
    restart_player(frequency_khz, date);
    if (view_.mode() == OverviewMode::CHANNELS_ONE) {
        // A reference into the link's play state, so the next line changes the state itself. It is
        // written after restart_player, and the panel is then given the same value, which keeps
        // panel and marker in step.
        double& offset = player_->play_state().frequency_offset_hz;
        offset = conv_x_to_frequency_offset(local.x);
        seams_.player_panel.set_fsam_offset(offset);
    }
    seams_.side_panels.update_database_widget(frequency_khz);
    seams_.side_panels.update_logbook_widget(frequency_khz);
}

// Keeps a borrowed pointer to the open context menu, or null. While it is set, the hover code
// places no crosshair on the image.
void MainWindow::set_overview_owner(Popup* owner) { overview_owner_ = owner; }

// ---- hover read-out ----

void MainWindow::on_mouse_pos(ViewPoint window_pos) {
    if (!close_request_bound_) return;  // the window is closing
    ImageOverlay& overlay = *layout_.image_overlay;
    // Blanks what is shown, but leaves coordinates_mouse_ as it is; play_at and the context menu
    // compute that afresh before using it.
    const auto clear_read_out = [&] {
        overlay.hide_crosshair();
        clear_labels();
    };
    // Open dialogs, boxes and menus stop the read-out.
    if (!popups_->empty()) {
        clear_read_out();
        return;
    }
    LogEditorLink& log = seams_.log_editor;
    const QPoint at = qt_window_point(window_pos);
    if (log.is_open() && log.is_dragging()) {
        clear_read_out();
        setCursor(Qt::ArrowCursor);
        return;
    }
    PointerLocation location = PointerLocation::default_area;
    // During an image drag the pointer may cross the panel or the log editor. Skipping both keeps
    // the read-out on the image and the panel from reacting.
    if (!pointer_press_.dragging()) {
        PlayerPanel& panel = seams_.player_panel;
        // There is no return in this branch: the cursor change and the view's part below still
        // run, and they take the crosshair away once the pointer has left the image.
        if (panel.bandpass_contains(at.x(), at.y())) {
            clear_labels();
            panel.bandpass_on_mouse_pos(at.x(), at.y());
            location = PointerLocation::bandpass;
        } else {
            panel.bandpass_on_mouse_pos_outside();
        }
        if (log.is_open() && log.contains(at.x(), at.y())) {
            clear_read_out();
            setCursor(Qt::ArrowCursor);
            return;
        }
    }
    // The cursor is set back when the tracker reports that the location calls for it, not on every
    // move.
    if (cursor_location_.arrive(location)) setCursor(Qt::ArrowCursor);
    if (!view_.shown()) return;

    const bool in_view_box = widget_contains(layout_.view_box, window_pos);
    // The channel is dereferenced in this branch alone, which relies on an open carrier view
    // having its channel parameters set.
    if (const auto& channel = view_.channel_parameters(); view_.carrier_view_open()) {
        // Looked up on each move and possibly absent, hence the null checks before each use.
        auto* info_box = layout_.carrierview_floater->findChild<CarrierInfoBox*>();
        const double channel_khz = channel->norm_frequency_khz;
        // Tested before the view box so that the info box wins where the two overlap; over it the
        // text falls back to the channel and the crosshair goes.
        if (info_box != nullptr && widget_contains(info_box, window_pos)) {
            info_box->set_info_text(channel_info_text(channel_khz));
            clear_read_out();
        } else if (in_view_box && overview_owner_ == nullptr) {
            const ViewPoint local = to_image_container(window_pos);
            update_mouse_coordinates(local.x, local.y);
            // Here the crosshair follows the pointer exactly, while the overview below snaps it to
            // a slot's column.
            overlay.set_crosshair(local.x, local.y);
            if (info_box != nullptr)
                info_box->set_info_text(carrier_info_text(channel_khz, conv_x_to_frequency_offset(local.x),
                                                          channel->resolution_hz));
        } else {
            if (info_box != nullptr) info_box->set_info_text(channel_info_text(channel_khz));
            clear_read_out();
        }
        return;
    }
    if (in_view_box && overview_owner_ == nullptr) {
        const ViewPoint local = to_image_container(window_pos);
        const std::optional<double> frequency = conv_x_to_frequency(local.x);
        const std::optional<UtcTime> date = conv_y_to_date(local.y);
        // Inside the view box but off the analysis on at least one axis: the crosshair still
        // follows the pointer, but there is nothing to name in the labels.
        if (!frequency || !date) {
            overlay.set_crosshair(local.x, local.y);
            clear_labels();
            return;
        }
        // The vertical line stands on the centre of the slot's column.
        overlay.set_crosshair(conv_frequency_to_x(*frequency).value_or(local.x), local.y);
        coordinates_mouse_.set(*frequency, *date);
        update_labels();
    } else if (overview_owner_ == nullptr) {
        clear_read_out();
    }
}

// Sets both values or neither. If one axis lies off the analysis, the pair is reset, so callers
// can test is_valid once and then dereference both.
void MainWindow::update_mouse_coordinates(double x, double y) {
    const std::optional<UtcTime> date = conv_y_to_date(y);
    const std::optional<double> frequency = conv_x_to_frequency(x);
    if (!date || !frequency) {
        coordinates_mouse_.reset();
        clear_labels();
        return;
    }
    coordinates_mouse_.set(*frequency, *date);
    update_labels();
}

void MainWindow::update_labels() {
    const auto& data_set = view_.data_set();
    // A data set is needed as well as a position, because the label texts are made from it.
    if (!coordinates_mouse_.is_valid() || !data_set) {
        clear_labels();
        return;
    }
    const StatusLabels labels = status_labels(*coordinates_mouse_.frequency_khz(), *coordinates_mouse_.date(), *data_set);
    layout_.label_status_frequency->setText(qt_text(labels.frequency));
    layout_.label_status_date->setText(qt_text(labels.date));
    layout_.label_status_time->setText(qt_text(labels.time));
    // Without a file text, the label keeps what it showed before, unlike the three labels above,
    // which are always rewritten.
    if (labels.file) layout_.label_status_fileinfo->setText(qt_text(*labels.file));
}

// ---- the context menu ----

void MainWindow::show_context_menu(const TouchEvent& touch) {
    const ViewPoint local = to_image_container(touch.pos);
    update_mouse_coordinates(local.x, local.y);
    // A right click off the analysis opens no menu, since its commands need a frequency and a
    // date.
    if (!coordinates_mouse_.is_valid()) return;
    const double frequency_khz = *coordinates_mouse_.frequency_khz();
    const UtcTime date = *coordinates_mouse_.date();

    ContextMenuClick click;
    click.mode = view_.mode();
    click.frequency_khz = frequency_khz;
    click.window_x = touch.pos.x;
    click.window_y = touch.pos.y;
    click.local_x = local.x;
    click.zoom_factor_x = view_.zoom().zoom_factor_x();
    // The slot's column, its hidden state and the next time mark are filled in for the overview
    // modes; in the carrier view these fields keep their defaults.
    if (view_.mode() != OverviewMode::CHANNELS_ONE) {
        // The coordinates are valid, so the pointer is over a slot column.
        click.channel_centre_local_x = conv_frequency_to_x(frequency_khz).value_or(local.x);
        const auto* geometry = view_.analysis_geometry();
        click.channel_hidden = geometry != nullptr && geometry->is_hidden_slot(frequency_khz);
        click.end_mark_next = view_.time_marks().end_is_next();
    }
    // The setup's y counts upward from the window's bottom, so the popup's top is found by taking
    // y and the menu's height from the window's height. With 800, y 100 and height 200 the top row
    // is 500, and the menu ends at row 699, just where y 100 lies.
    const ContextMenuSetup setup = context_menu_setup(click);

    // Frequency and date are captured by value, so a command acts on the place that was clicked,
    // wherever the pointer has moved since.
    auto* menu = new ContextMenu(
        [this, frequency_khz, date](const std::string& command) { context_menu_callback(frequency_khz, date, command); },
        setup.show_channel, setup.show_carrier, setup.mark_endtime);
    // Kept in the window because context_menu_callback needs the menu's events for each command.
    context_menu_events_ = menu->events();
    PopupOptions options;
    options.title = qt_text(setup.title);
    options.size = QSize(dp_int(context_menu_width_dp), setup.height);
    options.auto_dismiss = true;
    options.transparent_overlay = true;
    // The setup's corner is the lower-left one with y upward; the popup takes its
    // upper-left one.
    options.position = QPoint(static_cast<int>(std::floor(setup.x)),
                              height() - static_cast<int>(std::floor(setup.y)) - setup.height);
    Popup* popup = popups_->open(menu, options);
    // The handler clears the owner however the popup is dismissed. Were it missing,
    // overview_owner_ would keep pointing at a closed popup and the crosshair would stay off the
    // image.
    popup->set_on_dismiss([this] { context_menu_dismiss(); });
    set_overview_owner(popup);
}

void MainWindow::context_menu_dismiss() { set_overview_owner(nullptr); }

void MainWindow::context_menu_callback(double frequency_khz, UtcTime date, const std::string& command) {
    // Built on the stack for one command, so context_menu_command must be done with it when it
    // returns.
    MenuTarget target(*this);
    context_menu_command(target, context_menu_events_, frequency_khz, date, command);
}

}  // namespace brellix::app
