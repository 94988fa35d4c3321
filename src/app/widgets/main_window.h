#pragma once
// The main window: builds its widget tree, reads the preferences into its
// fields, brings the program up behind a splash, answers keys, shows message
// boxes and the status text, checks for updates, and on close writes the
// preferences back once.
//
// The window is a set of roles, each a logic class in src/app with its state and
// decisions (tested without a screen) and a thin widget part here: the analysis
// view (AnalysisView, OverviewBuildFeed; main_window_view.cpp), loading
// (LoadFlow; main_window_load.cpp), the import (ImportFlow), the pointer
// (PointerPress, hover read-out, context menu; main_window_pointer.cpp), the
// Analysis and More menus (analysis_options; main_window_menus.cpp), the message
// boxes, the status bar and the keys. A new role is added the same way: its
// logic class owns the role's state and talks to the window through a small
// host interface declared beside it (what it needs the window to show or open);
// the window owns one instance, implements the host in a nested class in the
// role's own main_window_<role>.cpp, wires the role's widgets there, and
// forwards input to it. The services a role needs from parts beside the window
// (receiver, panels, dialogs) are interfaces in window_seams.h.

#include <QImage>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis_view.h"
#include "app/coordinates.h"
#include "app/import_flow.h"
#include "app/load_flow.h"
#include "app/overview_build_feed.h"
#include "app/overview_tiles.h"
#include "app/strip_pieces.h"
#include "app/load_choices.h"
#include "app/overview_table.h"
#include "app/panel_arrangement.h"
#include "app/pointer_event.h"
#include "app/time_mark_cycle.h"
#include "app/context_menu_choice.h"
#include "app/frequency_history.h"
#include "app/hover_readout.h"
#include "app/pointer_press.h"
#include "app/view_coordinates.h"
#include "app/wheel_notches.h"
#include "app/keyboard_commands.h"
#include "app/main_window_preferences.h"
#include "app/setup_accessor.h"
#include "app/message_box_queue.h"
#include "app/status_bar.h"
#include "app/window_constants.h"
#include "app/window_geometry.h"
#include "app/window_player_link.h"
#include "app/window_seams.h"
#include "app/widgets/main_layout.h"
#include "app/widgets/main_window_services.h"
#include "app/widgets/window_dialog_host.h"
#include "platform/scheduler.h"
#include "platform/service_addresses.h"
#include "platform/version_check.h"
#include "platform/widgets/qt_wake_up.h"
#include "model/data_container.h"
#include "model/info_data.h"
#include "view/analysis_interface.h"
#include "view/carrier_view_interface.h"
#include "app/carrier_view_display.h"
#include "app/carrier_view_service.h"
#include "view/image_maker.h"

class QLabel;

namespace brellix {
class Popup;
class PopupStack;
}  // namespace brellix

namespace brellix::app {

class BackgroundUpdateCheck;
class DatabasePanelHost;
class LogbookWindowPart;
class OverviewImageView;
class StripView;

class MainWindow : public QWidget {
public:
    MainWindow(MainWindowServices services, WindowSeams seams, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows a box now, or queues it while another is open.
    void message_box(const std::string& title, const std::string& text);
    void message_box(MessageBoxRequest request);
    void set_status_bar_info_text(const std::string& text, bool show_long = false);
    void clear_status_bar_info_text();
    void set_status_bar_task_text(const std::string& text = {});

    // F1 and the About box's "Help": the help page that fits the popup in front.
    void open_settings();
    void on_button_about();
    void on_button_setup();

    // Runs once after the window has first been drawn (benchmarks, tests).
    void set_on_first_paint(std::function<void()> on_first_paint) { on_first_paint_ = std::move(on_first_paint); }
    // Runs once when the late start-up has finished.
    void set_on_started(std::function<void()> on_started) { on_started_ = std::move(on_started); }

    const MainLayout& widgets() const { return layout_; }
    PopupStack& popups() const { return *popups_; }
    DialogHost& dialog_host() const { return *services_.dialog_host; }
    const WindowSettings& settings() const { return settings_; }
    WindowSettings& settings() { return settings_; }
    const MessageBoxQueue& message_boxes() const { return *message_boxes_; }
    const StatusBar& status_bar() const { return *status_bar_; }
    bool started() const { return started_; }
    const std::optional<std::string>& demodulator() const { return settings_.demodulator; }
    // The box of a message-box request on screen (tests press its buttons).
    Popup* message_box_popup() const;
    // The logbook panel, Find in Logbook, new logs and the log editor
    // (main_window_logbook.cpp).
    LogbookWindowPart& logbook() const { return *logbook_; }
    // The station database panel: the "Database" toggle, the station list's
    // download, the panel beside the logbook's (main_window_database.cpp). The
    // player's reports (channel, play time, exact frequency) go to it here.
    DatabasePanelHost& database() const { return *database_; }
    // The window's close, in two halves 0.2 s apart.
    void on_request_close();
    // A termination request from the system (SIGTERM, Ctrl-C): the close as on
    // any orderly close, but its error box waits for nobody: the program ends
    // after the writes it could make, the errors on standard error.
    void on_termination_request();
    void set_window_minimum_size();

        // ===== Analysis view (main_window_view.cpp): its state is analysis_view() =====
    // Shows the image of the current mode and zoom pair: at the old image's
    // place (keep_pos), at new_pos, or at the home position.
    void reload_screen(bool keep_pos = false, std::optional<ImagePosition> new_pos = std::nullopt);
    // Draws the four scale strips for the zoom pair, bookmarks and time marks.
    void reload_scales();
    // With no data shown: the scale strips go, and the overlay shows neither
    // play marker nor crosshair.
    void clear_view_marks();
    // Keeps 100 pixels of the image in view, lines the strips up with it and
    // carries the play marker along while the image is dragged.
    void align_content();
    void clear_labels();
    // Places the play marker at the play position; `scroll` also moves the image
    // so that the marker is in view. Hides it without a play position.
    void update_player_marker(bool scroll);
    // Draws the overview images of the active analysis anew (contrast, hidden
    // channels, another analysis) behind a progress popup.
    void on_reload_overview_image(bool change_analysis = false) { load_flow_->rebuild(change_analysis); }

    // The steps of a load, for tests and benchmarks (see LoadFlow).
    void set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                         std::string analysis_name) {
        load_flow_->set_loaded_data(std::move(data_set), std::move(info), std::move(analysis_name));
    }
    bool start_overview_build() { return load_flow_->start_build(); }
    OverviewPollResult poll_overview_build(std::pair<int, int> first) { return build_feed_->poll(first); }
    std::pair<int, int> zoom_after_load() const { return build_feed_->zoom_after_load(view_.geometry().get()); }
    void take_overview_done(OverviewDone done);

    // The wheel step: zoom by the target and turn, keeping the point under the
    // pointer (window position, y upward) in place.
    void wheel_step(WheelTarget target, WheelTurn turn, ViewPoint window_pos);

    // Conversions between image-view positions (origin lower-left, y upward)
    // and what the image shows; only while an image is shown.
    std::optional<double> conv_x_to_frequency(double x) const { return view_.x_to_frequency(x); }
    std::optional<double> conv_frequency_to_x(double frequency_khz) const { return view_.frequency_to_x(frequency_khz); }
    std::optional<UtcTime> conv_y_to_date(double y) const { return view_.y_to_date(y); }
    std::optional<double> conv_date_to_y(UtcTime date) const { return view_.date_to_y(date); }
    double conv_frequency_offset_to_x(double offset_hz) const { return view_.frequency_offset_to_x(offset_hz); }
    double conv_x_to_frequency_offset(double x) const { return view_.x_to_frequency_offset(x); }
    // A window position (origin lower-left, y upward) in image-view coordinates.
    ViewPoint to_image_container(ViewPoint window_pos) const;
    // Lower-left corner of the image on show in the image view, y upward.
    ImagePosition image_position() const { return view_.image_position(); }
    void set_image_position(ImagePosition position);
    PixelSize image_view_size() const;

    AnalysisView& analysis_view() { return view_; }
    const AnalysisView& analysis_view() const { return view_; }
    const std::optional<OverviewTable>& data_image_table() const { return view_.overview_table(); }
    const ZoomLevels& zoom_levels() const { return view_.zoom(); }
    ZoomLevels& zoom_levels() { return view_.zoom(); }
    // The pieces of the image and strips asked for and not yet in (tests wait for them).
    bool view_pieces_pending() const;
    // The bytes of the tiles and strip pieces kept ready to paint.
    std::size_t view_pieces_bytes() const;
    // Tiles of the image on show, in view, that are not ready (painted as stand-ins).
    std::size_t tiles_missing_in_view() const;
    // The image's pixels in `image_area` as the view paints them (black outside the view).
    QImage rendered_image(QRect image_area) const;
    const std::string& active_analysis_name() const { return view_.analysis_name(); }
    const Coordinates& coordinates_player() const { return view_.player(); }
    Coordinates& coordinates_player() { return view_.player(); }
    QWidget* scale_strip(StripSide side) const;
    // What the pointer at a window position is over: the image view, a time
    // strip or a frequency strip; none elsewhere.
    std::optional<WheelTarget> pointer_target(ViewPoint window_pos) const;
    // ===== end of analysis view =====

    // ===== Pointer, hover read-out and context menu (main_window_pointer.cpp) =====
    // The popup that owns the overview image (the open context menu), or none.
    void set_overview_owner(Popup* owner);
    Popup* overview_owner() const { return overview_owner_; }
    // Opens the image's menu for a right press at the touch's window position.
    void show_context_menu(const TouchEvent& touch);
    // A press on a menu entry, for the point the menu was opened on.
    void context_menu_callback(double frequency_khz, UtcTime date, const std::string& command);
    // Sets the frequency and date under an image-view position (or none) and
    // writes them into the read-out labels.
    void update_mouse_coordinates(double x, double y);
    void update_labels();
    // Plays the channel at the date (the player link's start).
    void restart_player(double frequency_khz, UtcTime date);
    const Coordinates& coordinates_mouse() const { return coordinates_mouse_; }
    const PointerPress& pointer_press() const { return pointer_press_; }
    const TimeMarkCycle& time_marks() const { return view_.time_marks(); }
    const FrequencyHistory& frequency_history() const { return frequency_hist_; }
    double coordinates_player_frequency_offset_hz() const { return player_->play_state().frequency_offset_hz; }
    // ===== end of pointer, hover read-out and context menu =====

    // ===== Loading, import, Analysis and More menus, carrier-view list
    // (main_window_load.cpp, main_window_menus.cpp) =====
    // The "Load" button: ends the session and opens the file browser.
    void on_load();
    // Loads a data file (the browser's pick, the start file, an import's new
    // file) after its access checks; failures are told in message boxes.
    void load_callback(const std::string& path, const std::string& folder = {});
    // The modal progress popup of the window's long jobs; a "Cancel" button only
    // with a cancel callback.
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback = {},
                                              const std::string& title = {});
    // Ends the playback state before another file opens; false (and a box) while
    // a background carrier-view generation runs.
    bool end_session();
    // Copies the shown analysis and the player position into the viewing state.
    void info_data_update() { load_flow_->info_data_update(); }
    // The "Import" button, and the import dialog's confirmed configuration.
    void on_import();
    void import_callback(const std::string& command, nlohmann::ordered_json configuration);
    // Receiver down, application stopped, crash report: nothing is written.
    void emergency_shutdown(const std::string& crash_report);
    void on_button_analysis();
    void on_button_more();
    void analysis_options_callback(const std::string& command, const AnalysisOptionsData& answer = {});
    void on_contrast_settings(bool save);
    void on_button_carrier_views();
    void button_carrier_views_callback(const CarrierViewChoice& choice);
    // A stored carrier view in place of the overview, and back (main_window_carrier_views.cpp).
    void show_carrier_view(std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                           const carrierview::StoredView& view);
    void close_carrier_view();
    void show_carrier_info_box(bool show);

    // Runs each time a file has been loaded and shown (benchmarks, tests).
    void set_on_loaded(std::function<void()> on_loaded) { on_loaded_ = std::move(on_loaded); }
    const DataContainer* loaded_data() const { return view_.data_set().get(); }
    const std::optional<std::string>& csv_path() const { return load_flow_->csv_path(); }
    const InfoData* info_data() const { return view_.info(); }
    const std::string& sdr_sampling_rate_offset_compensation() const { return player_->clock().mode(); }
    const ImportFlow& import_flow() const { return *import_flow_; }
    const CarrierViewGenerator* carrier_view_generator() const { return load_flow_->carrier_view_generator(); }
    // ===== end of loading, import and menus =====

    // The player link: playback, the receiver's poll, clips, CAT, clock compensation.
    WindowPlayerLink& player() { return *player_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The analysis view's pointer seam (main_window_view.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Message boxes, help and About (main_window_boxes.cpp); keys (main_window_keys.cpp).
    class BoxPresenter;
    class KeyTarget;
    void install_message_boxes();

    void init_late_prepare();
    void init_late();
    void init_late_when_painted();
    void option_shutdown();
    void on_request_close_late();
    void finish_close();
    // The close errors, one a line; on standard error when nobody waits for their box.
    std::string close_errors_text() const;
    void finish_close_unseen();
    void do_layout_database_logbook(int width);
    // Starts the check off the GUI thread; its answer comes to on_update_check_result.
    void on_update_check();
    void on_update_check_result(const UpdateCheckResult& result);
    void on_ask_update_check();
    void about_show_licenses();
    void open_brellix_homepage();
    // ===== The player link (main_window_player.cpp) =====
    class PlayerHostImpl;
    void install_player();
    void apply_balance();
    // The receiver's 50 ms poll: what it has to tell the user, then its info queue.
    void poll_radio_data();
    void poll_cat_serial_port();
    // ===== end of the player link =====

    // ===== Analysis view (main_window_view.cpp) =====
    class ViewHost;
    void install_analysis_view();
    // A job of the image build has ended: arrived levels go into the table, and
    // a waiting poll step runs now.
    void on_overview_job_ended();
    void take_arrived_overview_levels();
    // The tiles and strip pieces the view now wants are asked for, and the view
    // painted anew from what is ready.
    void refresh_pieces();
    void on_pieces_arrived();
    void stop_analysis_view();
    OverviewJobPool& overview_pool();
    std::shared_ptr<const TextRenderer> scale_font();
    // Pointer seam: press, move, release and wheel over the image view and the
    // strips arrive here (main_window_pointer.cpp), positions in window pixels.
    void install_pointer_seam();
    bool pointer_event(QObject* watched, QEvent* event);
    void on_touch_down(const TouchEvent& touch);
    void on_touch_move(const TouchEvent& touch);
    void on_touch_up(const TouchEvent& touch);
    void on_mouse_pos(ViewPoint window_pos);
    // Wheel movement added up to whole notches, down and across.
    WheelNotches wheel_notches_y_;
    WheelNotches wheel_notches_x_;
    // ===== end of analysis view =====

    // ===== Pointer, hover read-out and context menu (main_window_pointer.cpp) =====
    class HoverWatch;
    class MenuTarget;
    void install_pointer_handlers();
    void play_at(ViewPoint local);
    void context_menu_dismiss();
    // A window position (y upward) in Qt's window pixels and back from a global
    // pointer position, and the hit test of a widget there.
    QPoint qt_window_point(ViewPoint window_pos) const;
    ViewPoint window_point(QPointF global_pos) const;
    bool widget_contains(const QWidget* widget, ViewPoint window_pos) const;
    // ===== end of pointer, hover read-out and context menu =====

    // ===== Carrier views (main_window_carrier_views.cpp) =====
    class CarrierViewHost;
    void install_carrier_views();

    // ===== Loading, import and menus (main_window_load.cpp, main_window_menus.cpp) =====
    class ImportHost;
    class OptionsTarget;
    void install_load_and_menus();
    void install_menus();
    void set_data_buttons_enabled(bool enabled);
    AnalysisDialogs::Callback options_callback();
    DialogErrorCallback error_callback();
    void feature_not_implemented();
    // The digit keys' manual tuning.
    void open_manual_tuning_for_digit(const std::string& digit);
    // ===== end of loading, import and menus =====
    void install_logbook();
    void open_logbook_at_start();
    bool logbook_panel_is_open() const;
    // The "+" key: the frequency question of a new log.
    void ask_log_frequency(const std::string& proposal);
    void install_database();
    void open_database_at_start();
    bool database_panel_is_open() const;

    // ===== Setup (main_window_setup.cpp) =====
    class SetupTarget;
    // What a change made in the Setup dialog sets going; made at the first opening.
    std::unique_ptr<SetupEffects> setup_target_;
    // ===== end of Setup =====

    MainWindowServices services_;
    WindowSeams seams_;
    MainLayout layout_;
    PopupStack* popups_ = nullptr;
    WindowSettings settings_;
    std::unique_ptr<MessageBoxPresenter> box_presenter_;
    std::unique_ptr<MessageBoxQueue> message_boxes_;
    std::unique_ptr<StatusBar> status_bar_;
    std::unique_ptr<KeyboardTarget> key_target_;
    KeyRepeatThrottle key_throttle_;
    Coordinates coordinates_mouse_;
    Coordinates coordinates_player_;

    // ===== Analysis view: the logic, and the widgets that show it =====
    AnalysisView view_;
    std::unique_ptr<OverviewBuildFeed> build_feed_;
    std::unique_ptr<LoadFlowHost> view_host_;
    std::unique_ptr<LoadFlow> load_flow_;
    // The image position at the last left press, to carry the play marker along a drag.
    std::optional<ImagePosition> img_spec_pos_pre_;
    std::unique_ptr<OverviewJobPool> own_overview_pool_;
    std::shared_ptr<const TextRenderer> scale_font_;
    // Tiles and strip pieces, made by the view's own workers unless a test gives others.
    std::unique_ptr<RenderPool> own_piece_pool_;
    std::unique_ptr<PieceJobs> own_piece_jobs_;
    std::unique_ptr<QueuedWakeUp> pieces_wake_up_;
    std::unique_ptr<OverviewTiles> tiles_;
    std::unique_ptr<StripPieces> strips_;
    OverviewImageView* image_view_ = nullptr;
    std::array<StripView*, 4> strip_views_{};
    bool strips_on_ = false;
    // ===== end of analysis view =====

    // ===== Pointer, hover read-out and context menu =====
    PointerPress pointer_press_;
    CursorBookkeeping cursor_location_;
    FrequencyHistory frequency_hist_;
    Popup* overview_owner_ = nullptr;
    // The captions of the menu built last: what its presses are compared with.
    ContextMenuEvent context_menu_events_;
    // ===== end of pointer, hover read-out and context menu =====

    // ===== Loading, import and menus =====
    std::unique_ptr<ImportFlowHost> import_host_;
    std::unique_ptr<ImportFlow> import_flow_;
    std::unique_ptr<AnalysisOptionsWindow> options_target_;
    ScheduledTimer carrier_views_timer_;
    std::unique_ptr<CarrierViewWindow> carrier_view_host_;
    CarrierViewDisplay carrier_view_display_;
    std::function<void()> on_loaded_;
    // ===== end of loading, import and menus =====
    std::unique_ptr<PlayerHost> player_host_;
    std::unique_ptr<WindowPlayerLink> player_;
    std::unique_ptr<LogbookWindowPart> logbook_;
    std::unique_ptr<DatabasePanelHost> database_;
    PanelArrangement panel_arrangement_;

    ScheduledTimer clock_radio_;
    ScheduledTimer clock_cat_serial_port_;
    ScheduledTimer clock_status_bar_;
    ScheduledTimer start_timer_;
    ScheduledTimer update_check_timer_;
    // The update check's request runs on a worker.
    std::unique_ptr<BackgroundUpdateCheck> update_check_;
    ScheduledTimer close_timer_;
    Popup* startup_popup_ = nullptr;
    bool first_layout_ = true;
    bool painted_ = false;
    bool started_ = false;
    bool close_request_bound_ = true;
    bool window_may_close_ = false;
    std::vector<std::string> close_errors_;
    bool close_error_box_shown_ = false;
    bool termination_requested_ = false;
    std::function<void()> on_first_paint_;
    std::function<void()> on_started_;
};

}  // namespace brellix::app
