// The per-measurement cost of the import: one 10 kHz medium-wave measurement
// (window, FFT, magnitudes, levels) and one calibration spectrum, each beside a
// straightforward array-at-a-time version of the same computation: a new array
// per pass (window product, FFT with a plan estimated per call, magnitudes, centre
// shift). Both run on one core.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <complex>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "analysis/import_f10k.h"
#include "signal/fft.h"
#include "signal/spectrum.h"
#include "signal/window.h"

namespace brellix {
namespace {

std::vector<std::complex<float>> noise_samples(std::size_t n) {
    std::mt19937 generator(3);
    std::normal_distribution<float> gaussian(0.0f, 0.01f);
    std::vector<std::complex<float>> samples(n);
    for (auto& s : samples) s = {gaussian(generator), gaussian(generator)};
    return samples;
}

// An f10k job on n bins of 50 Hz whose bin 0 lies at 0 Hz.
AnalysisJob f10k_job(std::int64_t n) {
    AnalysisJob job;
    job.import_method = "f10k";
    job.fft_frames = n;
    job.fft_measurements_per_khz = 20;
    job.dbw_width_multiplier = std::int64_t{3};
    job.noise_bandwidth_khz = 3;
    job.scale_factor = 2.0 / static_cast<double>(n);
    job.frequency_range_10k_khz = FrequencyRangeKhz{500, 1710};
    job.num_channels_10k = 122;
    job.fft_first_slot_10k = 10000;
    job.fft_last_slot_10k = 34200;
    job.frequency_range_9k_khz = FrequencyRangeKhz{531, 1701};
    job.num_channels_9k = 131;
    job.fft_first_slot_9k = 10620;
    job.fft_last_slot_9k = 34020;
    job.off_channel_includes_index_10k = std::vector<OffChannelInclude>{};
    job.measurement_list = {{Chunk{"bench", 0, n}}};
    return job;
}

// The array-at-a-time spectrum: every pass allocates its result.
std::vector<double> baseline_spectrum(const std::vector<std::complex<float>>& samples, const std::vector<double>& window) {
    const std::size_t n = samples.size();
    std::vector<std::complex<double>> windowed(n);
    for (std::size_t i = 0; i < n; ++i) windowed[i] = std::complex<double>(samples[i]) * window[i];
    std::vector<std::complex<double>> transform(n);
    fftw_forget_wisdom();  // a plan of its own each call, as a library call without plan reuse makes
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(windowed.data()),
                                      reinterpret_cast<fftw_complex*>(transform.data()), FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> magnitudes(n);
    for (std::size_t i = 0; i < n; ++i) magnitudes[i] = std::abs(transform[i]);
    return fftshift<double>(magnitudes);
}

// Seconds the first transform of each size took, plan making included. The
// benchmark library calls each function several times; only the first call plans.
double first_call_seconds(const std::string& key, const std::function<void()>& call) {
    static std::map<std::string, double> seconds;
    if (auto it = seconds.find(key); it != seconds.end()) {
        call();
        return it->second;
    }
    const auto start = std::chrono::steady_clock::now();
    call();
    return seconds[key] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void F10kMeasurement(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const AnalysisJob job = f10k_job(static_cast<std::int64_t>(n));
    const auto samples = noise_samples(n);
    const auto window = blackman_window(n);
    WindowedSpectrum spectrum;
    const kernel::SpectrumSource source = [&](std::size_t, kernel::BinRange needed) {
        return Outcome<std::span<double>>::success(spectrum.magnitudes(
            samples.data(), window, static_cast<std::size_t>(needed.first), static_cast<std::size_t>(needed.last)));
    };
    state.counters["plan_s"] = first_call_seconds("f10k " + std::to_string(n), [&] {
        benchmark::DoNotOptimize(import_f10k::measure_row(job, job, static_cast<std::int64_t>(n), source));
    });
    // The first call ran on an estimated plan; the figures are those of the measured one.
    wait_for_background_fft_planning();
    for (auto _ : state) benchmark::DoNotOptimize(import_f10k::measure_row(job, job, static_cast<std::int64_t>(n), source));
}

void F10kMeasurementBaseline(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const AnalysisJob job = f10k_job(static_cast<std::int64_t>(n));
    const auto samples = noise_samples(n);
    const auto window = blackman_window(n);
    std::vector<double> spectrum;
    const kernel::SpectrumSource source = [&](std::size_t, kernel::BinRange) {
        spectrum = baseline_spectrum(samples, window);
        return Outcome<std::span<double>>::success(std::span<double>(spectrum));
    };
    for (auto _ : state) benchmark::DoNotOptimize(import_f10k::measure_row(job, job, static_cast<std::int64_t>(n), source));
}

void calibration_spectrum(benchmark::State& state, const std::string& label) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto samples = noise_samples(n);
    const auto window = blackman_window(n);
    WindowedSpectrum spectrum;
    std::vector<double> sum(n, 0.0);
    state.counters["plan_s"] =
        first_call_seconds(label + std::to_string(n), [&] { spectrum.accumulate(samples.data(), window, sum); });
    wait_for_background_fft_planning();
    for (auto _ : state) {
        spectrum.accumulate(samples.data(), window, sum);
        benchmark::DoNotOptimize(sum.data());
    }
}

void CalibrationSpectrum(benchmark::State& state) { calibration_spectrum(state, "default planning "); }

// The same with a measured plan, which the default planning leaves to sizes up to
// 2^20 (an import makes too few transforms of this size to win the planning back).
void CalibrationSpectrumMeasuredPlan(benchmark::State& state) {
    set_fft_planning(FftPlanning::measure, 60.0, std::numeric_limits<std::size_t>::max());
    calibration_spectrum(state, "measured plan ");
    set_fft_planning(FftPlanning::measure);
}

void CalibrationSpectrumBaseline(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto samples = noise_samples(n);
    const auto window = blackman_window(n);
    std::vector<double> sum(n, 0.0);
    for (auto _ : state) {
        const std::vector<double> spectrum = baseline_spectrum(samples, window);
        for (std::size_t i = 0; i < n; ++i) sum[i] += spectrum[i];
        benchmark::DoNotOptimize(sum.data());
    }
}

// Baselines first: they run before any measured plan of their size exists.
BENCHMARK(F10kMeasurementBaseline)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(CalibrationSpectrumBaseline)->Arg(1 << 21)->Unit(benchmark::kMillisecond);
BENCHMARK(F10kMeasurement)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(CalibrationSpectrum)->Arg(1 << 21)->Unit(benchmark::kMillisecond);
BENCHMARK(CalibrationSpectrumMeasuredPlan)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brellix

BENCHMARK_MAIN();
