// Start-up of the main window: from nothing to the first drawn window (in this
// process, offscreen), beside a whole `brellix --nostart` run as a process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <clocale>
#include <cstdlib>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace brellix::app;


// Construction, layout and the first paint of the window (with its splash); the
// late start-up, which lasts at least 1.5 s by design, is left out.
void BM_FirstPaintedWindow(benchmark::State& state) {
    MemoryPreferences store;
    brellix::test::FakeWindowSeams fakes;
    brellix::QtScheduler scheduler;
    for (auto _ : state) {
        MainWindowServices services;
        services.preferences = &store;
        services.scheduler = &scheduler;
        services.minimum_late_startup = std::chrono::milliseconds(0);
        bool painted = false;
        auto window = std::make_unique<MainWindow>(services, fakes.seams());
        window->set_on_first_paint([&] { painted = true; });
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (!painted && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!painted) state.SkipWithError("the window was not drawn within 5 s");
        state.PauseTiming();
        while (!window->started() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaintedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The whole program with --nostart: process start, Qt, window, first layout, exit.
void BM_NostartProcess(benchmark::State& state) {
    brellix::test::TempDir home;
    const std::string program = brellix::test::own_program_folder() + "/brellix";
    for (auto _ : state) {
        const auto result = brellix::test::run_child({program, "--nostart"},
                                                     {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
        if (result.exit_code != 0) state.SkipWithError("brellix --nostart failed");
    }
}
BENCHMARK(BM_NostartProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
