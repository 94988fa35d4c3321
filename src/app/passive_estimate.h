#pragma once
// The passive estimate of a recording's sampling-clock error. Medium-wave
// carriers sit very near the 9 kHz raster above 531 kHz; seen through a clock
// that runs fast or slow, the strongest lines near the raster points are shifted
// by an amount that grows with frequency. A few one-second spectra (1 Hz bins)
// are summed, the local maxima near the raster points are taken, the strongest
// tenth kept, and a straight line of shift over frequency is fitted while the
// worst-fitting lines are dropped one by one until ten remain.
//
// The transforms have as many points as the sampling rate (2 000 000 at 2 MHz):
// run the estimate on a worker (platform/background_call.h), never on the GUI thread.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace brellix::app {

// A sampling-clock correction: absolute in Hz plus linear in Hz per MHz; at f kHz
// it is absolute + linear × f / 1000 Hz.
struct ClockOffsetPair {
    double absolute_hz = 0.0;
    double linear_hz_per_mhz = 0.0;
    bool operator==(const ClockOffsetPair&) const = default;
};

// The band the estimate looks at: element 0 of the summed spectrum is the radio
// frequency index_offset Hz; hz_min and hz_max keep 10 kHz off the band edges.
struct PassiveBand {
    std::int64_t index_offset = 0;
    std::int64_t hz_min = 0;
    std::int64_t hz_max = 0;
};
PassiveBand passive_band(std::int64_t sample_rate, double center_frequency_hz);

// The raster 531 .. 1602 kHz in 9 kHz steps, in Hz, kept where f − 50 Hz and
// f + 51 Hz (the peak window and its neighbour) lie inside the usable band.
std::vector<std::int64_t> passive_raster(const PassiveBand& band);

// Sums the magnitudes of the Blackman-windowed one-second spectra, lowest
// frequency first (zero frequency at element fs / 2).
class SpectrumAccumulator {
public:
    explicit SpectrumAccumulator(std::int64_t sample_rate);
    // One block of fs frames, rows of (I, Q).
    void add_block(std::span<const float> iq_rows);
    const std::vector<double>& sum() const { return sum_; }

private:
    std::int64_t fs_;
    std::vector<double> window_;
    std::vector<double> sum_;
};

// Peaks near the raster points, as the estimate finds them.
struct RasterPeaks {
    std::vector<double> carrier_hz;  // where a line stands
    std::vector<double> slot_hz;     // the raster point it belongs to
    std::vector<double> level;       // its summed magnitude
};
// Every strict local maximum within ±50 Hz of each raster frequency, in the order
// found (ascending raster frequency, then ascending frequency).
RasterPeaks find_raster_peaks(std::span<const double> spectrum, const PassiveBand& band,
                              std::span<const std::int64_t> raster);
// Keeps the strongest tenth (all of them when fewer than ten), in their order.
RasterPeaks strongest_tenth(const RasterPeaks& peaks);

// How far the fit went: the final line, the peaks it used, the trims made.
struct TrimmedFit {
    ClockOffsetPair offsets;
    std::size_t peaks_used = 0;
    int trims = 0;
};
// Fits shift over frequency, drops the worst-fitting peak and fits again until
// ten or fewer remain (at least one is always dropped), then fits once more.
// Fails with fewer than three peaks, where no line is left to fit.
Outcome<TrimmedFit> trimmed_line_fit(RasterPeaks peaks);

// The estimate on a summed spectrum.
Outcome<ClockOffsetPair> estimate_from_spectrum(std::span<const double> spectrum, std::int64_t sample_rate,
                                                double center_frequency_hz);

// The whole estimate on `blocks` seconds of a recording from frame `offset`.
// Failures (a missing file, a read that fails or comes short, too few raster
// frequencies or carriers) are messages for the user. `cancelled` is checked
// between blocks.
Outcome<ClockOffsetPair> calculate_samping_rate_offset_passive(const std::string& filepath,
                                                               const std::string& file_format, std::int64_t offset,
                                                               int blocks, std::int64_t sample_rate,
                                                               double center_frequency_hz,
                                                               const std::atomic<bool>* cancelled = nullptr);

// Where the estimate measures.
struct PassiveEstimateInput {
    std::string filepath;
    std::string file_format;
    std::int64_t offset = 0;
    int blocks = 5;
    std::int64_t sample_rate = 0;
    double center_frequency_hz = 0.0;
};
Outcome<ClockOffsetPair> calculate_samping_rate_offset_passive(const PassiveEstimateInput& input,
                                                               const std::atomic<bool>* cancelled = nullptr);

}  // namespace brellix::app
