#include "radio/neighbour_eliminator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

#include "recording/quarvel_lib.h"

namespace brellix {
namespace {
constexpr std::array<double, NeighbourEliminator::lock_levels> bandwidths{5e-07, 2e-07, 1e-07, 5e-08};
constexpr std::array<double, NeighbourEliminator::lock_levels> thresholds{200.0, 20.0, 5.0, 3.0};
constexpr double variation_scale = 1000.0;
constexpr double step_down_margin = 1.5;
// Runs of the widest loop over a start block before it plays, from the measured
// frequency and phase: they let the loop settle on the block's modulation.
constexpr int acquisition_passes = 2;
// The neighbour is looked for this many correlation bins either side of the
// loop's frequency, in half-bin steps.
constexpr int search_bins = 3;

double half_turns_mod_2(double phase) {
    const double reduced = phase - 2.0 * std::floor(phase / 2.0);
    return reduced >= 2.0 ? 0.0 : reduced;
}

// The correlation of `data` with a carrier of `freq` half-turns per sample that
// has phase 0 at data[0]: a bin 2/size half-turns per sample wide, which other
// stations do not reach.
std::complex<double> correlation(std::span<const std::complex<double>> data, double freq) {
    const std::complex<double> step = std::polar(1.0, -std::numbers::pi * freq);
    std::complex<double> rotation = 1.0, sum = 0.0;
    for (std::size_t k = 0; k < data.size(); ++k) {
        sum += data[k] * rotation;
        // Renewed now and then: the recurrence must not drift in amplitude.
        rotation = (k % 1024 == 1023) ? std::polar(1.0, -std::numbers::pi * freq * static_cast<double>(k + 1))
                                      : rotation * step;
    }
    return sum;
}

// The neighbour's frequency near `freq` and its phase at data[0] (half-turns):
// the strongest of the correlation bins around it, then the turn between the
// two halves of `data` at that frequency.
std::pair<double, double> measure_carrier(std::span<const std::complex<double>> data, double freq) {
    const auto n = static_cast<double>(data.size());
    double best = freq, best_power = -1.0;
    for (int step = -2 * search_bins; step <= 2 * search_bins; ++step) {
        const double f = freq + static_cast<double>(step) / n;
        const double power = std::norm(correlation(data, f));
        if (power > best_power) {
            best_power = power;
            best = f;
        }
    }
    const std::size_t half = data.size() / 2;
    if (half > 0) {
        const std::complex<double> first = correlation(data.first(half), best);
        const std::complex<double> second = correlation(data.subspan(half, half), best);
        // The second half starts `half` samples later: its phase has moved on by
        // that many steps of the remaining offset.
        const std::complex<double> turn = second * std::polar(1.0, -std::numbers::pi * best * static_cast<double>(half)) *
                                          std::conj(first);
        if (turn != 0.0) best += std::arg(turn) / (std::numbers::pi * static_cast<double>(half));
    }
    const std::complex<double> sum = correlation(data, best);
    return {best, sum == 0.0 ? 0.0 : std::arg(sum) / std::numbers::pi};
}

void start_afresh(EliminatorEntry& entry, std::size_t overlap) {
    entry.phase_in_data_vco = std::make_shared<std::vector<std::complex<double>>>(overlap);
    entry.pll_par = std::make_shared<PassiveLoopState>();
}
}  // namespace

void NeighbourEliminator::rebuild(const std::vector<EliminatorSetting>& settings, int sample_rate_if_half) {
    std::vector<EliminatorEntry> rebuilt;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        EliminatorEntry entry;
        entry.pll_frequency_initial = settings[i].offset_hz / sample_rate_if_half;
        entry.filter = settings[i].taps;
        entry.factor = settings[i].factor;
        entry.band = std::make_shared<IfFilter>(entry.filter);
        if (i < entries_.size() && entries_[i].pll_frequency_initial == entry.pll_frequency_initial &&
            entries_[i].filter == entry.filter && entries_[i].phase_in_data_vco->size() == overlap_) {
            entry.phase_in_data_vco = entries_[i].phase_in_data_vco;
            entry.pll_par = entries_[i].pll_par;
        } else {
            start_afresh(entry, overlap_);
        }
        rebuilt.push_back(std::move(entry));
    }
    entries_ = std::move(rebuilt);
}

void NeighbourEliminator::set_overlap(std::size_t overlap) {
    overlap_ = overlap;
    for (EliminatorEntry& entry : entries_)
        if (entry.phase_in_data_vco->size() != overlap) start_afresh(entry, overlap);
}

void NeighbourEliminator::reset() {
    for (EliminatorEntry& entry : entries_) start_afresh(entry, overlap_);
}

void NeighbourEliminator::run_loop(std::span<const Complex> data, PassiveLoopState& state, double start_frequency,
                                   std::span<Complex> vco) const {
    if (!state.started) {
        state = PassiveLoopState{};
        state.started = true;
        state.freq = start_frequency;
    }
    const double bw = bandwidths[static_cast<std::size_t>(state.lock_level)];
    const auto result = quarvel_lib::pll_core_passive(data, bw, state.freq, state.phase, state.phase_difference, vco);
    if (!state.fo_hist) {
        state.fo_hist =
            std::make_shared<std::vector<double>>(static_cast<std::size_t>(blocks_per_second_) * 10, result.freq);
    } else {
        // Oldest out, newest in: a rotation keeps the history's memory.
        auto& h = *state.fo_hist;
        std::rotate(h.begin(), h.begin() + 1, h.end());
        h.back() = result.freq;
        const double oldest = std::accumulate(h.begin(), h.begin() + 10, 0.0);
        const double newest = std::accumulate(h.end() - 11, h.end() - 1, 0.0);
        const double variation = std::abs(oldest - newest) * variation_scale;
        const double threshold = thresholds[static_cast<std::size_t>(state.lock_level)];
        if (state.lock_level > 0 && variation > threshold * step_down_margin) --state.lock_level;
        else if (state.lock_level < lock_levels - 1 && variation < threshold) ++state.lock_level;
    }
    state.phase = result.phase;
    state.freq = result.freq;
    state.phase_difference = result.phase_difference;
}

std::span<const NeighbourEliminator::Complex> NeighbourEliminator::acquire(EliminatorEntry& entry,
                                                                        std::span<const Complex> data,
                                                                        std::size_t mirrored, std::size_t overlap,
                                                                        std::span<Complex> vco) {
    PassiveLoopState& state = *entry.pll_par;
    if (!state.started) {
        state = PassiveLoopState{};
        state.started = true;
        state.freq = entry.pll_frequency_initial;
    }
    // The loop runs over the block's recorded samples again and again, each time
    // wound back to the first of them: it comes to the core locked, so the first
    // block played is already free of the neighbour (and the level control does
    // not take its gain from the neighbour). Only the state's phase and frequency
    // learn from it; lock level and frequency history stay.
    const std::span<const Complex> recorded = data.subspan(mirrored);
    auto [freq, phase] = measure_carrier(recorded, state.freq);
    const auto length = static_cast<double>(recorded.size());
    acquisition_vco_.resize(recorded.size());
    for (int pass = 0; pass < acquisition_passes; ++pass) {
        const auto r = quarvel_lib::pll_core_passive(recorded, bandwidths[0], freq, phase, 0.0, acquisition_vco_);
        freq = r.freq;
        phase = half_turns_mod_2(r.phase - freq * length);
    }
    std::span<const Complex> tracked = data;
    if (mirrored > 0) {
        // The mirrored samples hold the neighbour at the mirrored frequency. The
        // loop and the band filter get the neighbour's own way back in time
        // instead: the recorded samples reversed and conjugated (each frequency
        // stays), turned so that the neighbour's phase goes on at the mirror point.
        extended_.assign(data.begin(), data.end());
        const Complex turn = std::polar(1.0, 2.0 * std::numbers::pi * phase);
        for (std::size_t i = 0; i < mirrored; ++i) extended_[i] = std::conj(data[2 * mirrored - i]) * turn;
        tracked = extended_;
        phase = half_turns_mod_2(phase - freq * static_cast<double>(mirrored));
    }
    const double bw = bandwidths[static_cast<std::size_t>(state.lock_level)];
    const auto r = quarvel_lib::pll_core_passive(tracked.first(overlap), bw, freq, phase, 0.0, vco.first(overlap));
    state.phase = r.phase;
    state.freq = r.freq;
    state.phase_difference = r.phase_difference;
    return tracked;
}

void NeighbourEliminator::process(std::span<const Complex> in, std::span<Complex> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    const bool acquire_all = std::exchange(acquire_next_, false);
    std::size_t mirrored = std::exchange(mirrored_, 0);
    if (entries_.empty()) return;
    const std::size_t length = out.size();
    const std::size_t overlap = std::min(overlap_, length / 2);
    set_overlap(overlap);
    const std::size_t core = length - 2 * overlap;
    if (!acquire_all || 2 * mirrored >= length) mirrored = 0;
    vco_.resize(length);
    filtered_.resize(length);
    const std::span<Complex> vco(vco_);
    for (EliminatorEntry& entry : entries_) {
        PassiveLoopState& state = *entry.pll_par;
        std::span<const Complex> tracked = out;
        if (acquire_all || !state.started) tracked = acquire(entry, out, mirrored, overlap, vco);
        else std::copy(entry.phase_in_data_vco->begin(), entry.phase_in_data_vco->end(), vco.begin());
        run_loop(tracked.subspan(overlap, core), state, entry.pll_frequency_initial, vco.subspan(overlap, core));
        // The trailing overlap moves a copy of the loop, not the loop: only the
        // shared frequency history learns from it.
        PassiveLoopState look_ahead = state;
        if (overlap > 0)
            run_loop(tracked.subspan(length - overlap), look_ahead, entry.pll_frequency_initial,
                     vco.subspan(length - overlap));
        std::copy_n(vco.begin() + static_cast<std::ptrdiff_t>(length - 2 * overlap), overlap,
                    entry.phase_in_data_vco->begin());

        entry.band->process(tracked, filtered_);
        // A mirrored sample loses the neighbour of its mirror image.
        for (std::size_t i = 0; i < mirrored; ++i)
            out[i] -= std::abs(filtered_[2 * mirrored - i]) * vco[2 * mirrored - i] * entry.factor;
        for (std::size_t i = mirrored; i < length; ++i) out[i] -= std::abs(filtered_[i]) * vco[i] * entry.factor;
    }
}

}  // namespace brellix
