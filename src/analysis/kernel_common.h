#pragma once
// The pieces the channel level kernels share: the work data set-up, the spectrum of
// each measurement, the geometry checks, raster maxima, 1-kHz piece maxima, noise
// floors and the levels in dB.
//
// Each kernel is split in two: do_analysis (samples from the recordings → spectra)
// and measure_row (spectra → levels), so the numeric part runs on spectra given in
// memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/import_jobs.h"
#include "platform/outcome.h"

namespace brellix::kernel {

// Spectrum bins first ≤ i < last.
struct BinRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The centred power spectrum |X|² of measurement `index` of a job. The bins of
// `needed` are valid; the kernel may change them (off-channel includes). Kernels
// only compare bins and take the root of the values they keep: the root is monotone
// and correctly rounded, so the levels are those of the magnitudes, at one root per
// kept value instead of one per bin.
using SpectrumSource = std::function<Outcome<std::span<double>>(std::size_t index, BinRange needed)>;

// First call on a work data: reader state emptied and the window of the job's
// fft_frames points made; later calls keep both.
Status prepare_work_data(KernelWorkData& work_data, const AnalysisJob& job);

// Spectra of the job's measurements, read through load_data and windowed with the
// work data's window.
SpectrumSource recorded_spectra(const AnalysisJob& job, KernelWorkData& work_data);

// The numeric part of a kernel: the row from the spectra of the job's measurements,
// with the import's parameters from `params` (the work data's first job).
using MeasureRow = Outcome<AnalysisRowRecord> (*)(const AnalysisJob& job, const AnalysisJob& params,
                                                  std::int64_t spectrum_length, const SpectrumSource& spectra);

// A kernel's do_analysis: prepares the work data, then measures the job's recorded spectra.
Outcome<AnalysisRowRecord> analyse_recorded_job(const AnalysisJob& job, KernelWorkData& work_data,
                                                MeasureRow measure_row);

// A channel raster in the spectrum: channel k's centre bin is first_slot + k·step.
struct Raster {
    std::string_view name;  // for messages: "10 kHz", "9 kHz", ...
    std::int64_t first_slot = 0;
    std::int64_t last_slot = 0;
    std::int64_t channels = 0;
    std::int64_t step = 1;
};

// Values of the strided run first_slot, first_slot + step, … up to and including last_slot.
std::int64_t run_length(const Raster& raster);

// Half-width h = int(dbw_width_multiplier / 2) of the signal search.
Outcome<std::int64_t> signal_half_width(const ParameterNumber& dbw_width_multiplier);

// Checks that every bin a kernel reads lies in the spectrum, and collects the range
// of bins it needs.
class Geometry {
public:
    explicit Geometry(std::int64_t spectrum_length) : n_(spectrum_length) {}

    // The raster's run must give one value per channel.
    void channel_count(const Raster& raster);
    // Bins first … last_inclusive.
    void reads(std::int64_t first, std::int64_t last_inclusive, std::string_view what);
    // Channel centres with ±h bins.
    void channel_search(const Raster& raster, std::int64_t h);
    // 1-kHz pieces of p bins from 5 kHz below the first to 5 kHz beyond the last
    // channel, and noise groups of ±b pieces around every channel.
    void pieces(const Raster& raster, std::int64_t p, std::int64_t b, std::int64_t piece_step);
    void off_channel_includes(const std::vector<OffChannelInclude>& includes);
    void fail(std::string problem);

    // The first problem found, as the text of a failed outcome.
    std::optional<std::string> problem() const;
    BinRange needed() const { return {lowest_, highest_ + 1}; }

private:
    std::int64_t n_;
    std::int64_t lowest_ = 0;
    std::int64_t highest_ = -1;
    bool any_read_ = false;
    std::optional<std::string> problem_;
};

// Reads the optional values of a job, remembering the first one that is missing.
class JobValues {
public:
    template <typename T>
    T get(const std::optional<T>& value, std::string_view key) {
        if (value) return *value;
        if (!missing_) missing_ = std::string(key);
        return T{};
    }
    // "The analysis job has no <key>" for the first missing value.
    std::optional<std::string> problem() const;

private:
    std::optional<std::string> missing_;
};

// The kernels' failure when a raster's run has another length than its channel count.
std::string array_size_mismatch_message(std::int64_t dstlen, std::int64_t srclen, std::int64_t fft_frames,
                                        std::int64_t fft_measurements_per_khz, std::int64_t fft_result_len,
                                        const ParameterNumber& dbw_width_multiplier);

// sum[k] += √(largest of the 2h + 1 bins around channel k's centre) / m.
void add_channel_maxima(std::span<const double> spectrum, const Raster& raster, std::int64_t h, double m,
                        std::vector<double>& sum);
// sum[k] += √(channel k's centre bin) / m.
void add_channel_centres(std::span<const double> spectrum, const Raster& raster, double m,
                         std::vector<double>& sum);
// Maxima of the 1-kHz pieces of p bins starting 5 kHz below the first channel, up
// to the piece starting 5 kHz above the last one, into `pieces` (resized, so one
// vector serves every measurement of a job).
void piece_maxima(std::span<const double> spectrum, const Raster& raster, std::int64_t p,
                  std::vector<double>& pieces);
// sum[k] += √(smallest of the pieces c − b … c + b, c = 5 + k·piece_step) / m.
void add_noise_floors(const std::vector<double>& pieces, std::int64_t piece_step, std::int64_t b,
                      std::int64_t channels, double m, std::vector<double>& sum);
// √(smallest piece): the lowest noise level of a measurement.
double lowest_piece_level(const std::vector<double>& pieces);

// A kernel's accumulation over the measurements of a job: `add` runs on the
// spectrum of each measurement in turn (bins of `needed` valid); the first
// spectrum that cannot be read ends it with its failure.
Status for_each_spectrum(const AnalysisJob& job, const SpectrumSource& spectra, BinRange needed,
                         const std::function<void(std::span<double> spectrum)>& add);

// The sums of one channel raster over a job's measurements, each measurement's
// part divided by the measurement count m: every channel's signal maximum and
// its noise floor.
struct RasterSums {
    explicit RasterSums(const Raster& raster) : signal(static_cast<std::size_t>(raster.channels), 0.0),
                                                noise(static_cast<std::size_t>(raster.channels), 0.0) {}
    // One measurement: the maxima within +-h bins of the channel centres, the
    // maxima of the 1-kHz pieces of p bins, and the floors of +-b pieces around
    // every channel (piece_step pieces apart). Answers the measurement's lowest
    // piece level.
    double add(std::span<const double> spectrum, const Raster& raster, std::int64_t h, std::int64_t p, std::int64_t b,
               std::int64_t piece_step, double m);

    std::vector<double> signal;
    std::vector<double> noise;
    std::vector<double> pieces;  // of the last measurement, kept for the next one's use of the memory
};

// Raises bin dst to bin src where that is larger, entry by entry.
void apply_off_channel_includes(std::span<double> spectrum, const std::vector<OffChannelInclude>& includes);

std::vector<double> scaled(const std::vector<double>& values, double factor);
// Levels rounded to 0.1 dB, halves to even.
std::vector<double> rounded_levels(const std::vector<double>& levels);
double rounded_level(double level);

// The end of a row for one raster: the summed signal and noise levels scaled by
// the job's factor and in dB (before rounding: averages are taken from these).
struct RowLevelsDbm {
    std::vector<double> signal;
    std::vector<double> noise;
};
RowLevelsDbm row_levels_dbm(const std::vector<double>& signal_sum, const std::vector<double>& noise_sum,
                            double scale_factor);
// Records the row's levels of one analysis, rounded as the data file keeps them.
void record_levels(AnalysisRowRecord& record, std::string analysis_name, const RowLevelsDbm& levels);

// Mean of the counted levels, none when nothing counted.
struct LevelAverage {
    double total = 0.0;
    std::int64_t count = 0;
    void add(double level) {
        total += level;
        ++count;
    }
    std::optional<double> rounded_mean() const;
};

// Channel frequencies (kHz) counted for the row averages: on the 9 kHz raster
// (531 kHz origin) but not a multiple of 10, or a multiple of 10 but not on it.
bool counts_for_9k_average(std::int64_t frequency_khz);
bool counts_for_10k_average(std::int64_t frequency_khz);

// The leading keys of a row record, copied from its job.
AnalysisRowRecord row_record_for(const AnalysisJob& job);

}  // namespace brellix::kernel
