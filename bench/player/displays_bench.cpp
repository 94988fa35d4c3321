// The two live displays of the player panel at display density 2 (700 × 280 px
// editor, 700 × 170 px waterfall), on the offscreen platform: one audio spectrum
// taken into the editor with its repaint, and one carrier analysis appended to
// the waterfall with its repaint. Goal: at most 1 ms each, so that 20 updates a
// second cost the GUI thread under 2 %.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cmath>
#include <memory>
#include <vector>

#include "player/widgets/bandpass_widget.h"
#include "player/widgets/carrier_waterfall_widget.h"
#include "view/display_density.h"

namespace {

using namespace brellix;
using namespace brellix::player;

// Shared by the editor model, the waterfall widget and the global setting in main, so that all of
// them work at one density.
constexpr double kDensity = 2.0;

// Rows differ only in the ripple's phase `v`, so successive updates bring changed data without
// computing it inside the timed loop.
std::vector<std::vector<double>> spectra(std::size_t count, int variants) {
    std::vector<std::vector<double>> out;
    for (int v = 0; v < variants; ++v) {
        std::vector<double> levels(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Both operands are cast before subtracting, as an unsigned difference would wrap
            // below the middle. With 700 levels, index 0 gives -8203.125 Hz and index 350 gives 0.
            const double hz = (static_cast<double>(i) - static_cast<double>(count / 2)) * 23.4375;
            // The peak of -40 falls by 1 per 40 Hz and meets the -105 floor at 2600 Hz.
            levels[i] = std::max(-105.0 + 3.0 * std::sin(0.37 * static_cast<double>(i) + v), -40.0 - std::abs(hz) / 40);
        }
        out.push_back(std::move(levels));
    }
    return out;
}

void BM_EditorSpectrumWithRepaint(benchmark::State& state) {
    BandpassEditor model(kDensity);
    BandpassWidget widget(model);
    widget.resize(700, 280);
    widget.show();
    // Handles the events pending from show() here, so that the first timed pass does not pay for
    // them.
    QApplication::processEvents();
    model.set_player_parameters(std::make_shared<nlohmann::ordered_json>(
        nlohmann::ordered_json{{"bandstops", {{-1500, 200}, {2500, 120}}}}));
    const auto rows = spectra(700, 16);
    std::size_t n = 0;
    for (auto _ : state) {
        model.fftdata(rows[n++ % rows.size()]);
        // repaint() paints before it returns; update() would only queue the painting, outside the
        // measured time.
        widget.repaint();
    }
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_EditorSpectrumWithRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_WaterfallLineWithRepaint(benchmark::State& state) {
    CarrierWaterfall model;
    CarrierWaterfallWidget widget(model, kDensity);
    widget.show();
    QApplication::processEvents();
    model.set_demodulator("USB");
    std::vector<std::vector<double>> lines;
    for (int v = 0; v < 16; ++v) {
        std::vector<double> levels(6000);
        // The peak of -60 lies at index 3012 and loses 3 per index, reaching the -120 floor 20
        // indices away.
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = std::max(-120.0 + 2.0 * std::sin(0.9 * static_cast<double>(i) + v),
                                 -60.0 - 12.0 * std::abs((static_cast<double>(i) - 3000.0) / 4.0 - 3.0));
        lines.push_back(std::move(levels));
    }
    std::size_t n = 0;
    for (auto _ : state) {
        model.carrier_data(4.0, lines[n++ % lines.size()]);
        widget.repaint();
    }
    // Only printed beside the result; a slower run does not fail.
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_WaterfallLineWithRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

// The platform variable must be set before QApplication reads it; the final 0 keeps a value
// already in the environment.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // Follows the QApplication constructor, which on Unix adopts the environment's locale and
    // could bring in a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    set_display_density(kDensity);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
