// The overview in the main window, on a large analysis (f1k-like: 2000 channels,
// 11 500 rows, about 300 MB on one line, generated once into /tmp): the time
// from the start of a load to the first painted overview beside a plain load of
// the same file; then the GUI thread's paints while the wheel zooms through
// every level (the longest of them), and a pan repaint, with the window at full
// size (offscreen).

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "model/data_loader.h"
#include "platform/multiprocessing_pool.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/bench_support.h"

namespace {

using namespace brellix;
using namespace brellix::app;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 2000;
constexpr int kRows = 11500;
const std::filesystem::path kFolder = "/tmp/brellix_bench_overview_view";
const std::filesystem::path kFile = kFolder / "f1k_like.brx";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void generate() {
    std::filesystem::create_directories(kFolder);
    const test::SyntheticDataFile file =
        test::f1k_like_data_file(kChannels, kRows, "/tmp/brellix_bench_overview_view/recordings");
    test::write_synthetic_data_file(kFile, file);
}

std::shared_ptr<DataContainer> load() {
    DataLoader loader;
    auto result = loader.load_file(kFile.string(), false);
    if (!result.ok()) {
        std::printf("load failed: %s\n", result.message().c_str());
        return nullptr;
    }
    return std::move(result).value();
}

// Paints the window now (the image paints only its part in view).
void paint(MainWindow& window) {
    window.repaint();
    QApplication::processEvents();
}

// Times every paint event of the widgets it watches: the paint handler runs
// inside the filter.
class PaintTimer : public QObject {
public:
    std::vector<double> seconds;
    std::vector<double> image_seconds;  // of the image alone
    QObject* image = nullptr;
    std::function<bool()> tiles_missing;
    int image_paints_with_stand_ins = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const auto t = Clock::now();
        watched->event(event);
        seconds.push_back(seconds_since(t));
        if (watched == image) {
            image_seconds.push_back(seconds.back());
            image_paints_with_stand_ins += tiles_missing();
        }
        return true;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!std::filesystem::exists(kFile)) {
        std::printf("generating %s ...\n", kFile.c_str());
        generate();
    }
    std::printf("file: %.1f MB, %d channels x %d rows\n", static_cast<double>(std::filesystem::file_size(kFile)) / 1e6,
                kChannels, kRows);

    // A plain load, the best of three (the file in the page cache from the first).
    double plain = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (!load()) return 1;
        plain = std::min(plain, seconds_since(start));
    }

    MemoryPreferences store;
    store.entries["win_size"] = {1920, 1200};
    brellix::test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    RenderPool& render_pool = get_pool();
    RenderPoolJobs pool(render_pool);
    MainWindowServices services;
    services.preferences = &store;
    services.scheduler = &scheduler;
    services.minimum_late_startup = std::chrono::milliseconds(0);
    services.overview_pool = &pool;
    // The window's own load chain, from the start of a load (a popup, 0.1 s, the
    // read, then a poll whenever a build job ends, and every 0.1 s) to the first
    // painted overview; the build's other levels are left to finish.
    const auto chain_to_first_paint = [](MainWindow& window) {
        bool loaded = false;
        window.set_on_loaded([&] { loaded = true; });
        const auto chain_start = Clock::now();
        window.load_callback(kFile.string());
        while (!loaded) QApplication::processEvents(QEventLoop::AllEvents, 5);
        paint(window);
        const double seconds = seconds_since(chain_start);
        while (!window.data_image_table()->complete()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        return seconds;
    };
    // A user's first load, in a window that shows no file yet.
    double chain_first_load = 0.0;
    {
        MainWindow fresh(services, fakes.seams());
        fresh.show();
        while (!fresh.started()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        chain_first_load = chain_to_first_paint(fresh);
    }

    MainWindow window(services, fakes.seams());
    window.show();
    while (!window.started()) QApplication::processEvents(QEventLoop::AllEvents, 5);

    // Load to first paint, the way the load chain runs: read, start the build,
    // poll as the build's jobs end (events in between), show the first level
    // when ready.
    const auto start = Clock::now();
    auto dc = load();
    if (!dc) return 1;
    const double loaded_at = seconds_since(start);
    window.set_loaded_data(dc, std::make_unique<InfoData>(), "analysis_1k");
    if (!window.start_overview_build()) return 1;
    const double started_at = seconds_since(start);
    const auto first = window.zoom_after_load();
    OverviewPollResult result = window.poll_overview_build(first);
    while (std::holds_alternative<OverviewWait>(result)) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        result = window.poll_overview_build(first);
    }
    if (!std::holds_alternative<OverviewDone>(result)) {
        std::printf("build failed\n");
        return 1;
    }
    const double ready_at = seconds_since(start);
    window.take_overview_done(std::get<OverviewDone>(std::move(result)));
    window.zoom_levels().set_factors(first.first, first.second);
    window.reload_screen();
    window.reload_scales();
    window.align_content();
    paint(window);
    const double first_paint = seconds_since(start);

    // Every level, for the zoom and pan figures; they would also take the pool
    // from the next build.
    const auto all_start = Clock::now();
    while (!window.data_image_table()->complete()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double all_levels = seconds_since(all_start);

    // The same file loaded again over the one shown: the chain also lets go of
    // the shown file's images.
    const double chain_replacing = chain_to_first_paint(window);

    QWidget* view = window.findChild<QWidget*>("image_container_abs");
    QWidget* time_strip = window.findChild<QWidget*>("scaleview_left_abs");
    QWidget* frequency_strip = window.findChild<QWidget*>("scaleview_top_abs");
    // One wheel notch over an area's middle, then the window painted at once.
    const auto turn = [&](QWidget* area, int delta) {
        const QPoint centre(area->width() / 2, area->height() / 2);
        QWheelEvent wheel(centre, area->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const auto t = Clock::now();
        QApplication::sendEvent(area, &wheel);
        return seconds_since(t);
    };
    // The view's widgets (the image and its four strips) are timed in every
    // paint the event loop makes: after each step, and as tiles come in.
    PaintTimer timer;
    std::vector<QWidget*> painted{window.findChild<QWidget*>("overview_image")};
    for (const StripSide side : {StripSide::top, StripSide::bottom, StripSide::left, StripSide::right})
        painted.push_back(window.scale_strip(side));
    for (QWidget* widget : painted) widget->installEventFilter(&timer);
    timer.image = painted.front();
    timer.tiles_missing = [&window] { return window.tiles_missing_in_view() > 0; };
    std::vector<double> steps;
    const auto paint_for = [&](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 16);
    };
    // Through every level: the time strip steps the vertical levels, the
    // frequency strip the horizontal ones, the image both; in and out again.
    std::vector<std::pair<int, int>> visited;
    const auto walk = [&](QWidget* area, int notches, int delta) {
        for (int i = 0; i < notches; ++i) {
            steps.push_back(turn(area, delta));
            visited.emplace_back(window.zoom_levels().zoom_factor_x(), window.zoom_levels().zoom_factor_y());
            paint_for(150);
        }
    };
    const int levels_y = static_cast<int>(window.zoom_levels().levels_y().size());
    const int levels_x = static_cast<int>(window.zoom_levels().levels_x().size());
    for (int round = 0; round < 2; ++round) {
        walk(time_strip, levels_y, -120);   // out to the smallest level
        walk(time_strip, levels_y, 120);    // in to the largest
        walk(frequency_strip, levels_x, 120);
        walk(view, levels_y, -120);
        walk(frequency_strip, levels_x, -120);
    }
    // A pan of 40 pixels, back and forth.
    std::vector<double> pans;
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        const ImagePosition p = window.image_position();
        window.set_image_position({p.x + (i % 2 == 0 ? -40 : 40), p.y + (i % 2 == 0 ? 40 : -40)});
        window.align_content();
        paint(window);
        pans.push_back(seconds_since(t));
    }

    std::printf("plain load                     : %7.3f s\n", plain);
    std::printf("load to first painted overview : %7.3f s  = %.2fx the load (goal <= 1.5x)\n", first_paint,
                first_paint / plain);
    std::printf("  first level (%d, %d) shown; all levels there %.3f s later\n", first.first, first.second, all_levels);
    std::printf("the window's load chain to first paint (goal <= 1.5x), of it 0.1 s waited before the read:\n");
    std::printf("  first load in the window        : %7.3f s  = %.2fx the load\n", chain_first_load,
                chain_first_load / plain);
    std::printf("  over the file shown             : %7.3f s  = %.2fx the load\n", chain_replacing,
                chain_replacing / plain);
    std::printf("  read %.3f s, build started %.3f s, first level ready %.3f s (polled as jobs end)\n", loaded_at,
                started_at, ready_at);
    const std::vector<double>& paints = timer.seconds;
    std::printf("zooming through every level (%d x %d levels, %zu steps, %zu paints of the view's widgets):\n",
                levels_x, levels_y, steps.size(), paints.size());
    std::printf("  longest paint of the GUI thread : %7.2f ms (goal <= 8 ms)\n",
                *std::max_element(paints.begin(), paints.end()) * 1e3);
    std::printf("  paint median                    : %7.2f ms\n", median(paints) * 1e3);
    std::vector<double> sorted = paints;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  paints over 8 ms                : %zu (99th percentile %.2f ms)\n",
                static_cast<std::size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 0.008)),
                sorted[sorted.size() * 99 / 100] * 1e3);
    std::printf("  the image's paints              : %7.2f ms median, %.2f ms longest\n",
                median(timer.image_seconds) * 1e3,
                *std::max_element(timer.image_seconds.begin(), timer.image_seconds.end()) * 1e3);
    std::printf("  the image's paints with tiles still coming (stretched stand-ins or placeholders): %d of %zu\n",
                timer.image_paints_with_stand_ins, timer.image_seconds.size());
    std::printf("  wheel step before painting      : %7.2f ms median, %.2f ms longest\n", median(steps) * 1e3,
                *std::max_element(steps.begin(), steps.end()) * 1e3);
    std::printf("pan repaint (median)           : %7.2f ms (goal well under 16 ms)\n", median(pans) * 1e3);
    std::printf("window %dx%d, image view %dx%d, pairs visited:", window.width(), window.height(), view->width(),
                view->height());
    for (const auto& [x, y] : visited) std::printf(" (%d,%d)", x, y);
    std::printf("\n");
    end_pool();
    return 0;
}
