// The overview in the main window, on a large analysis (f1k-like: 2000 channels,
// 11 500 rows, about 300 MB on one line, generated once into /tmp): the time
// from the start of a load to the first painted overview beside a plain load of
// the same file, and the time of one wheel-zoom step and of one pan repaint with
// the window at full size (offscreen).

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "app/widgets/overview_image_widget.h"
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
    const QPoint centre(view->width() / 2, view->height() / 2);
    std::vector<double> step_parts;
    const auto turn = [&](int delta) {
        QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const auto t = Clock::now();
        QApplication::sendEvent(view, &wheel);
        step_parts.push_back(seconds_since(t));
        paint(window);
    };
    // The user's pointer reaches the image: half a second of idle time, in which
    // the window readies the pairs one step away.
    const auto idle_until = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < idle_until) QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> zoom_in, zoom_out;
    for (int i = 0; i < 5; ++i) {
        auto t = Clock::now();
        turn(120);
        zoom_in.push_back(seconds_since(t));
        t = Clock::now();
        turn(-120);
        zoom_out.push_back(seconds_since(t));
    }
    // A pan of 40 pixels, back and forth, at the zoom after a step in.
    turn(120);
    std::vector<double> pans;
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        const ImagePosition p = window.image_position();
        window.set_image_position({p.x + (i % 2 == 0 ? -40 : 40), p.y + (i % 2 == 0 ? 40 : -40)});
        window.align_content();
        paint(window);
        pans.push_back(seconds_since(t));
    }

    // Tiles of one view, made cold, at x1 and stretched x2.
    std::vector<double> tiles_ms;
    for (const int factor : {1, 2, 3}) {
        OverviewTileCache cache;
        const OverviewSource source{window.data_image_table()->at(1, 2)->image, factor};
        const auto t = Clock::now();
        for (int row = 0; row < (view->height() + 255) / 256; ++row)
            for (int column = 0; column < (view->width() + 255) / 256; ++column) cache.tile(source, column, row);
        tiles_ms.push_back(seconds_since(t) * 1e3);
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
    std::printf("wheel zoom step in  (median)   : %7.2f ms (goal well under 16 ms)\n", median(zoom_in) * 1e3);
    std::printf("wheel zoom step out (median)   : %7.2f ms (goal well under 16 ms)\n", median(zoom_out) * 1e3);
    std::printf("pan repaint (median)           : %7.2f ms (goal well under 16 ms)\n", median(pans) * 1e3);
    std::printf("  the first step in, after 0.5 s idle: %.2f ms (%.2f ms before painting)\n", zoom_in.front() * 1e3,
                step_parts.front() * 1e3);
    std::printf("  later steps find their strips and tiles drawn; before painting %.2f ms (median)\n",
                median(step_parts) * 1e3);
    std::printf("  tiles of one view made cold: x1 %.2f ms, x2 %.2f ms, x3 %.2f ms\n", tiles_ms[0], tiles_ms[1],
                tiles_ms[2]);
    std::printf("window %dx%d, image view %dx%d, zoom (%d, %d) after the steps\n", window.width(), window.height(),
                view->width(), view->height(), window.zoom_levels().zoom_factor_x(),
                window.zoom_levels().zoom_factor_y());
    end_pool();
    return 0;
}
