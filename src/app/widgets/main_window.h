#pragma once
// The main window: builds its widget tree, reads the preferences into its
// fields, brings the program up behind a splash, answers keys, shows message
// boxes and the status text, checks for updates, and on close writes the
// preferences back once.

#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/coordinates.h"
#include "app/keyboard_commands.h"
#include "app/main_window_preferences.h"
#include "app/message_box_queue.h"
#include "app/status_bar.h"
#include "app/window_constants.h"
#include "app/window_geometry.h"
#include "app/window_seams.h"
#include "app/widgets/main_layout.h"
#include "platform/scheduler.h"
#include "platform/version_check.h"

namespace brellix::app {

class Popup;
class PopupStack;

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
    // Runs when a start file is to be loaded (the loading flow of the analysis view).
    std::function<void(const std::string&)> load_file;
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

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
