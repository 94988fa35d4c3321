#pragma once
// The main window as the program itself makes it: run_main_window, the function
// main_func calls, with the player panel, side panels, choosers, dialogs and
// carrier views that it wires itself, and its own application and event loop.
// Fakes stand only at the outer edge: the sound device (a device-less output
// that plays at real-time pace), the update check's reply (the network) and the
// home folder (a fresh one, with the preferences file and the user's stores in
// it). A test's body runs inside the program's event loop once the late start-up
// is through; the window then closes through its own close path.
//
// This executable has no application of its own: each run makes the program's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/receiver_radio.h"
#include "app/start_mode.h"
#include "app/widgets/main_func.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "carrierview/carrier_view_storage.h"
#include "carrierview/master_image.h"
#include "logbook/logbook_container.h"
#include "model/info_data.h"
#include "platform/osapi_directories.h"
#include "platform/utc_time.h"
#include "player/panel_radio.h"
#include "player/widgets/player_widget.h"
#include "radio/audio_backend.h"
#include "signal/fft.h"
#include "stations/database_panel.h"
#include "stations/qth_container.h"
#include "support/bench_support.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"
#include "view/display_density.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

struct ProgramWindowTest : ::testing::Test {
    test::TempDir home;
    std::optional<std::string> old_home;
    std::unique_ptr<PreferenceStore> preferences;
    // The start mode of the run: a start file opens as `brellix FILE.brx` opens it.
    StartMode mode;
    std::vector<std::string> crash_reports;
    // Data files loaded in the run.
    int loads = 0;
    // The run's receiver.
    ReceiverRadio* receiver = nullptr;

    void SetUp() override {
        forget_stores_of_the_process();
        if (const char* value = std::getenv("HOME")) old_home = value;
        ::setenv("HOME", home.path().c_str(), 1);
        const auto [folder, file_name] = get_preferences_path();
        std::filesystem::create_directories(folder);
        preferences = open_preference_file(folder, file_name);
        // No question about update checks over the pictures.
        ASSERT_TRUE(preferences->update("update_check", "no"));
        ASSERT_TRUE(preferences->update("win_size", {1800, 1100}));
        set_fft_planning(FftPlanning::estimate);
    }

    void TearDown() override {
        forget_stores_of_the_process();
        set_display_density(1.0);
        if (old_home)
            ::setenv("HOME", old_home->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    // The logbook, the locations and the station list, which the program reads
    // once per process: each test reads them from its own folder.
    static void forget_stores_of_the_process() {
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        stations::forget_station_list_of_the_run_for_testing();
    }

    // The display scaling as main_func applies the preference `scaling`.
    void set_scaling(const std::string& scaling) {
        ASSERT_TRUE(preferences->update("scaling", scaling));
        const auto density = display_density_from_scaling(scaling);
        ASSERT_TRUE(density);
        set_display_density(*density);
    }

    // Runs the program's window until `body` has returned, then closes it.
    void run(const std::function<void(MainWindow&)>& body) {
        ReceiverRadio radio(make_null_backend(), make_null_backend());
        receiver = &radio;
        player::QuarvelPanelRadio panel_radio(radio.controller());
        MainWindowRun run;
        run.services = [] {
            MainWindowServices services = default_window_services();
            services.minimum_late_startup = std::chrono::milliseconds(0);
            services.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
            return services;
        };
        bool ran = false;
        run.on_window = [&](MainWindow& window) {
            window.set_on_loaded([this] { ++loads; });
            QTimer::singleShot(0, &window, [&] {
                if (QTest::qWaitFor([&] { return window.started(); }, 10000)) {
                    body(window);
                    ran = true;
                } else {
                    ADD_FAILURE() << "the window did not start";
                }
                window.close();
                // Should the close path not end the run, the test does.
                QTimer::singleShot(10000, qApp, [] {
                    ADD_FAILURE() << "the window did not close";
                    QApplication::exit(1);
                });
            });
        };
        run.show_crash_report = [this](const std::string& text) { crash_reports.push_back(text); };
        run_main_window((std::filesystem::path(test_program_folder()) / "brellix").string(), mode, *preferences, radio,
                        panel_radio, run);
        receiver = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_TRUE(crash_reports.empty()) << crash_reports.front();
    }

    static std::string test_program_folder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

    // ---- what a test reaches in the window ----
    static QWidget* image_area(const MainWindow& window) { return window.findChild<QWidget*>("image_container_abs"); }
    static player::PlayerWidget& player_widget(const MainWindow& window) {
        // Its place in the layout has its name too.
        player::PlayerWidget* found = nullptr;
        for (QWidget* widget : window.findChildren<QWidget*>("player_widget"))
            if (auto* panel = dynamic_cast<player::PlayerWidget*>(widget)) found = panel;
        EXPECT_NE(found, nullptr);
        return *found;
    }
    template <typename Content>
    static Content* topmost(const MainWindow& window) {
        Popup* top = window.popups().topmost();
        return top == nullptr ? nullptr : dynamic_cast<Content*>(top->content());
    }
    // The last button under `parent` whose caption is `text`, or none.
    static QPushButton* button_with_text(const QWidget* parent, const QString& text) {
        QPushButton* found = nullptr;
        for (QPushButton* button : parent->findChildren<QPushButton*>())
            if (button->text() == text) found = button;
        return found;
    }
    static std::string box_text(const MainWindow& window) {
        Popup* popup = window.message_box_popup();
        return popup == nullptr ? "" : popup->findChild<QLabel*>("message_box_text")->text().toStdString();
    }
    static bool wait_for_pieces(const MainWindow& window) {
        const bool done = QTest::qWaitFor([&] { return !window.view_pieces_pending(); }, 10000);
        QApplication::processEvents();
        return done;
    }
    // Opens the stored carrier view of `channel` from the list of stored views and
    // waits until it shows with every piece drawn.
    static void open_stored_carrier_view(MainWindow& window, const QString& channel) {
        QTest::mouseClick(window.widgets().button_carrier_views, Qt::LeftButton);
        Popup* list = window.popups().topmost();
        ASSERT_NE(list, nullptr);
        QPushButton* button = button_with_text(list, channel);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.analysis_view().carrier_view_open() && window.popups().empty(); }, 10000));
        ASSERT_TRUE(wait_for_pieces(window));
    }
    // A carrier view of `khz` kept in the sidecar of `data_file` as a generated one
    // is kept: `lines` lines 5 s apart from `first`, 100 bins wide, every pixel orange.
    static void store_carrier_view(const std::filesystem::path& data_file, double khz, UtcTime first, int lines) {
        using namespace std::chrono_literals;
        carrierview::CarrierViewRequest request;
        request.frequency_khz = khz;
        request.parameters = {1, 5, 100, 4};
        std::vector<UtcTime> dates;
        for (int line = 0; line < lines; ++line) dates.push_back(first + line * 5s);
        request.time_range = {dates.front(), dates.back() + 5s};
        const auto image_data =
            carrierview::save_master_image(Image(100, lines, carrierview::kSpectrumColor, PixelFormat::rgba));
        ASSERT_TRUE(image_data);
        std::string sidecar = data_file.string();
        sidecar = sidecar.substr(0, sidecar.rfind('.') + 1) + "bri";
        InfoData info;
        info.load(sidecar);
        info.get_carrierview_datastorage("analysis_10k")[carrierview::carrier_view_key(
            request.frequency_khz, request.parameters, request.time_range)] =
            carrierview::make_storage_entry(image_data.value(), dates, request);
        info.save();
    }
    // Until `count` data files have loaded and no popup is open.
    bool wait_loaded(const MainWindow& window, int count) {
        return QTest::qWaitFor([&] { return loads >= count && window.popups().empty(); }, 30000);
    }
    // A point of the image area (y upward, as the view counts) in its Qt pixels.
    static QPoint at_view(const MainWindow& window, double x, double y) {
        return {static_cast<int>(x), image_area(window)->height() - 1 - static_cast<int>(y)};
    }
    // A data file of three hours of thirty channels from 600 kHz, in three silent
    // recordings from 20:00 UTC on 1 March 2024, of `frames` frames each. The data
    // file says 1'000'000: a playback that goes on into a shorter one ends with a
    // box, so a test that plays needs that many; 800 do where only starts are read.
    std::filesystem::path three_hour_data_file(std::int64_t frames) {
        const std::filesystem::path path = home / "data" / "minutes.brx";
        test::SyntheticDataFile file = test::minute_rows_data_file(30, 600, 180, path.parent_path().string());
        std::filesystem::create_directories(path.parent_path());
        file.recording_starts.clear();
        for (int hour = 0; hour < 3; ++hour) {
            const UtcTime start = utc_time(2024, 3, 1, 20 + hour, 0);
            file.recording_starts.push_back(start);
            test::write_iq_recording(path.parent_path() / ("rec" + std::to_string(hour) + ".wav"), 8000, frames,
                                     1'000'000, start, [](double) { return std::complex<double>(0.0, 0.0); }, "PCM_16");
        }
        test::write_synthetic_data_file(path, file);
        return path;
    }
    // Saves a grabbed image among the test artefacts.
    static void save_artefact(const QImage& image, const std::string& name) {
        std::filesystem::create_directories(BRELLIX_TEST_OUTPUT_DIR);
        image.save(QString::fromStdString(std::string(BRELLIX_TEST_OUTPUT_DIR) + "/" + name));
    }
};

}  // namespace brellix::app
