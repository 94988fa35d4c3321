/*
 * Mixes IF blocks with a tracked carrier, using one loop state carried from block to block.
 * process runs run_loop over the new samples with that state, then over the trailing overlap with
 * a copy, and count_report turns the accumulated frequencies and lock counts into a report. reset
 * starts a new acquisition but keeps the rates, overlap and mode.
 */
#include "radio/carrier_pll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "recording/quarvel_lib.h"

namespace brellix {
namespace {

constexpr std::array<double, SyncAmDetector::lock_levels> bandwidths{2e-06, 5e-07, 2e-07, 1e-07, 5e-08, 1e-08};
constexpr std::array<double, SyncAmDetector::lock_levels> thresholds{200.0, 20.0, 5.0, 3.0, 2.0, 1.0};
constexpr double fixed_beta_square = 1e-09;
constexpr double variation_scale = 3333.0;
constexpr double step_down_margin = 1.5;
constexpr std::size_t window_length = 10;

}  // namespace

void SyncAmDetector::reset() {
    state_ = CarrierLoopState{};
    have_state_ = true;
    frequency_sum_ = 0.0;
    frequency_count_ = 0;
    lock_count_ = 0;
    frequency_history_.reset();
    have_phase_in_data_ = false;
    report_.reset();
}

void SyncAmDetector::set_rates(int sample_rate_if_half, int blocks_per_second) {
    sample_rate_if_half_ = sample_rate_if_half;
    blocks_per_second_ = blocks_per_second;
}

void SyncAmDetector::set_fixed_frequency(double fixed_freq) {
    fixed_freq_ = fixed_freq;
    // A loop that has not started needs no change here, because run_loop reads fixed_freq_ when it
    // starts in fixed mode.
    if (have_state_ && state_.started) state_.freq = fixed_freq;
}

void SyncAmDetector::run_loop(std::span<Complex> data, CarrierLoopState& state) const {
    const bool fsam = fixed_;
    if (!state.started) {
        state = CarrierLoopState{};
        state.started = true;
        state.freq = fsam ? fixed_freq_ : 0.0;
    }
    const double alpha = fsam ? 0.0 : bandwidths[static_cast<std::size_t>(state.lock_level)];
    const double beta = fsam ? std::sqrt(fixed_beta_square) : std::sqrt(alpha);
    const auto result =
        quarvel_lib::pll_core(data, alpha, beta, state.freq, state.phase, state.phase_difference, true);
    state.freq = result.freq;
    state.phase = result.phase;
    state.phase_difference = result.phase_difference;
    state.freq_avg = result.freq_avg;
    if (fsam) return;

    // The length is set when the history is created, so new rates affect it only after reset. The
    // index arithmetic below needs at least 11 entries, hence 4 or more blocks per second.
    const std::size_t history_length = 3 * static_cast<std::size_t>(blocks_per_second_);
    if (!state.fo_hist) {
        state.fo_hist = std::make_shared<std::vector<double>>(history_length, 0.0);
        auto& h = *state.fo_hist;
        for (std::size_t i = h.size() - 11; i < h.size() - 1; ++i) h[i] = state.freq_avg;
    } else {
        auto& h = *state.fo_hist;
        // Each call adds one entry, the look-ahead included, so a block with an overlap adds two:
        // 60 entries at 20 blocks per second cover 30 blocks.
        std::rotate(h.begin(), h.begin() + 1, h.end());
        h.back() = state.freq_avg;
        const double oldest = std::accumulate(h.begin(), h.begin() + window_length, 0.0);
        const double newest = std::accumulate(h.end() - 11, h.end() - 1, 0.0);
        const double variation = variation_scale * std::abs(oldest - newest);
        const double threshold = thresholds[static_cast<std::size_t>(state.lock_level)];
        // The gap between the two limits prevents flapping. At level 2 (threshold 5), ten-entry
        // sums differing by 0.001 give 3.333, so the level rises to 3; there the same value lies
        // between 3 and 4.5 and the level holds.
        if (state.lock_level > 0 && variation > step_down_margin * threshold) --state.lock_level;
        else if (state.lock_level < lock_levels - 1 && variation < threshold) ++state.lock_level;
    }
    state.locked = state.lock_level >= lock_levels - 2;
}

void SyncAmDetector::process(std::span<const Complex> in, std::span<Complex> out) {
    if (!have_state_) reset();
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    const std::size_t n = out.size();
    const std::size_t overlap = std::min(overlap_, n / 2);
    if (!have_phase_in_data_ || phase_in_data_.size() != overlap) {
        run_loop(out.first(n - overlap), state_);
    } else {
        std::copy(phase_in_data_.begin(), phase_in_data_.end(), out.begin());
        run_loop(out.subspan(overlap, n - 2 * overlap), state_);
    }
    frequency_sum_ += state_.freq_avg;
    if (state_.locked) ++lock_count_;

    // The trailing overlap is processed for the filters that follow without moving
    // the live loop; only the shared history learns from it.
    CarrierLoopState look_ahead = state_;
    if (overlap > 0) run_loop(out.subspan(n - overlap), look_ahead);
    // With n = 1000 and overlap = 200 this keeps samples 600 to 799. The live loop stopped at 799,
    // so the next block resumes right after them with matching phase.
    phase_in_data_.assign(out.begin() + static_cast<std::ptrdiff_t>(n - 2 * overlap),
                          out.begin() + static_cast<std::ptrdiff_t>(n - overlap));
    have_phase_in_data_ = true;
    report_ = fixed_ ? std::nullopt : count_report();
}

std::optional<CarrierLoopReport> SyncAmDetector::count_report() {
    if (++frequency_count_ < blocks_per_second_) return std::nullopt;
    frequency_count_ = 0;
    const bool locked = lock_count_ == blocks_per_second_;
    lock_count_ = 0;
    const double frequency = sample_rate_if_half_ * frequency_sum_ / blocks_per_second_;
    frequency_sum_ = 0.0;
    // Without lock the history is refilled, so the mean is just the current second. While locked
    // it smooths: four entries of 100 Hz followed by 104 Hz report 101 Hz.
    if (!frequency_history_ || !locked) frequency_history_ = std::vector<double>(4, frequency);
    std::rotate(frequency_history_->begin(), frequency_history_->begin() + 1, frequency_history_->end());
    frequency_history_->back() = frequency;
    const double mean = std::accumulate(frequency_history_->begin(), frequency_history_->end(), 0.0) / 4.0;
    return CarrierLoopReport{mean, locked};
}

}  // namespace brellix
