#pragma once
// Removes neighbouring carriers from IF blocks: for each configured neighbour a
// passive loop tracks its carrier, its band filter measures the envelope, and the
// neighbour rebuilt as |filtered| × oscillator × factor is subtracted. Entries work
// one after the other, each on the previous one's result.

#include <complex>
#include <memory>
#include <span>
#include <vector>

#include "radio/if_filter.h"

namespace brellix {

struct EliminatorSetting {
    double offset_hz = 0.0;
    std::vector<std::complex<double>> taps;
    double factor = 0.0;
};

struct PassiveLoopState {
    bool started = false;
    double phase = 0.0;
    double freq = 0.0;
    double phase_difference = 0.0;
    std::shared_ptr<std::vector<double>> fo_hist;  // shared with the look-ahead copy
    int lock_level = 0;
};

struct EliminatorEntry {
    double pll_frequency_initial = 0.0;  // half-turns per sample
    std::vector<std::complex<double>> filter;
    double factor = 0.0;
    // Shared so that an unchanged entry of a rebuilt list keeps tracking.
    std::shared_ptr<std::vector<std::complex<double>>> phase_in_data_vco;
    std::shared_ptr<PassiveLoopState> pll_par;
    std::shared_ptr<IfFilter> band;  // the taps, ready for whole blocks
};

class NeighbourEliminator {
public:
    using Complex = std::complex<double>;
    static constexpr int lock_levels = 4;

    bool empty() const { return entries_.empty(); }
    const std::vector<EliminatorEntry>& entries() const { return entries_; }

    // A new list from the settings; an entry at the same position with the same
    // start frequency and taps keeps the old entry's loop and oscillator tail.
    void rebuild(const std::vector<EliminatorSetting>& settings, int sample_rate_if_half);

    void set_blocks_per_second(int blocks_per_second) { blocks_per_second_ = blocks_per_second; }

    // The overlap at each end of the blocks to come (from every start's block
    // plan): an entry whose carried oscillator tail has another length starts
    // tracking afresh.
    void set_overlap(std::size_t overlap);

    // One whole IF block; `in` and `out` may be the same span.
    void process(std::span<const Complex> in, std::span<Complex> out);
    // Every entry starts tracking afresh.
    void reset();
    // A playback start: the next block is not the continuation of the last one, so
    // every entry finds its neighbour's phase on that block (its primed history and
    // core) before it subtracts anything, and keeps its frequency and lock level.
    // `mirrored`: the block's samples before this one are the mirror image of
    // those after it (IqDataMessage::mirrored), 0 for none.
    void restart(std::size_t mirrored = 0) {
        acquire_next_ = true;
        mirrored_ = mirrored;
    }

    // The passive loop over `data`, its oscillator into `vco` (as long as `data`).
    void run_loop(std::span<const Complex> data, PassiveLoopState& state, double start_frequency,
                  std::span<Complex> vco) const;

private:
    // Locks the entry's loop on `data` (one whole block, mirrored up to sample
    // `mirrored`) and leaves it at the block's core with the oscillator of the
    // leading overlap in `vco`. Returns what the loop and the band filter take
    // from the block: `data`, or a copy with the neighbour's own past in place of
    // the mirrored samples.
    std::span<const Complex> acquire(EliminatorEntry& entry, std::span<const Complex> data, std::size_t mirrored,
                                     std::size_t overlap, std::span<Complex> vco);

    std::vector<EliminatorEntry> entries_;
    bool acquire_next_ = false;
    std::size_t mirrored_ = 0;
    int blocks_per_second_ = 20;
    std::size_t overlap_ = 0;
    std::vector<Complex> vco_;       // the joined oscillator of one block
    std::vector<Complex> filtered_;  // one block through an entry's band filter
    std::vector<Complex> acquisition_vco_;
    std::vector<Complex> extended_;  // a start block with the neighbour's past before the mirror point
};

}  // namespace brellix
