#pragma once
// In-memory recordings and job builders for the kernel and calibration tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/import_jobs.h"
#include "analysis/kernel_common.h"
#include "recording/sample_reader.h"

namespace brellix::test {

// A recording held in memory that notes what its user asked of it.
class MemoryReader : public SampleReader {
public:
    explicit MemoryReader(std::vector<std::complex<float>> samples, std::size_t columns = 2)
        : samples_(std::move(samples)), columns_(columns) {}

    std::int64_t frames() const override { return static_cast<std::int64_t>(samples_.size()); }
    void seek(std::int64_t frame_pos) override {
        seeks.push_back(frame_pos);
        position_ = frame_pos;
    }
    SampleBlock read(std::int64_t frame_count, bool = false) override {
        SampleBlock block;
        block.columns = columns_;
        for (std::int64_t i = 0; i < frame_count; ++i) {
            const auto sample = samples_.at(static_cast<std::size_t>(position_ + i));
            block.values.push_back(sample.real());
            block.values.push_back(sample.imag());
            // A second channel's values, which the loader must leave out.
            for (std::size_t c = 2; c < columns_; ++c) block.values.push_back(-99.0f);
        }
        position_ += frame_count;
        return block;
    }
    void close() override { ++*closes; }

    std::vector<std::int64_t> seeks;
    std::shared_ptr<int> closes = std::make_shared<int>(0);

private:
    std::vector<std::complex<float>> samples_;
    std::size_t columns_;
    std::int64_t position_ = 0;
};

// Installs a recording as the work data's open reader under `path`.
inline MemoryReader& install_reader(SampleLoaderState& work_data, const std::string& path,
                                    std::vector<std::complex<float>> samples) {
    auto reader = std::make_unique<MemoryReader>(std::move(samples));
    MemoryReader& kept = *reader;
    work_data.current_filepath = path;
    work_data.file = std::move(reader);
    return kept;
}

// `count` back-to-back measurements of `frames` frames from the start of `path`.
inline std::vector<Measurement> consecutive_measurements(const std::string& path, std::int64_t count,
                                                         std::int64_t frames) {
    std::vector<Measurement> list;
    for (std::int64_t i = 0; i < count; ++i) list.push_back({Chunk{path, i * frames, frames}});
    return list;
}

// A complex tone: amplitude, frequency in Hz and phase in radians.
struct Tone {
    double amplitude = 0.0;
    double frequency_hz = 0.0;
    double phase = 0.0;
};

// The sum of tones sampled at `sampling_rate_hz`, plus optional complex Gaussian
// noise of the given deviation per component (fixed seed).
std::vector<std::complex<float>> tone_samples(std::size_t count, double sampling_rate_hz,
                                              const std::vector<Tone>& tones, double noise = 0.0,
                                              unsigned seed = 1);

// A tone exactly on transform bin m of n points (m from −n/2 to n/2 − 1).
std::vector<std::complex<float>> tone_on_bin(std::size_t n, std::int64_t m, double amplitude);

// A spectrum source over magnitude spectra held in memory, handed to the kernel as
// the powers |X|² it takes.
inline kernel::SpectrumSource memory_spectra(const std::vector<std::vector<double>>& spectra) {
    auto powers = std::make_shared<std::vector<double>>();
    return [&spectra, powers](std::size_t index, kernel::BinRange) {
        const std::vector<double>& magnitudes = spectra.at(index);
        powers->resize(magnitudes.size());
        std::transform(magnitudes.begin(), magnitudes.end(), powers->begin(), [](double v) { return v * v; });
        return Outcome<std::span<double>>::success(std::span<double>(*powers));
    };
}

// A medium-wave job on a spectrum of 4000 bins of 500 Hz (p = 2) whose bin 0 lies at
// 100 kHz: 10 kHz raster 500 to 1710 kHz, 9 kHz raster 531 to 1701 kHz.
AnalysisJob medium_wave_job(std::string_view method, std::int64_t measurements = 1);

// The spectrum bin of a frequency in kHz in medium_wave_job's spectrum.
inline std::int64_t mw_bin(double khz) { return static_cast<std::int64_t>(std::lround((khz - 100.0) * 2.0)); }

// A level as the kernels store it: 20·log10(amplitude) to 0.1 dB.
double level_of(double amplitude);

}  // namespace brellix::test
