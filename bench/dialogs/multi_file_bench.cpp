// The multi-file list on a folder of 1,000 recordings: every header is read on
// the GUI thread while the list is built (goal: the list is on screen within 1 s).
// Printed: the header reads alone, and the whole opening (reads, lines, popup,
// first layout and paint).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <string>

#include "dialogs/multi_file_selection.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "recording/band_recording.h"
#include "support/temp_dir.h"
#include "support/test_dialog_host.h"

namespace {

using namespace brellix;

constexpr int kRecordings = 1000;

// 1,000 short recordings of a night, one a minute, as a recorder leaves them.
const test::TempDir& recording_folder() {
    static const test::TempDir dir;
    static const bool written = [] {
        for (int i = 0; i < kRecordings; ++i) {
            BandRecording recording;
            recording.sampling_rate_hz = 48000;
            recording.center_frequency_hz = 1000000;
            recording.start = utc_time(2024, 1, 5, 18) + std::chrono::minutes(i);
            recording.frames = 4800;
            write_band_recording(dir / ("night_" + std::to_string(100000 + i) + ".wav"), recording);
        }
        return true;
    }();
    (void)written;
    return dir;
}

void BM_ScanHeaders(benchmark::State& state) {
    const std::string folder = recording_folder().path().string();
    for (auto _ : state) {
        const auto entries = dialogs::scan_recordings(folder, dialogs::read_recording_header);
        if (entries.size() != kRecordings) state.SkipWithError("not every recording was listed");
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["recordings"] = kRecordings;
}
BENCHMARK(BM_ScanHeaders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenMultiFileList(benchmark::State& state) {
    const std::string folder = recording_folder().path().string();
    test::TestDialogHost host;
    for (auto _ : state) {
        dialogs::MultiFileDialog* dialog = dialogs::show_multi_file_selection(host, folder, nullptr);
        host.popups().topmost()->repaint();
        if (dialog->lines().size() != kRecordings) state.SkipWithError("not every recording has its line");
        state.PauseTiming();
        dialog->on_cancel();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_OpenMultiFileList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
