/*
 * Runs the main window from construction to its last close event. The constructor builds the
 * layout, timers and panels; the first show opens a splash, and once the window has been painted
 * init_late() does the slow start, beginning with the radio. A close request is first refused
 * while state is saved and the radio shut down, and finish_close() then closes the window a second
 * time for good. settings_ carries the user's values from the preference store through the run and
 * back at the close. The flags painted_, close_request_bound_ and window_may_close_ keep these
 * phases in order.
 */
#include "app/widgets/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "view/display_density.h"
#include "app/help_page.h"
#include "app/inline_markup.h"
#include "app/update_check_flow.h"
#include "app/user_stores_at_start.h"
#include "app/widgets/background_update_check.h"
#include "app/widgets/database_panel_host.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/image_overlay.h"
#include "view/widgets/popup_stack.h"
#include "platform/debug.h"
#include "player/carrier_waterfall.h"

namespace brellix::app {

namespace {

using namespace std::chrono_literals;


// The cast drops what is finer than a microsecond.
UtcTime utc_now() { return std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now()); }

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The scheduler, dialog host and preferences in `services` must be set, as they are dereferenced
// here without a check.
MainWindow::MainWindow(MainWindowServices services, WindowSeams seams, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      seams_(seams),
      key_throttle_([this] { return services_.scheduler->now(); }) {
    setObjectName("quarvel");
    setWindowTitle("Brellix");
    setFocusPolicy(Qt::StrongFocus);
    layout_ = build_main_layout(this);
    popups_ = new PopupStack(this);
    install_message_boxes();
    // The host now refers to this window's popups and message box, so the destructor has to unbind
    // it.
    services_.dialog_host->bind(*popups_, *services_.scheduler,
                                [this](const std::string& title, const std::string& text) { message_box(title, text); });
    // The status bar counts in seconds of the scheduler's clock, so 1500 ms become 1.5, and it
    // follows the same time as the timers below.
    const auto seconds_now = [this] {
        return std::chrono::duration<double>(services_.scheduler->now().time_since_epoch()).count();
    };
    status_bar_ = std::make_unique<StatusBar>(seconds_now, [this](const std::string& text) {
        layout_.label_status_info->setText(qt_text(text));
    });

    // Has to come before the buttons are connected: in a release build button_sdr is null from
    // here on, which the check below relies on.
    if (services_.release_build) remove_development_buttons(layout_);
    QObject::connect(layout_.button_about, &QPushButton::pressed, this, [this] { on_button_about(); });
    QObject::connect(layout_.button_setup, &QPushButton::pressed, this, [this] { on_button_setup(); });
    if (layout_.button_sdr != nullptr)
        QObject::connect(layout_.button_sdr, &QPushButton::pressed, this, [this] { set_status_bar_task_text(""); });

    Scheduler& scheduler = *services_.scheduler;
    // The polls run 20 times, twice and four times a second. on_request_close() cancels the first
    // two, while the status bar goes on updating during the close.
    clock_radio_ = scheduler.repeating(50ms, [this] { poll_radio_data(); });
    clock_cat_serial_port_ = scheduler.repeating(500ms, [this] { poll_cat_serial_port(); });
    clock_status_bar_ = scheduler.repeating(250ms, [this] { status_bar_->update(); });
    update_check_ = std::make_unique<BackgroundUpdateCheck>(this, services_.get_version,
                                                            [this](const UpdateCheckResult& result) {
                                                                on_update_check_result(result);
                                                            });

    // The minimum size depends on the presentation mode, so the settings are read first. The saved
    // size follows the minimum, and Qt raises it where it is too small: with a minimum width of
    // 800, a saved 700 becomes 800.
    settings_ = read_window_settings(*services_.preferences);
    set_window_minimum_size();
    if (settings_.win_size) resize(settings_.win_size->first, settings_.win_size->second);
    if (settings_.win_pos) move(settings_.win_pos->first, settings_.win_pos->second);
    install_player();
    install_analysis_view();
    install_pointer_seam();
    install_pointer_handlers();
    install_load_and_menus();
    install_logbook();
    install_carrier_views();
    install_database();
}

// The logbook's facts hold plain pointers to layout widgets and to the dialog host, so it is
// dropped while both still stand: the host is unbound last, and the child widgets are deleted only
// after this body.
MainWindow::~MainWindow() {
    stop_analysis_view();
    database_.reset();
    logbook_.reset();
    services_.dialog_host->unbind();
}

void MainWindow::set_status_bar_info_text(const std::string& text, bool show_long) {
    status_bar_->set_info_text(text, show_long);
}

void MainWindow::clear_status_bar_info_text() { status_bar_->clear_info_text(); }

void MainWindow::set_status_bar_task_text(const std::string& text) { status_bar_->set_task_text(text); }

void MainWindow::set_window_minimum_size() {
    // Noted first because setMinimumSize() may itself enlarge the window. With 600 by 500 noted
    // and a minimum of 800 by 400, the window becomes 800 by 500.
    const QSize noted = size();
    const MinimumSize minimum = window_minimum_size(settings_.presentation_mode);
    // macOS takes the values as they are; elsewhere they are dp.
#ifdef __APPLE__
    const int width = static_cast<int>(minimum.width);
    const int height = static_cast<int>(minimum.height);
#else
    const int width = dp_int(minimum.width);
    const int height = dp_int(minimum.height);
#endif
    setMinimumSize(width, height);
    if (noted.width() < width) resize(width, noted.height());
}

// Only the first show starts the program; a later one, such as after the window was hidden, must
// not run the start-up again.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (first_layout_) {
        first_layout_ = false;
        init_late_prepare();
    }
}

// Qt holds back the resize event of a hidden widget until it is shown, so the resize in the
// constructor does not get here before the panels are installed.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    do_layout_database_logbook(width());
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (painted_) return;
    // Set before the callback, so that a repaint caused by it cannot call it twice.
    painted_ = true;
    debug_print("Main window shown");
    if (on_first_paint_) on_first_paint_();
}

void MainWindow::init_late_prepare() {
    // With this option neither the splash nor init_late() runs, so the radio is not started here.
    // Waiting for the next frame lets the show event finish before the window closes.
    if (services_.option_nostart) {
        start_timer_ = services_.scheduler->next_frame([this] { option_shutdown(); });
        return;
    }
    auto* splash = new QLabel;
    splash->setObjectName("startup_splash");
    splash->setTextFormat(Qt::RichText);
    splash->setAlignment(Qt::AlignCenter);
    splash->setText(qt_text(markup_to_rich_text("[size=24dp]Brellix " + services_.program_version +
                                                "[/size]\n\nStarting...")));
    PopupOptions options;
    // A window of 1000 by 700 gives a splash of 600 by 210; fractions are cut off.
    options.size = QSize(static_cast<int>(width() * 0.6), static_cast<int>(height() * 0.3));
    // The splash is not for the user to dismiss; init_late() takes it down through startup_popup_.
    options.auto_dismiss = false;
    startup_popup_ = popups_->open(splash, options);
    start_timer_ = services_.scheduler->next_frame([this] { init_late_when_painted(); });
}

void MainWindow::init_late_when_painted() {
    // The late start-up blocks the window; it begins once the splash is on screen.
    if (!painted_) {
        // Asks again every 10 ms and returns to the event loop in between, without which the paint
        // could not happen.
        start_timer_ = services_.scheduler->one_shot(10ms, [this] { init_late_when_painted(); });
        return;
    }
    init_late();
}

void MainWindow::option_shutdown() {
    // Closes the window directly: no close path, so nothing is written.
    window_may_close_ = true;
    close();
}

// Runs in one go on the window's thread. The radio is started before it is given its settings and
// asked for its demodulators.
void MainWindow::init_late() {
    const auto started_at = std::chrono::steady_clock::now();
    RadioControl& radio = seams_.radio;
    radio.radio_startup();
    // One analysis value per point of the carrier waterfall, which scales its
    // points to the display itself.
    radio.set_carrier_view_resolution_hz(player::CarrierWaterfall::kPointsPerHz);
    radio.set_sound_device(settings_.sound_device, settings_.sound_device_api);
    apply_balance();
    // A saved demodulator is kept only if the radio offers it; otherwise the first in the list is
    // taken, or none if the list is empty. With A and B on offer, a saved C becomes A. This is
    // settled before the player widget is initialised.
    const auto demodulators = radio.get_demodulator_list();
    if (!settings_.demodulator ||
        std::find(demodulators.begin(), demodulators.end(), *settings_.demodulator) == demodulators.end())
        settings_.demodulator = demodulators.empty() ? std::optional<std::string>() : demodulators.front();
    read_cat_settings(*services_.preferences, settings_);
    player_->open_cat_serial_port();
    player_->init_player_widget();
    if (services_.load_file_path) load_callback(*services_.load_file_path, "");

    // Both the check and the question wait a second on a timer, so they come up after the start-up
    // instead of in the middle of it.
    const std::string update_check = read_pref(*services_.preferences, "update_check").get<std::string>();
    switch (update_action_at_start(update_check, settings_.update_check_next, utc_now())) {
        case UpdateStartAction::Check:
            update_check_timer_ = services_.scheduler->one_shot(1000ms, [this] { on_update_check(); });
            break;
        case UpdateStartAction::Ask:
            update_check_timer_ = services_.scheduler->one_shot(1000ms, [this] { on_ask_update_check(); });
            break;
        case UpdateStartAction::Nothing: break;
    }
    clear_labels();
    set_status_bar_task_text();
    setFocus(Qt::OtherFocusReason);

    if (read_pref(*services_.preferences, "show_database").get<bool>()) open_database_at_start();
    if (read_pref(*services_.preferences, "show_logbook").get<bool>()) open_logbook_at_start();

    for (const StartNotice& notice : prepare_user_stores(*services_.preferences, &seams_.locations, settings_))
        message_box(notice.title, notice.text);
    player_->clips().tidy_clip_folder();
    set_status_bar_task_text("Press F1 for help.");

    // Keeps the splash up for a minimum time: if 2 s are asked for and the start took 1.3 s, the
    // thread sleeps 0.7 s. The window does not react meanwhile.
    const auto elapsed = std::chrono::steady_clock::now() - started_at;
    if (elapsed < services_.minimum_late_startup) std::this_thread::sleep_for(services_.minimum_late_startup - elapsed);
    // Dismisses the splash by its own pointer, so that message boxes opened by the notices above
    // stay.
    popups_->dismiss(startup_popup_);
    startup_popup_ = nullptr;
    started_ = true;
    if (on_started_) on_started_();
}

// Returns at once; the result arrives in on_update_check_result() through the callback given in
// the constructor.
void MainWindow::on_update_check() { update_check_->start(); }

void MainWindow::on_update_check_result(const UpdateCheckResult& result) {
    const UpdateCheckOutcome outcome = update_check_outcome(result, services_.program_build, utc_now());
    if (outcome.announcement) message_box(std::string(kUpdateAvailableTitle), *outcome.announcement);
    // Without a new date the old one stays. It goes to the preference store with the other
    // settings at the close.
    if (outcome.next_check) settings_.update_check_next = *outcome.next_check;
}

// The answer only changes the setting; saying yes does not start a check in this run.
void MainWindow::on_ask_update_check() {
    MessageBoxRequest request;
    request.title = kEnableVersionCheckTitle;
    request.text = kEnableVersionCheckText;
    request.button1_text = kNoThankYou;
    request.callback1 = [this] { settings_.update_check_state = update_check_state::NO; };
    request.button2_text = std::string(kYesPleaseNotify);
    request.callback2 = [this] { settings_.update_check_state = update_check_state::YES; };
    message_box(std::move(request));
}

// The first close is refused so that the saving can run while the window still exists. Further
// attempts in that time are ignored, until finish_close() sets window_may_close_.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (window_may_close_) {
        event->accept();
        return;
    }
    event->ignore();
    if (close_request_bound_) on_request_close();
}

void MainWindow::on_request_close() {
    // A carrier-view generation ends first; its cancel asks for the close again.
    if (seams_.carrier_views.is_busy()) {
        // close_request_bound_ is still true here, so the repeated request passes closeEvent() and
        // gets past this point once the generation has ended.
        seams_.carrier_views.cancel_for_close();
        return;
    }
    close_request_bound_ = false;
    // A sidecar that cannot be written is reported; the preferences are still written.
    if (const auto failure = load_flow_->info_data_save()) close_errors_.push_back(*failure);
    // The polls stop before the radio is shut down in the later step.
    clock_radio_.cancel();
    clock_cat_serial_port_.cancel();
    player_->retire();
    // The size and position saved later should be those of the normal window, not of a maximised
    // one; the 200 ms give the window system time to restore it.
    showNormal();
    close_timer_ = services_.scheduler->one_shot(200ms, [this] { on_request_close_late(); });
}

void MainWindow::on_request_close_late() {
    CloseFacts facts;
    facts.window_size = {width(), height()};
    facts.window_position = {x(), y()};
    facts.database_panel_open = database_panel_is_open();
    facts.logbook_panel_open = logbook_panel_is_open();
    facts.flist_active_locations = read_pref(*services_.preferences, "flist_active_locations");
    if (auto parameters = seams_.carrier_views.parameters_preference())
        settings_.carrier_view_last_parameters = std::move(*parameters);
    // Must come before close_entries(), which reads settings_.
    player_->store_into_settings();
    const Status written = services_.preferences->replace(close_entries(settings_, facts, services_.program_build));
    if (!written) close_errors_.push_back("The settings could not be saved: " + written.message());
    debug_print(written ? "Preferences written" : "Preferences not written:", written ? "" : written.message());
    // Comes after the preferences are written, so a failure here cannot cost the user the
    // settings.
    const auto [stopped, text] = seams_.radio.radio_shutdown();
    if (!stopped && services_.show_crash_report) services_.show_crash_report(text);
    if (close_errors_.empty()) {
        finish_close();
        return;
    }
    // After a termination request nobody may be there to answer a box, so the errors go to
    // standard error instead.
    if (termination_requested_) {
        finish_close_unseen();
        return;
    }
    // Tells on_termination_request() that only the box is still holding up the close.
    close_error_box_shown_ = true;
    MessageBoxRequest request;
    request.title = "Error";
    request.text = close_errors_text();
    request.callback1 = [this] { finish_close(); };
    message_box(std::move(request));
}

// A request between the start of the close and the error box only sets the flag;
// on_request_close_late() reads it and skips the box.
void MainWindow::on_termination_request() {
    termination_requested_ = true;
    // Before the close, or once it may end, the window's own close does it; while
    // the close runs, only its error box would still wait.
    if (close_request_bound_ || window_may_close_) {
        close();
    } else if (close_error_box_shown_) {
        finish_close_unseen();
    }
}

std::string MainWindow::close_errors_text() const {
    std::string text;
    // The line break goes before each error but the first, so two errors give two lines with no
    // empty line at the end.
    for (const auto& error : close_errors_) text += (text.empty() ? "" : "\n") + error;
    return text;
}

void MainWindow::finish_close_unseen() {
    std::cerr << close_errors_text() << std::endl;
    finish_close();
}

void MainWindow::finish_close() {
    // Set first because close() calls closeEvent() at once, and that accepts only when this flag
    // is true.
    window_may_close_ = true;
    close();
}

}  // namespace brellix::app
