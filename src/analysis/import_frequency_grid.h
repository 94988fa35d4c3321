#pragma once
// The frequency grid of an import: the usable band of the recordings and, for each
// channel raster the method uses, its channels inside that band and the FFT bins of
// its first and last channel.

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "analysis/import_jobs.h"
#include "platform/outcome.h"

namespace brellix {

struct RasterFit {
    FrequencyRangeKhz range;     // first and last channel in kHz
    std::int64_t num_channels = 0;
    std::int64_t fft_first_slot = 0;
    std::int64_t fft_last_slot = 0;
    bool operator==(const RasterFit&) const = default;
};

struct FrequencyGrid {
    std::int64_t fft_frequency_start_hz = 0;        // S: frequency of FFT bin 0
    std::int64_t fft_first_full_usable_khz_hz = 0;  // U: lowest usable frequency
    std::int64_t fft_last_full_usable_khz_hz = 0;   // L: highest usable frequency
    std::optional<RasterFit> raster_10k, raster_9k;  // medium-wave methods
    std::optional<RasterFit> raster_fm;              // "ffm"
    std::optional<RasterFit> raster_sw;              // "f5k", "f1k"
};

struct GridInputs {
    std::string_view analysis_name;  // method code
    std::int64_t sampling_rate_hz = 0;
    std::int64_t center_frequency_hz = 0;
    double fft_resolution_hz = 0.0;
    std::int64_t khz_per_channel = 0;
    std::string_view calibration_method;
};

// The grid, or the refusal: medium wave outside the recording, too few 9 kHz
// channels for passive calibration, passive calibration with a method that has no
// medium-wave raster, or a raster without any channel in the usable band.
Outcome<FrequencyGrid> frequency_grid(const GridInputs& inputs);

// Stores the grid's keys (fft_frequency_start_hz, ..., frequency_range_10k_khz,
// num_channels_10k, fft_first_slot_10k, ...) into the import parameter set.
void store_frequency_grid(const FrequencyGrid& grid, nlohmann::ordered_json& parameters);

}  // namespace brellix
