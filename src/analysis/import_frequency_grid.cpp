/*
 * Derives from sampling rate and center frequency which part of a recording is usable, and fits
 * the channel rasters of the import method into it. frequency_grid cuts a margin off both band
 * edges, clips each raster to what is left and converts its end channels to FFT bins.
 * store_frequency_grid then writes the result under keys whose suffix names the raster.
 */
#include "analysis/import_frequency_grid.h"

#include "analysis/import_constants.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

constexpr std::int64_t kMediumWaveLowHz = 530000;
constexpr std::int64_t kMediumWaveHighHz = 1710000;
// Applies to the 9 kHz raster after clipping.
constexpr std::int64_t kPassiveMinimumChannels = 10;

std::string mhz_text(std::int64_t hz) { return fixed_text(static_cast<double>(hz) / 1000000.0, 3); }

// Channels a, a + k, ... b of a raster that lie inside [U, L].
RasterFit fit_raster(std::int64_t a, std::int64_t b, std::int64_t k, std::int64_t U, std::int64_t L,
                     std::int64_t S, double resolution_hz) {
    RasterFit fit;
    std::int64_t first = a;
    const std::int64_t low_khz = floor_div(U, 1000);
    // Rounds the distance up to whole channel steps, so the channel stays on the raster: from 531
    // with a 9 kHz step, a lower limit of 541 gives (10 + 8) / 9 * 9 = 18 and the first channel
    // 549.
    if (first < low_khz) first += (low_khz - first + k - 1) / k * k;
    std::int64_t last = b;
    const std::int64_t high_khz = floor_div(L, 1000);
    // The mirror case moves down: 1701 with an upper limit of 1695 becomes 1692.
    if (last > high_khz) last -= (last - high_khz + k - 1) / k * k;
    // When no channel fits, first ends up above last; check_has_channels recognises an empty
    // raster by that.
    fit.range = {first, last};
    // int() of a true division: truncation toward zero, also below zero.
    fit.num_channels =
        static_cast<std::int64_t>(static_cast<double>(last - first) / static_cast<double>(k)) + 1;
    // Bins are counted from S: channel 531 kHz with S = 400000 Hz and 100 Hz per bin is slot 1310.
    fit.fft_first_slot = static_cast<std::int64_t>(static_cast<double>(first * 1000 - S) / resolution_hz);
    fit.fft_last_slot = static_cast<std::int64_t>(static_cast<double>(last * 1000 - S) / resolution_hz);
    return fit;
}

Status check_has_channels(const RasterFit& fit, std::string_view raster_name, std::int64_t U, std::int64_t L) {
    if (fit.range.last >= fit.range.first) return succeeded();
    return failed("Error: No channel of the " + std::string(raster_name) +
                  " raster lies in the usable frequency range of the recording (" + mhz_text(U) + "-" +
                  mhz_text(L) + " MHz)");
}

// Rasters share one key layout and differ only in the suffix, so a new raster needs a suffix of
// its own.
void store_fit(const RasterFit& fit, std::string_view suffix, nlohmann::ordered_json& parameters) {
    const std::string s(suffix);
    parameters["frequency_range_" + s + "_khz"] = {{"first", fit.range.first}, {"last", fit.range.last}};
    parameters["num_channels_" + s] = fit.num_channels;
    parameters["fft_first_slot_" + s] = fit.fft_first_slot;
    parameters["fft_last_slot_" + s] = fit.fft_last_slot;
}

}  // namespace

Outcome<FrequencyGrid> frequency_grid(const GridInputs& in) {
    using Result = Outcome<FrequencyGrid>;
    const bool fm = in.analysis_name == ImportMethod::CARRIER_FM;
    const bool medium_wave = is_medium_wave_method(in.analysis_name);
    const double R = static_cast<double>(in.sampling_rate_hz);
    const double C = static_cast<double>(in.center_frequency_hz);
    FrequencyGrid grid;
    const auto S = static_cast<std::int64_t>(C - R / 2);
    const std::int64_t step = fm ? 100000 : 1000;
    const std::int64_t margin = fm ? 500000 : 10000;
    // The next whole step strictly above S; an S already on a step still moves up by one. S =
    // 400000 with a 1000 Hz step gives F = 401000 and U = 411000. The loop below lifts a negative
    // start to 0, as real channels have no negative frequency.
    std::int64_t F = S - floor_mod(S, step) + step;
    while (F < 0) F += step;
    const std::int64_t U = F + margin;
    const auto E = static_cast<std::int64_t>(C + R / 2);
    // Rounded down before the margin is taken off: E = 1600500 gives L = 1590000 for a 1000 Hz
    // step.
    const std::int64_t L = (E - floor_mod(E, step)) - margin;
    grid.fft_frequency_start_hz = S;
    grid.fft_first_full_usable_khz_hz = U;
    grid.fft_last_full_usable_khz_hz = L;

    if (in.calibration_method == CalibrationMethod::PASSIVE && !medium_wave)
        return Result::failure("Error: Passive calibration needs a medium wave import method");

    // This first test only asks whether the usable band touches medium wave at all; a partial
    // overlap goes on and is clipped per raster.
    if (medium_wave) {
        if (U > kMediumWaveHighHz || L < kMediumWaveLowHz)
            return Result::failure("Error: Medium Wave not in frequency range of recording (" + mhz_text(U) + "-" +
                                   mhz_text(L) + " MHz)");
        grid.raster_10k = fit_raster(500, 1710, 10, U, L, S, in.fft_resolution_hz);
        grid.raster_9k = fit_raster(531, 1701, 9, U, L, S, in.fft_resolution_hz);
        // Counts both ends: 531 to 612 kHz is (81 + 9) / 9 = 10 channels and passes, 531 to 603
        // kHz is 9 and is refused. An empty raster is caught here as well, so with passive
        // calibration the bandwidth message comes before the one about missing channels.
        if (in.calibration_method == CalibrationMethod::PASSIVE &&
            floor_div(grid.raster_9k->range.last - grid.raster_9k->range.first + 9, 9) < kPassiveMinimumChannels)
            return Result::failure("Error: Available bandwidth is too small to support passive calibration");
        // Both rasters are measured by every medium-wave kernel (one for its levels,
        // the other for its averages), so each needs a channel.
        if (Status ok = check_has_channels(*grid.raster_10k, "10 kHz", U, L); !ok) return Result::failure(ok.message());
        if (Status ok = check_has_channels(*grid.raster_9k, "9 kHz", U, L); !ok) return Result::failure(ok.message());
    } else if (fm) {
        grid.raster_fm = fit_raster(76000, 108000, in.khz_per_channel, U, L, S, in.fft_resolution_hz);
        if (Status ok = check_has_channels(*grid.raster_fm, "FM", U, L); !ok) return Result::failure(ok.message());
    } else {
        // Taken by every method that is neither medium wave nor FM.
        grid.raster_sw = fit_raster(0, 40000, in.khz_per_channel, U, L, S, in.fft_resolution_hz);
        if (Status ok = check_has_channels(*grid.raster_sw, "short wave", U, L); !ok)
            return Result::failure(ok.message());
    }
    return Result::success(grid);
}

void store_frequency_grid(const FrequencyGrid& grid, nlohmann::ordered_json& parameters) {
    parameters["fft_frequency_start_hz"] = grid.fft_frequency_start_hz;
    parameters["fft_first_full_usable_khz_hz"] = grid.fft_first_full_usable_khz_hz;
    parameters["fft_last_full_usable_khz_hz"] = grid.fft_last_full_usable_khz_hz;
    // Only rasters the method uses are written; keys of the others are left as they are in the
    // parameter set.
    if (grid.raster_10k) store_fit(*grid.raster_10k, "10k", parameters);
    if (grid.raster_9k) store_fit(*grid.raster_9k, "9k", parameters);
    if (grid.raster_fm) store_fit(*grid.raster_fm, "fm", parameters);
    if (grid.raster_sw) store_fit(*grid.raster_sw, "sw", parameters);
}

}  // namespace brellix
