/*
 * Generates repeatable test input: sums of tones with optional seeded noise, single tones exactly
 * on a transform bin, and a filled-in medium-wave job. A global GoogleTest environment switches
 * the transform planning to estimates before the first test runs. Signals are computed in double
 * and narrowed to float at the end.
 */
#include "analysis_fixtures.h"

#include <random>

#include "platform/number_text.h"
#include "signal/fft.h"

namespace brellix::test {

namespace {

// Kernel tests use many sizes once each: measuring plans would only cost time.
class EstimatedPlans : public ::testing::Environment {
public:
    void SetUp() override { set_fft_planning(FftPlanning::estimate); }
};

// Registered during static initialisation, ahead of the test run. GoogleTest owns the object, so
// nothing here deletes it.
[[maybe_unused]] const auto* const estimated_plans = ::testing::AddGlobalTestEnvironment(new EstimatedPlans);

}  // namespace

std::vector<std::complex<float>> tone_samples(std::size_t count, double sampling_rate_hz,
                                              const std::vector<Tone>& tones, double noise, unsigned seed) {
    std::vector<std::complex<double>> sum(count);
    for (const Tone& tone : tones) {
        // Phase steps by rotation, renewed exactly every block to bound the error.
        const double cycles_per_sample = tone.frequency_hz / sampling_rate_hz;
        constexpr std::size_t block = 1024;
        const double step_angle = 2.0 * std::numbers::pi * cycles_per_sample;
        const std::complex<double> step = std::polar(1.0, step_angle);
        for (std::size_t start = 0; start < count; start += block) {
            // Whole turns are dropped before the angle is formed, which keeps it small and
            // accurate: 0.3 cycles per sample at start 1024 is 307.2 turns, so 0.2 remains.
            const double turns = std::fmod(cycles_per_sample * static_cast<double>(start), 1.0);
            std::complex<double> phasor = std::polar(tone.amplitude, 2.0 * std::numbers::pi * turns + tone.phase);
            const std::size_t end = std::min(count, start + block);
            for (std::size_t i = start; i < end; ++i) {
                sum[i] += phasor;
                phasor *= step;
            }
        }
    }
    std::vector<std::complex<float>> samples(count);
    std::mt19937 generator(seed);
    // The distribution needs a positive deviation; the 1.0 only satisfies that, as nothing is
    // drawn without noise and the seed then has no effect.
    std::normal_distribution<double> gaussian(0.0, noise > 0.0 ? noise : 1.0);
    for (std::size_t i = 0; i < count; ++i) {
        std::complex<double> value = sum[i];
        if (noise > 0.0) value += std::complex<double>(gaussian(generator), gaussian(generator));
        samples[i] = std::complex<float>(value);
    }
    return samples;
}

std::vector<std::complex<float>> tone_on_bin(std::size_t n, std::int64_t m, double amplitude) {
    std::vector<std::complex<float>> samples(n);
    const auto size = static_cast<std::int64_t>(n);
    for (std::int64_t k = 0; k < size; ++k) {
        // The remainder takes the sign of m * k, so size is added and reduced again: n = 8, m =
        // -3, k = 3 gives -9, then -1, then 7.
        const std::int64_t turns = ((m * k) % size + size) % size;  // exact phase in units of 1/n
        samples[static_cast<std::size_t>(k)] = std::complex<float>(
            std::polar(amplitude, 2.0 * std::numbers::pi * static_cast<double>(turns) / static_cast<double>(size)));
    }
    return samples;
}

// The channel counts and slots follow from the ranges and must change with them. With two bins per
// kHz from 100 kHz, 500 kHz is slot (500 - 100) * 2 = 800 and 1710 kHz is 3220; the 10 kHz raster
// has (1710 - 500) / 10 + 1 = 122 channels, the 9 kHz one (1701 - 531) / 9 + 1 = 131.
AnalysisJob medium_wave_job(std::string_view method, std::int64_t measurements) {
    AnalysisJob job;
    job.import_method = std::string(method);
    job.file_format = "memory";
    job.fft_frames = 4000;
    job.fft_measurements_per_khz = 2;
    job.dbw_width_multiplier = std::int64_t{3};
    job.noise_bandwidth_khz = 3;
    job.scale_factor = 1.0;
    job.frequency_range_10k_khz = FrequencyRangeKhz{500, 1710};
    job.num_channels_10k = 122;
    job.fft_first_slot_10k = 800;
    job.fft_last_slot_10k = 3220;
    job.frequency_range_9k_khz = FrequencyRangeKhz{531, 1701};
    job.num_channels_9k = 131;
    job.fft_first_slot_9k = 862;
    job.fft_last_slot_9k = 3202;
    job.off_channel_includes_index_10k = std::vector<OffChannelInclude>{};
    job.off_channel_includes_index_9k = std::vector<OffChannelInclude>{};
    job.index = 7;
    job.date = utc_time(2024, 3, 1, 20, 15, 7, 500000);
    job.new_block = true;
    // Reads fft_frames set above: three measurements start at frames 0, 4000 and 8000.
    job.measurement_list = consecutive_measurements("memory.wav", measurements, job.fft_frames);
    return job;
}

// An amplitude of 0.5 gives -6.02, stored as -6.0.
double level_of(double amplitude) { return round_decimals(20.0 * std::log10(amplitude), 1); }

}  // namespace brellix::test
