// brellix-screenshot: the picture of the main window in the README, made by the
// program itself so that it can be made again whenever the window changes.
//
//   brellix-screenshot DATA_FILE OUT.png
//
// Opens the analysis data file in the main window as the program builds it (on
// Qt's offscreen platform, unless QT_QPA_PLATFORM names another), waits until
// the overview is drawn and writes a grab of the whole window. The
// run keeps its preferences and the user's stores in a fresh home folder of its
// own, so the picture depends on nothing of the user's and changes nothing of
// theirs; the receiver plays to no sound device. Ends with status 1, and writes
// nothing, when the file does not load or the overview stays blank.

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <functional>
#include <utility>

#include "app/analysis_view.h"
#include "app/receiver_radio.h"
#include "app/start_mode.h"
#include "app/widgets/main_func.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "platform/os_platform.h"
#include "platform/osapi_directories.h"
#include "player/panel_radio.h"
#include "radio/audio_backend.h"
#include "view/widgets/popup_stack.h"

namespace {

using namespace brellix;
using namespace brellix::app;
namespace fs = std::filesystem;

// The window's size in the picture: small enough that the demo set's overview, at
// its largest zoom, fills a good part of the image area.
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 740;
// The demo set loads and draws in well under a second; a minute is a hang.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

// A home folder of the run's own, removed at the end.
struct FreshHome {
    fs::path path;
    FreshHome() {
        std::string name = (fs::temp_directory_path() / "brellix-screenshot-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a home folder for the run");
        path = name;
        ::setenv("HOME", name.c_str(), 1);
    }
    ~FreshHome() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// An overview drawn with data shows the levels' colours on a good part of the
// image area; a blank one, or one of stand-ins for missing tiles, one colour or
// two.
bool shows_data(const QImage& image_area) {
    std::map<QRgb, long> counts;
    const QImage image = image_area.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    long most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    const long others = static_cast<long>(image.width()) * image.height() - most;
    return counts.size() >= 3 && others >= 2000;
}

// Runs the event loop until `done` holds or the deadline has passed.
bool wait_until(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QApplication::processEvents();
    return true;
}

// The image on show lies wholly in the view.
bool image_fits(const AnalysisView& view) {
    const ImagePosition position = view.image_position();
    const PixelSize image = view.image_size();
    const PixelSize area = view.view_size();
    return position.x >= 0 && position.y >= 0 && position.x + image.width <= area.width &&
           position.y + image.height <= area.height;
}

// Zooms in with the wheel, as a user would, while the whole overview still fits
// in the image area: both axes over the image, then the frequencies over their
// strip and the times over theirs, each step at the image's upper left corner,
// which then stays in place.
void zoom_to_fill(MainWindow& window, std::chrono::steady_clock::time_point deadline) {
    const auto drawn = [&window] { return !window.view_pieces_pending(); };
    auto* area = window.findChild<QWidget*>("image_container_abs");
    auto* frequency_strip = window.findChild<QWidget*>("scaleview_top_abs");
    auto* time_strip = window.findChild<QWidget*>("scaleview_left_abs");
    if (area == nullptr || frequency_strip == nullptr || time_strip == nullptr) return;
    for (QWidget* target : {area, frequency_strip, time_strip}) {
        for (int step = 0; step < 16; ++step) {
            const AnalysisView& view = window.analysis_view();
            // The corner in the target's pixels: the strips lie beside the image area,
            // so a strip takes the corner's place along its own axis only.
            const QPoint corner = target->mapFromGlobal(area->mapToGlobal(
                QPoint(view.image_position().x, area->height() - view.image_position().y - view.image_size().height)));
            QPoint at = corner;
            if (target != area) at = target->rect().center();
            if (target == frequency_strip) at.setX(corner.x());
            if (target == time_strip) at.setY(corner.y());
            const auto turn = [&](int delta) {
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(target, &wheel);
                wait_until(drawn, deadline);
            };
            const auto before = std::pair(window.zoom_levels().zoom_factor_x(), window.zoom_levels().zoom_factor_y());
            turn(120);  // away from the user: in
            const auto after = std::pair(window.zoom_levels().zoom_factor_x(), window.zoom_levels().zoom_factor_y());
            if (after == before) break;
            if (!image_fits(window.analysis_view())) {
                turn(-120);
                break;
            }
        }
    }
}

// Once the data file has loaded, no popup is open and every piece of the
// overview is in: zooms the overview to fill the image area and grabs the
// window. The exit status of the run.
void grab_when_drawn(MainWindow& window, const bool& loaded, const std::string& out_path, int& status) {
    QTimer::singleShot(0, &window, [&window, &loaded, out_path, &status] {
        const auto deadline = std::chrono::steady_clock::now() + kGiveUpAfter;
        const bool ready = wait_until(
            [&] { return window.started() && loaded && window.popups().empty() && !window.view_pieces_pending(); },
            deadline);
        if (ready) zoom_to_fill(window, deadline);
        auto* image_area = window.findChild<QWidget*>("image_container_abs");
        if (!ready || std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "brellix-screenshot: the data file did not load and draw within " << kGiveUpAfter.count()
                      << " s\n";
        } else if (image_area == nullptr || !shows_data(image_area->grab().toImage())) {
            std::cerr << "brellix-screenshot: the overview shows no data\n";
        } else if (!window.grab().save(QString::fromStdString(out_path), "PNG")) {
            std::cerr << "brellix-screenshot: cannot write " << out_path << "\n";
        } else {
            std::cout << "Wrote " << out_path << "\n";
            status = 0;
        }
        window.close();
    });
}

int run(const fs::path& data_file, const std::string& out_path) {
    FreshHome home;
    const auto [folder, file_name] = get_preferences_path();
    fs::create_directories(folder);
    auto preferences = open_preference_file(folder, file_name);
    // No question about update checks over the picture.
    preferences->update("update_check", "no");
    preferences->update("win_size", {kWindowWidth, kWindowHeight});

    StartMode mode;
    mode.start_file = data_file.string();
    ReceiverRadio radio(make_null_backend(), make_null_backend());
    player::QuarvelPanelRadio panel_radio(radio.controller());
    int status = 1;
    bool loaded = false;
    MainWindowRun window_run;
    window_run.on_window = [&](MainWindow& window) {
        window.set_on_loaded([&loaded] { loaded = true; });
        grab_when_drawn(window, loaded, out_path, status);
    };
    window_run.show_crash_report = [&status](const std::string& text) {
        std::cerr << text;
        status = 1;
    };
    run_main_window((program_folder() / "brellix").string(), mode, *preferences, radio, panel_radio, window_run);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: brellix-screenshot DATA_FILE OUT.png\n";
        return 2;
    }
    // The picture is the same wherever it is made, and needs no display.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0') ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path data_file = fs::absolute(argv[1]);
    if (!fs::is_regular_file(data_file)) {
        std::cerr << "brellix-screenshot: no data file " << data_file.string() << "\n";
        return 1;
    }
    try {
        return run(data_file, fs::absolute(argv[2]).string());
    } catch (const std::exception& failure) {
        std::cerr << "brellix-screenshot: " << failure.what() << "\n";
        return 1;
    }
}
