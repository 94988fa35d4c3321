#pragma once
// The main window: builds its widget tree, reads the preferences into its
// fields, brings the program up behind a splash, answers keys, shows message
// boxes and the status text, checks for updates, and on close writes the
// preferences back once.

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/coordinates.h"
#include "app/import_flow.h"
#include "app/load_choices.h"
#include "app/overview_table.h"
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
#include "app/message_box_queue.h"
#include "app/status_bar.h"
#include "app/window_constants.h"
#include "app/window_geometry.h"
#include "app/window_seams.h"
#include "app/widgets/main_layout.h"
#include "app/widgets/window_dialog_host.h"
#include "platform/scheduler.h"
#include "platform/version_check.h"
#include "platform/widgets/qt_wake_up.h"
#include "model/data_container.h"
#include "model/info_data.h"
#include "view/analysis_interface.h"
#include "view/carrier_view_interface.h"
#include "view/image_maker.h"

class QLabel;

namespace brellix {
class Popup;
class PopupStack;
}  // namespace brellix

namespace brellix::app {

class OverviewImageWidget;
class OverviewTileCache;

// What the window borrows from the start-up code, and the doors to the system
// that tests replace.
struct MainWindowServices {
    PreferenceStore* preferences = nullptr;
    RadioControl* radio = nullptr;
    LocationStore* locations = nullptr;
    // The GUI thread's timers.
    Scheduler* scheduler = nullptr;
    bool option_nostart = false;
    std::optional<std::string> load_file_path;
    std::function<UpdateCheckResult()> get_version = [] { return brellix::get_version(); };
    // Opens a file or address with the system's default application.
    std::function<bool(const std::string&)> open_generic;
    // Shows the crash report and returns when it is closed.
    std::function<void(const std::string&)> show_crash_report;
    // The folder holding the help pages and the licence text.
    std::string resources_folder;
    // The late start-up lasts at least this long, so the splash can be read.
    std::chrono::milliseconds minimum_late_startup{1500};
    bool release_build = true;
    std::string program_version;
    std::int64_t program_build = 0;
    std::string homepage_address;
    // Where overview images are drawn; the program's rendering pool when none.
    OverviewJobPool* overview_pool = nullptr;
    // The font of the scale strips; the program font when none.
    std::shared_ptr<const TextRenderer> scale_font;
    // ----- pointer and hover over the analysis view -----
    // Playback at a clicked point and the panels that follow it; do-nothing ones
    // when none is given.
    PlayerLink* player_link = nullptr;
    PlayerPanel* player_panel = nullptr;
    LogEditorLink* log_editor = nullptr;

    // ---- loading, import, menus ----
    // What the dialogs open themselves through; the window binds it to its popups.
    std::shared_ptr<WindowDialogHost> dialog_host = std::make_shared<WindowDialogHost>();
    std::shared_ptr<FileAccess> file_access = std::make_shared<FileAccess>();
    std::shared_ptr<FileBrowser> file_browser = std::make_shared<FileBrowser>();
    std::shared_ptr<ImportDialog> import_dialog = std::make_shared<ImportDialog>();
    std::shared_ptr<AnalysisDialogs> analysis_dialogs = std::make_shared<AnalysisDialogs>();
    std::shared_ptr<CarrierViews> carrier_views = std::make_shared<CarrierViews>();
    // Imports started from the window; the engine without report images when none.
    ImportRunFactory make_import;
    // The two reports of the "Analysis Options" menu: (true, image path) or (false, message).
    std::function<Outcome<std::string>(const std::string& data_file_path)> export_clock_compensation;
    std::function<Outcome<std::string>(const std::string& data_file_path, const std::string& analysis_name)>
        export_noise_map;
    // Shows where a file lies in the file manager.
    std::function<bool(const std::string&)> open_file_browser;
    // Runs on the emergency path after the window has stopped and before the crash
    // report shows (the program ends when the crash report is closed).
    std::function<void()> stop_application;
};

class MainWindow : public QWidget {
public:
    MainWindow(MainWindowServices services, QWidget* parent = nullptr);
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
    // The window's close, in two halves 0.2 s apart.
    void on_request_close();
    void set_window_minimum_size();

    // ===== Analysis view: loaded file, image, strips, overlay (main_window_view.cpp) =====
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
    void on_reload_overview_image(bool change_analysis = false);

    // What the read step of a load ends with: the data set, its sidecar state and
    // the analysis to show; makes the view geometry of the overview. No image yet.
    void set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                         std::string analysis_name);
    // Makes the view geometry for the current mode (overview or carrier view).
    void set_analysis_interface();
    // The image build of the active analysis. start: false for an analysis the
    // builder does not know (nothing starts). poll: WAIT until the images the
    // view shows first (the zoom pair `first`) are ready, then DONE with the
    // images ready so far; the other levels keep arriving into the table by
    // themselves, as the pool finishes them. ERROR when the build failed.
    bool start_overview_build();
    OverviewPollResult poll_overview_build(std::pair<int, int> first);
    // The zoom pair a load shows first, for the levels of the build under way.
    std::pair<int, int> zoom_after_load() const;
    // Takes a build's result as the overview table with its zoom lists.
    void take_overview_done(OverviewDone done);

    // The wheel step: zoom by the target and turn, keeping the point under the
    // pointer (window position, y upward) in place.
    void wheel_step(WheelTarget target, WheelTurn turn, ViewPoint window_pos);

    // Conversions between image-view positions (origin lower-left, y upward)
    // and what the image shows; only while an image is shown.
    std::optional<double> conv_x_to_frequency(double x) const;
    std::optional<double> conv_frequency_to_x(double frequency_khz) const;
    std::optional<UtcTime> conv_y_to_date(double y) const;
    std::optional<double> conv_date_to_y(UtcTime date) const;
    double conv_frequency_offset_to_x(double offset_hz) const;
    double conv_x_to_frequency_offset(double x) const;
    // A window position (origin lower-left, y upward) in image-view coordinates.
    ViewPoint to_image_container(ViewPoint window_pos) const;
    // Lower-left corner of the image on show in the image view, y upward.
    ImagePosition image_position() const;
    void set_image_position(ImagePosition position);
    PixelSize image_view_size() const;

    const std::optional<OverviewTable>& data_image_table() const { return data_image_table_; }
    const ZoomLevels& zoom_levels() const { return zoom_; }
    ZoomLevels& zoom_levels() { return zoom_; }
    OverviewImageWidget* active_overview_image() const { return active_overview_image_; }
    const std::string& active_analysis_name() const { return active_analysis_name_; }
    const Coordinates& coordinates_player() const { return coordinates_player_; }
    Coordinates& coordinates_player() { return coordinates_player_; }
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
    // Plays the channel at the date: the play position and its marker, then the
    // player link.
    void restart_player(double frequency_khz, UtcTime date);
    const Coordinates& coordinates_mouse() const { return coordinates_mouse_; }
    const PointerPress& pointer_press() const { return pointer_press_; }
    const TimeMarkCycle& time_marks() const { return time_marks_; }
    const FrequencyHistory& frequency_history() const { return frequency_hist_; }
    double coordinates_player_frequency_offset_hz() const { return coordinates_player_frequency_offset_hz_; }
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
    void info_data_update();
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

    // Runs each time a file has been loaded and shown (benchmarks, tests).
    void set_on_loaded(std::function<void()> on_loaded) { on_loaded_ = std::move(on_loaded); }
    const DataContainer* loaded_data() const { return dc_.get(); }
    const std::optional<std::string>& csv_path() const { return csv_path_; }
    const InfoData* info_data() const { return info_data_.get(); }
    const std::string& sdr_sampling_rate_offset_compensation() const { return sdr_sampling_rate_offset_compensation_; }
    const ImportFlow& import_flow() const { return *import_flow_; }
    const CarrierViewGenerator* carrier_view_generator() const { return carrier_view_generator_.get(); }
    // ===== end of loading, import and menus =====

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The analysis view's pointer seam (main_window_view.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BoxPresenter;
    class KeyTarget;

    void init_late_prepare();
    void init_late();
    void init_late_when_painted();
    void option_shutdown();
    void on_request_close_late();
    void finish_close();
    void do_layout_database_logbook(int width);
    void on_update_check();
    void on_ask_update_check();
    void about_show_licenses();
    void open_brellix_homepage();
    void apply_balance();
    void poll_radio_data() {}
    void poll_cat_serial_port() {}

    // ===== Analysis view (main_window_view.cpp) =====
    void on_reload_overview_image2(const std::shared_ptr<ProgressPopup>& popup, bool change_analysis);
    // Runs `step` on `timer` after the build's poll interval, or sooner when a job
    // of the build ends while the popup is open; either way once.
    void poll_build_later(ScheduledTimer& timer, const std::shared_ptr<ProgressPopup>& popup,
                          std::function<void()> step);
    // A job of the build has ended: arrived levels go into the table, and a
    // waiting poll step runs now.
    void on_overview_job_ended();
    // Adds the levels the pool has finished to the table; shows the pair on
    // show once its level is there.
    void take_arrived_overview_levels();
    // The strip of a side at a zoom factor for the bookmarks and time marks in force.
    const QPixmap& strip_texture_for(StripSide side, int zoom_factor, const std::vector<double>& bookmarks);
    std::vector<double> bookmarks() const;
    void plan_prefetch();
    void prefetch_step();
    OverviewJobPool& overview_pool();
    std::shared_ptr<const TextRenderer> scale_font();
    // The converter for the image on show; none while no image is shown.
    std::optional<ViewCoordinates> view_coordinates() const;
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
    PlayerLink& player_link() const;
    PlayerPanel& player_panel() const;
    LogEditorLink& log_editor() const;
    // A window position (y upward) in Qt's window pixels and back from a global
    // pointer position, and the hit test of a widget there.
    QPoint qt_window_point(ViewPoint window_pos) const;
    ViewPoint window_point(QPointF global_pos) const;
    bool widget_contains(const QWidget* widget, ViewPoint window_pos) const;
    // ===== end of pointer, hover read-out and context menu =====

    // ===== Loading, import and menus (main_window_load.cpp, main_window_menus.cpp) =====
    class ImportHost;
    class OptionsTarget;
    void install_load_and_menus();
    void install_menus();
    void set_data_buttons_enabled(bool enabled);
    void load_csv1(const std::string& path, const std::shared_ptr<ProgressPopup>& popup);
    void load_csv2(const std::shared_ptr<ProgressPopup>& popup, std::pair<int, int> first);
    void restore_player_position();
    // The carrier-view generator of the active analysis, with its stored views.
    void make_carrier_view_generator();
    void tell_player_panel_analysis();
    // Writes the viewing state; the failure's text, or nothing.
    std::optional<std::string> save_sidecar();
    std::optional<std::string> info_data_save();
    AnalysisDialogs::Callback options_callback();
    DialogErrorCallback error_callback();
    void feature_not_implemented();
    // The digit keys' manual tuning.
    void open_manual_tuning_for_digit(const std::string& digit);
    // ===== end of loading, import and menus =====

    MainWindowServices services_;
    MainLayout layout_;
    PopupStack* popups_ = nullptr;
    WindowSettings settings_;
    std::unique_ptr<BoxPresenter> box_presenter_;
    std::unique_ptr<MessageBoxQueue> message_boxes_;
    std::unique_ptr<StatusBar> status_bar_;
    std::unique_ptr<KeyTarget> key_target_;
    KeyRepeatThrottle key_throttle_;
    Coordinates coordinates_mouse_;
    Coordinates coordinates_player_;
    OverviewMode overview_mode_ = OverviewMode::CHANNELS_ALL;

    // ===== Analysis view: the loaded file and what the view shows =====
    std::shared_ptr<DataContainer> dc_;
    std::optional<std::string> csv_path_;
    std::unique_ptr<InfoData> info_data_;
    std::string active_analysis_name_;
    // The geometry in use (the carrier view's while one is open) and the overview's.
    std::shared_ptr<ViewGeometry> analysis_interface_;
    std::shared_ptr<AnalysisInterface10kLowRes> analysis_interface_regular_;
    std::optional<OverviewTable> data_image_table_;
    std::optional<OverviewTable> channel_image_table_;
    std::optional<CarrierViewEntry> channel_image_parameters_;
    ZoomLevels zoom_;
    TimeMarkCycle time_marks_;
    // The image position at the last left press, to carry the play marker along a drag.
    std::optional<ImagePosition> img_spec_pos_pre_;
    OverviewImageWidget* active_overview_image_ = nullptr;
    std::shared_ptr<OverviewTileCache> tile_cache_;
    QWidget* img_scale_top_ = nullptr;
    QWidget* img_scale_bottom_ = nullptr;
    QWidget* img_scale_left_ = nullptr;
    QWidget* img_scale_right_ = nullptr;
    OverviewImageMaker image_maker_;
    std::unique_ptr<OverviewJobPool> own_overview_pool_;
    std::unique_ptr<QueuedWakeUp> overview_wake_up_;
    // The build feeds the table until every level has arrived.
    bool overview_feeding_ = false;
    // Where a zoom step put an image whose level had not arrived yet.
    std::optional<ImagePosition> pending_image_position_;
    ScheduledTimer overview_rebuild_timer_;
    // The next poll step of a load or rebuild, for the wake-up to run early.
    std::function<void()> overview_poll_early_;
    std::shared_ptr<const TextRenderer> scale_font_;
    // Strips already drawn for the geometry in use, by side, zoom and marks: a
    // zoom step back draws nothing.
    std::map<std::string, QPixmap> strip_cache_;
    // Idle work that readies the strips and tiles of the zoom pairs next to the
    // one on show, one piece per turn of the event loop, so a zoom step finds
    // them drawn.
    std::vector<std::function<void()>> prefetch_work_;
    ScheduledTimer prefetch_timer_;
    // ===== end of analysis view =====

    // ===== Pointer, hover read-out and context menu =====
    PointerPress pointer_press_;
    CursorBookkeeping cursor_location_;
    FrequencyHistory frequency_hist_;
    Popup* overview_owner_ = nullptr;
    // The captions of the menu built last: what its presses are compared with.
    ContextMenuEvent context_menu_events_;
    // The carrier offset of the last click in a carrier view, in Hz.
    double coordinates_player_frequency_offset_hz_ = 0.0;
    // ===== end of pointer, hover read-out and context menu =====

    // ===== Loading, import and menus =====
    ScheduledTimer load_timer_;
    std::unique_ptr<ImportFlowHost> import_host_;
    std::unique_ptr<ImportFlow> import_flow_;
    std::unique_ptr<AnalysisOptionsWindow> options_target_;
    std::unique_ptr<CarrierViewGenerator> carrier_view_generator_;
    ScheduledTimer carrier_views_timer_;
    // SdrSamplingRateOffsetCompensationMode text, and the passive method's offsets.
    std::string sdr_sampling_rate_offset_compensation_ = "OFF";
    std::optional<double> sdr_sampling_rate_offset_builtin_absolute_;
    std::optional<double> sdr_sampling_rate_offset_builtin_linear_;
    std::function<void()> on_loaded_;
    // ===== end of loading, import and menus =====
    bool volume_mute_ = false;
    // Until the panels are wired in, the window keeps what the last close stored.
    bool database_panel_open_ = false;
    bool logbook_panel_open_ = false;
    PanelAlignment database_logbook_alignment_ = PanelAlignment::Vertical;

    ScheduledTimer clock_radio_;
    ScheduledTimer clock_cat_serial_port_;
    ScheduledTimer clock_status_bar_;
    ScheduledTimer start_timer_;
    ScheduledTimer update_check_timer_;
    ScheduledTimer close_timer_;
    Popup* startup_popup_ = nullptr;
    bool first_layout_ = true;
    bool painted_ = false;
    bool started_ = false;
    bool close_request_bound_ = true;
    bool window_may_close_ = false;
    std::vector<std::string> close_errors_;
    std::function<void()> on_first_paint_;
    std::function<void()> on_started_;
};

}  // namespace brellix::app
