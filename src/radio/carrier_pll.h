#pragma once
// Synchronous AM: a carrier loop locked to the received carrier, carried from
// block to block across the overlapping IF blocks. "SAM" acquires with the widest
// loop and narrows in steps while the measured frequency stays steady; "FSAM"
// holds the frequency at the user's carrier offset and follows only the phase.
// Units: phase in half-turns, frequency in half-turns per sample, error in radians.

#include <complex>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace brellix {

struct CarrierLoopState {
    bool started = false;
    double phase = 0.0;
    double freq = 0.0;
    double freq_avg = 0.0;
    double phase_difference = 0.0;
    // Shared with the look-ahead copy that runs over the trailing overlap.
    std::shared_ptr<std::vector<double>> fo_hist;
    int lock_level = 0;
    bool locked = false;
};

// Once per second of "SAM" blocks: the loop's frequency in Hz and its lock state.
struct CarrierLoopReport {
    double frequency_hz = 0.0;
    bool locked = false;
};

class SyncAmDetector {
public:
    using Complex = std::complex<double>;
    static constexpr int lock_levels = 6;

    // Playback start: a fresh loop state (created at the first block), counters 0.
    void reset();

    // Rates of the stage: half the IF rate (the frequency unit) and blocks per second.
    void set_rates(int sample_rate_if_half, int blocks_per_second);
    // The "FSAM" frequency, and the live loop's frequency when it exists.
    void set_fixed_frequency(double fixed_freq);
    // "FSAM" (fixed frequency) or "SAM" (acquiring) from the next block on.
    void set_fixed(bool fixed) { fixed_ = fixed; }
    // The overlap at each end of the blocks to come.
    void set_overlap(std::size_t overlap) { overlap_ = overlap; }

    // One IF block (x·conj(v) + 1 per sample); `in` and `out` may be the same span.
    void process(std::span<const Complex> in, std::span<Complex> out);
    // The report of the last block, when it completed a second of "SAM" blocks.
    const std::optional<CarrierLoopReport>& report() const { return report_; }

    const CarrierLoopState& state() const { return state_; }

private:
    void run_loop(std::span<Complex> data, CarrierLoopState& state) const;
    std::optional<CarrierLoopReport> count_report();

    CarrierLoopState state_;
    bool have_state_ = false;  // false until the first reset
    bool fixed_ = false;
    std::size_t overlap_ = 0;
    std::optional<CarrierLoopReport> report_;
    // The last core samples of the previous block, already detected: they stand
    // in for the next block's leading overlap.
    bool have_phase_in_data_ = false;
    std::vector<Complex> phase_in_data_;
    double fixed_freq_ = 0.0;
    int sample_rate_if_half_ = 0;
    int blocks_per_second_ = 20;
    double frequency_sum_ = 0.0;
    int frequency_count_ = 0;
    int lock_count_ = 0;
    std::optional<std::vector<double>> frequency_history_;
};

}  // namespace brellix
