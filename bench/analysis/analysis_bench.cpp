// The per-measurement cost of the import: one 10 kHz medium-wave measurement
// (window, FFT, magnitudes, levels) and one calibration spectrum, each beside a
// straightforward array-at-a-time version of the same computation: a new array
// per pass (window product, FFT with a plan estimated per call, magnitudes, centre
// shift). Both run on one core.
//
// Then, timed side by side in the same run (best of several interleaved rounds),
// one f10k measurement against its floor, the bare out-of-place FFTW transform of
// the same N on a measured plan (goal: at most 1.5 times it):
// - from float samples in memory, copied into the spectrum's sample space where a
//   recording reader writes them, into the levels of the row;
// - from a recording in the page cache through the sample reader (the import's
//   whole per-measurement work on one core, for information).
// Both run jobs of 15 measurements, the import's default, and count a fifteenth
// of a job: the row's conversion to dB is shared by its measurements.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <random>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "analysis/import_f10k.h"
#include "platform/number_text.h"
#include "recording/band_recording.h"
#include "recording/sdr_wav_header.h"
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

// The same samples for every measurement, copied into the spectrum's sample space
// where a recording reader writes them; the source keeps references to all three.
kernel::SpectrumSource placed_samples_source(WindowedSpectrum& spectrum, const std::vector<std::complex<float>>& samples,
                                             const std::vector<double>& window) {
    return [&spectrum, &samples, &window](std::size_t, kernel::BinRange needed) {
        const std::span<float> space = spectrum.sample_space(window.size());
        const auto* values = reinterpret_cast<const float*>(samples.data());
        std::copy(values, values + space.size(), space.begin());
        return Outcome<std::span<double>>::success(spectrum.placed_powers(
            window, static_cast<std::size_t>(needed.first), static_cast<std::size_t>(needed.last)));
    };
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
    const kernel::SpectrumSource source = placed_samples_source(spectrum, samples, window);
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
        for (double& bin : spectrum) bin *= bin;  // the kernel takes powers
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

// ---- One measurement against the bare transform ------------------------------------

// Processor time of this thread: on a shared machine the time the thread waits
// for a core does not count.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Seconds per call of each piece of work in `rounds` rounds of about 30 ms each,
// every round of every piece taken in turn so that all see the same load:
// seconds[round][work].
std::vector<std::vector<double>> seconds_per_call(const std::vector<std::function<void()>>& works, int rounds) {
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(rounds), std::vector<double>(works.size()));
    std::vector<long> calls(works.size(), 1);
    for (std::size_t w = 0; w < works.size(); ++w) {  // calls per round, from one trial call
        const double start = thread_seconds();
        works[w]();
        calls[w] = std::max(1L, static_cast<long>(0.03 / std::max(thread_seconds() - start, 1e-7)));
    }
    for (auto& round : seconds)
        for (std::size_t w = 0; w < works.size(); ++w) {
            const double start = thread_seconds();
            for (long i = 0; i < calls[w]; ++i) works[w]();
            round[w] = (thread_seconds() - start) / static_cast<double>(calls[w]);
        }
    return seconds;
}

double best_of(const std::vector<std::vector<double>>& seconds, std::size_t work) {
    double best = 1e300;
    for (const auto& round : seconds) best = std::min(best, round[work]);
    return best;
}

// The median over the rounds of work / reference in the same round: steadier than
// the ratio of two bests when the machine's load changes during the run.
double median_ratio(const std::vector<std::vector<double>>& seconds, std::size_t work, std::size_t reference) {
    std::vector<double> ratios;
    for (const auto& round : seconds) ratios.push_back(round[work] / round[reference]);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The floor: FFTW's own measured out-of-place plan of n points. It is planned for
// the problem the program plans (the input may be overwritten) once the program's
// plan of n exists, so FFTW's wisdom hands it that very plan, and the ratio is the
// measurement's own cost rather than the luck of two separate measurements. The
// input stays overwritten from call to call: its values stay finite and cost the
// transform no more time than fresh samples.
class BareTransform {
public:
    explicit BareTransform(std::size_t n) : input_(n), output_(n) {
        const auto samples = noise_samples(n);
        std::copy(samples.begin(), samples.end(), input_.data());
        // The program's background planner is idle; nothing else plans meanwhile.
        wait_for_background_fft_planning();
        plan_ = fftw_plan_dft_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(input_.data()),
                                 reinterpret_cast<fftw_complex*>(output_.data()), FFTW_FORWARD,
                                 FFTW_MEASURE | FFTW_DESTROY_INPUT);
        // Measuring wrote over the input.
        std::copy(samples.begin(), samples.end(), input_.data());
    }
    ~BareTransform() { fftw_destroy_plan(plan_); }
    BareTransform(const BareTransform&) = delete;
    BareTransform& operator=(const BareTransform&) = delete;

    void run() {
        fftw_execute(plan_);
        benchmark::DoNotOptimize(output_.data());
    }

private:
    FftBuffer<std::complex<double>> input_;
    FftBuffer<std::complex<double>> output_;
    fftw_plan plan_ = nullptr;
};

// Measurements per row at the import's defaults (120 a minute, rows of 7.5 s): the
// row's own work (levels in dB, rounding) is shared by this many measurements.
constexpr std::int64_t kMeasurementsPerJob = 15;

// A job of f10k measurements from float samples in memory, each copied to where a
// reader writes them, then window, transform and levels.
class MeasurementsFromMemory {
public:
    explicit MeasurementsFromMemory(std::size_t n)
        : n_(n), job_(f10k_job(static_cast<std::int64_t>(n))), window_(blackman_window(n)), samples_(noise_samples(n)) {
        job_.measurement_list.assign(kMeasurementsPerJob, job_.measurement_list.front());
        source_ = placed_samples_source(spectrum_, samples_, window_);
        run();  // the measured plan of this size, made in the background
        wait_for_background_fft_planning();
    }

    void run() {
        benchmark::DoNotOptimize(import_f10k::measure_row(job_, job_, static_cast<std::int64_t>(n_), source_));
    }

private:
    std::size_t n_;
    AnalysisJob job_;
    std::vector<double> window_;
    std::vector<std::complex<float>> samples_;
    WindowedSpectrum spectrum_;
    kernel::SpectrumSource source_;
};

// A job of measurements of one recording in the page cache, through do_analysis.
class MeasurementsFromRecording {
public:
    MeasurementsFromRecording(std::size_t n, const std::filesystem::path& folder) : n_(static_cast<std::int64_t>(n)) {
        BandRecording spec;
        spec.sampling_rate_hz = 50 * n_;  // bins of 50 Hz
        spec.center_frequency_hz = 25 * n_;
        spec.frames = kMeasurementsPerJob * n_;
        spec.noise_rms = 1e-3;
        spec.carriers = {{1000000.0, 0.01, 0.0}};
        const auto path = folder / ("recording_" + std::to_string(n) + ".wav");
        write_band_recording(path, spec);
        job_ = f10k_job(n_);
        job_.file_format = SdrWavHeader(path.string()).format.value_or("");
        job_.measurement_list.clear();
        for (std::int64_t m = 0; m < kMeasurementsPerJob; ++m) job_.measurement_list.push_back({Chunk{path.string(), m * n_, n_}});
        work_data_.emplace(job_);
        run();
        wait_for_background_fft_planning();
    }

    void run() { benchmark::DoNotOptimize(import_f10k::do_analysis(job_, *work_data_)); }

private:
    std::int64_t n_;
    AnalysisJob job_;
    std::optional<KernelWorkData> work_data_;
};

void print_measurement_against_transform() {
    constexpr double kGoal = 1.5;
    constexpr int kRounds = 25;
    const auto folder = std::filesystem::temp_directory_path() / ("brellix-kernel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("\nOne f10k measurement against the bare out-of-place transform, %d interleaved rounds: best\n"
                "times, their ratio, and the median of the ratios within each round\n",
                kRounds);
    std::printf("%8s %13s %15s %7s %7s %6s %18s %7s %7s\n", "N", "transform_us", "measurement_us", "ratio", "median",
                "goal", "from_recording_us", "ratio", "median");
    for (const std::size_t n : {std::size_t{40000}, std::size_t{200000}}) {
        MeasurementsFromMemory measurement(n);
        MeasurementsFromRecording recorded(n, folder);
        BareTransform transform(n);  // after the program's plan of n: the same plan
        // Both time whole jobs: one measurement is a fifteenth of one.
        const double per_job = static_cast<double>(kMeasurementsPerJob);
        const auto seconds = seconds_per_call(
            {[&] { transform.run(); }, [&] { measurement.run(); }, [&] { recorded.run(); }}, kRounds);
        const double floor = best_of(seconds, 0);
        const double measurement_seconds = best_of(seconds, 1) / per_job;
        const double ratio = measurement_seconds / floor;
        const double recorded_seconds = best_of(seconds, 2) / per_job;
        std::printf("%8zu %13s %15s %7s %7s %6s %18s %7s %7s  %s\n", n, fixed_text(floor * 1e6, 1).c_str(),
                    fixed_text(measurement_seconds * 1e6, 1).c_str(), fixed_text(ratio, 2).c_str(),
                    fixed_text(median_ratio(seconds, 1, 0) / per_job, 2).c_str(), ("<=" + fixed_text(kGoal, 1)).c_str(),
                    fixed_text(recorded_seconds * 1e6, 1).c_str(), fixed_text(recorded_seconds / floor, 2).c_str(),
                    fixed_text(median_ratio(seconds, 2, 0) / per_job, 2).c_str(),
                    ratio <= kGoal ? "goal met" : "GOAL NOT MET");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brellix

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    brellix::print_measurement_against_transform();
    return 0;
}
