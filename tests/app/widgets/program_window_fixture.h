#pragma once
// The main window as the program builds it (ProgramWindow, what the main-window
// start mode runs), with only the edges outside the program replaced: the user's
// folder is a temporary one, the receiver plays to the capture device, the
// system's programs and the update check's server are not asked, the timers run
// on the real clock. Each test sets its preferences before start().

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/receiver_radio.h"
#include "app/widgets/hosted_player_panel.h"
#include "app/widgets/main_func.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "app/widgets/program_window.h"
#include "logbook/logbook_container.h"
#include "platform/osapi_directories.h"
#include "platform/widgets/qt_scheduler.h"
#include "player/panel_radio.h"
#include "signal/fft.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

struct ProgramWindowTest : ::testing::Test {
    QtScheduler scheduler;
    test::TempDir home;
    std::unique_ptr<PreferenceStore> store;
    CaptureAudioBackend* capture = nullptr;
    std::unique_ptr<ReceiverRadio> receiver;
    std::unique_ptr<player::QuarvelPanelRadio> panel_radio;
    std::unique_ptr<ProgramWindow> program;
    // The audio library whose devices Setup lists; the program's when none.
    std::shared_ptr<SoundLibrary> sound_library;
    std::vector<std::string> opened;

    void SetUp() override {
        set_fft_planning(FftPlanning::estimate);
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        ASSERT_TRUE(get_qth_container().add_qth_entry("Home", ""));
        const auto [folder, file_name] = get_preferences_path();
        store = open_preference_file(folder, file_name);
        ASSERT_TRUE(store->update("update_check", "no"));
        ASSERT_TRUE(store->update("win_size", PrefValue::array({1300, 860})));
    }
    void TearDown() override {
        program.reset();
        if (receiver) {
            EXPECT_TRUE(receiver->radio_shutdown().first);
        }
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        set_user_folder_environment_for_testing(std::nullopt);
    }

    // Makes the window the way the program does and waits for its late start-up.
    // The receiver plays to the capture device, or to `device` (which the device
    // output retries every `retry` while it plays without it).
    void start(std::unique_ptr<AudioBackend> device = nullptr,
               std::chrono::milliseconds retry = FallbackAudioBackend::default_retry) {
        if (!device) {
            auto captured = std::make_unique<CaptureAudioBackend>();
            capture = captured.get();
            device = std::move(captured);
        }
        receiver = std::make_unique<ReceiverRadio>(std::move(device), make_null_backend(), retry);
        panel_radio = std::make_unique<player::QuarvelPanelRadio>(receiver->controller());
        MainWindowServices s = default_window_services();
        s.preferences = store.get();
        s.scheduler = &scheduler;
        s.minimum_late_startup = std::chrono::milliseconds(0);
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.open_generic = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        s.open_file_browser = s.open_generic;
        s.show_crash_report = [](const std::string& text) { ADD_FAILURE() << "crash report: " << text; };
        s.sound_library = sound_library;
        program = std::make_unique<ProgramWindow>(std::move(s), *receiver, *panel_radio);
        window().show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().started(); }, 10000));
    }

    MainWindow& window() const { return program->window(); }

    template <typename Content>
    Content* topmost() const {
        Popup* top = window().popups().topmost();
        return top == nullptr ? nullptr : dynamic_cast<Content*>(top->content());
    }
    static void press(const QWidget* parent, const char* id) {
        auto* button = parent->findChild<QPushButton*>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The title and text of the message box on show; empty without one.
    std::pair<std::string, std::string> box() const {
        Popup* popup = window().message_box_popup();
        if (popup == nullptr) return {};
        const auto* text = popup->findChild<QLabel*>("message_box_text");
        return {popup->options().title.toStdString(), text ? text->text().toStdString() : std::string()};
    }
    // Opens a data file as the Load button's pick does and waits until it is shown.
    void load(const std::string& data_file) {
        bool loaded = false;
        window().set_on_loaded([&] { loaded = true; });
        window().load_callback(data_file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 30000)) << box().second;
        window().set_on_loaded({});
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().popups().empty(); }, 10000)) << box().second;
    }
    // Lets the window's own timers run for a while, the sound device playing on.
    void run_for(std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            if (capture) capture->pump(1);
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

}  // namespace brellix::app
