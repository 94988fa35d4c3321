// Opens a data file in the main window (offscreen), waits until it is shown with
// every level, zooms across to the largest level in the middle of the data and
// waits for its tiles and strips, then prints the process's peak resident size
// ("peak_kib N") and whether the file was shown ("shown 1") or refused (the
// box's text).
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "platform/multiprocessing_pool.h"
#include "platform/widgets/qt_scheduler.h"
#include "view/widgets/popup_stack.h"

namespace {

long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brellix;
    using namespace brellix::app;
    if (argc < 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MemoryPreferences store;
    store.entries["win_size"] = {1600, 1000};
    store.entries["update_check"] = "no";
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    MainWindowServices services;
    services.preferences = &store;
    services.scheduler = &scheduler;
    services.minimum_late_startup = std::chrono::milliseconds(0);
    {
        MainWindow window(services, fakes.seams());
        window.show();
        if (!QTest::qWaitFor([&] { return window.started(); }, 10000)) return 3;
        bool loaded = false;
        window.set_on_loaded([&] { loaded = true; });
        window.load_callback(argv[1]);
        (void)QTest::qWaitFor([&] { return loaded || window.message_box_popup() != nullptr; }, 60000);
        if (!loaded) {
            const auto* text = window.message_box_popup() != nullptr
                                   ? window.message_box_popup()->findChild<QLabel*>("message_box_text")
                                   : nullptr;
            std::printf("refused %s\n", text != nullptr ? text->text().toStdString().c_str() : "(no box)");
        } else {
            (void)QTest::qWaitFor([&] { return window.data_image_table()->complete(); }, 60000);
            auto& view = window.analysis_view();
            // The middle of the data at the largest horizontal level.
            view.zoom().set_factors(view.zoom().levels_x().back(), view.zoom().levels_y().back());
            window.reload_screen();
            window.reload_scales();
            window.set_image_position({window.image_view_size().width / 2 - view.image_size().width / 2, 0});
            window.align_content();
            (void)QTest::qWaitFor([&] { return !window.view_pieces_pending(); }, 60000);
            QApplication::processEvents();
            std::printf("shown 1\n");
        }
    }
    end_pool();
    std::printf("peak_kib %ld\n", status_kib("VmHWM:"));
    return 0;
}
