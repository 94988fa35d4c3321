#include "radio/neighbour_eliminator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "recording/quarvel_lib.h"

namespace brellix {
namespace {
constexpr std::array<double, NeighbourEliminator::lock_levels> bandwidths{5e-07, 2e-07, 1e-07, 5e-08};
constexpr std::array<double, NeighbourEliminator::lock_levels> thresholds{200.0, 20.0, 5.0, 3.0};
constexpr double variation_scale = 1000.0;
constexpr double step_down_margin = 1.5;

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

void NeighbourEliminator::process(std::span<const Complex> in, std::span<Complex> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    if (entries_.empty()) return;
    const std::size_t length = out.size();
    const std::size_t overlap = std::min(overlap_, length / 2);
    set_overlap(overlap);
    const std::size_t core = length - 2 * overlap;
    vco_.resize(length);
    filtered_.resize(length);
    const std::span<Complex> vco(vco_);
    for (EliminatorEntry& entry : entries_) {
        PassiveLoopState& state = *entry.pll_par;
        std::copy(entry.phase_in_data_vco->begin(), entry.phase_in_data_vco->end(), vco.begin());
        run_loop(out.subspan(overlap, core), state, entry.pll_frequency_initial, vco.subspan(overlap, core));
        // The trailing overlap moves a copy of the loop, not the loop: only the
        // shared frequency history learns from it.
        PassiveLoopState look_ahead = state;
        if (overlap > 0)
            run_loop(out.subspan(length - overlap), look_ahead, entry.pll_frequency_initial,
                     vco.subspan(length - overlap));
        std::copy_n(vco.begin() + static_cast<std::ptrdiff_t>(length - 2 * overlap), overlap,
                    entry.phase_in_data_vco->begin());

        entry.band->process(out, filtered_);
        for (std::size_t i = 0; i < length; ++i) out[i] -= std::abs(filtered_[i]) * vco[i] * entry.factor;
    }
}

}  // namespace brellix
