/*
 * Filters, levels and scales the receiver's audio block by block. AudioBandpass filters in place
 * in the output span, LevelControl derives a gain from the block's peak and applies it with fades
 * and clipping, and VolumeBalance interleaves the channels into float frames. Blocks must arrive
 * in playing order, since the filter state, the previous input, the faded-out flag and the last
 * volume factors are carried over from earlier blocks.
 */
#include "radio/output_chain.h"

#include <algorithm>
#include <cmath>

#include "radio/spike_blanker.h"

namespace brellix {

void AudioBandpass::set_filter(SosFilter sections, SosState initial_state) {
    pending_ = std::move(sections);
    pending_state_ = std::move(initial_state);
}

// The ramp ends at x[n-1], where the reversed block begins, and the run ends on x[0], so the state
// meets the block without a jump: {1, 2} gives 1, 1.2, 1.4, 1.6, 1.8, 2, then 2, 1. Overwrites
// work_.
void AudioBandpass::warm_up(const SosFilter& filter, std::span<const double> data, SosState& state) {
    const std::size_t n = data.size();
    if (n == 0) return;
    work_.resize(4 * n);
    const double first = data.front(), last = data.back();
    const std::size_t steps = 3 * n - 1;
    for (std::size_t i = 0; i < 3 * n; ++i)
        work_[i] = steps == 0 ? first
                              : (i == steps ? last : first + (last - first) * static_cast<double>(i) / static_cast<double>(steps));
    std::reverse_copy(data.begin(), data.end(), work_.begin() + static_cast<std::ptrdiff_t>(3 * n));
    sos_filter(filter, work_, state);
}

void AudioBandpass::process(std::span<const double> in, std::span<double> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    // Without an old filter or a previous block, or with a restart due, there is nothing to fade
    // from, and the new filter is put in directly below.
    const bool cross_fade = pending_ && filter_ && !warm_up_next_ && !previous_input_.empty();
    if (cross_fade) {
        // The new filter runs in over the previous block; the old one goes on.
        SosState state = std::move(pending_state_);
        warm_up(*pending_, previous_input_, state);
        // warm_up ended on the previous block's first sample; running that block forwards brings
        // the state up to the start of this one.
        work_.assign(previous_input_.begin(), previous_input_.end());
        sos_filter(*pending_, work_, state);
        // Saved before out is filtered, because in and out may share memory.
        previous_input_.assign(in.begin(), in.end());
        faded_out_.assign(out.begin(), out.end());
        sos_filter(*filter_, faded_out_, state_);
        sos_filter(*pending_, out, state);
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double r = n == 1 ? 1.0 : static_cast<double>(i) / static_cast<double>(n - 1);
            out[i] = faded_out_[i] * (1.0 - r) + out[i] * r;
        }
        filter_ = std::move(pending_);
        state_ = std::move(state);
        // A moved-from optional still counts as holding a value, so without the reset the next
        // block would take over a pending filter again.
        pending_.reset();
        return;
    }
    if (pending_) {
        filter_ = std::move(pending_);
        state_ = std::move(pending_state_);
        pending_.reset();
        warm_up_next_ = true;
    }
    previous_input_.assign(in.begin(), in.end());
    if (!filter_) return;
    if (warm_up_next_) warm_up(*filter_, out, state_);
    warm_up_next_ = false;
    sos_filter(*filter_, out, state_);
}

double LevelControl::agc(std::span<const double> data, double gain_start, bool restart) const {
    if (!sound_enabled) return 0.0;
    double peak = 0.0;
    for (double v : data) peak = std::max(peak, std::abs(v));
    if (peak == 0.0) return 0.0;
    const double target = target_peak / peak;
    if (target <= gain_start || restart) return target;
    return (39.0 * gain_start + target) / 40.0;
}

void LevelControl::equalize_volume(std::span<double> data, FadeCommand fader, bool restart, bool stop_request,
                                   double pre, double post) {
    const std::size_t n = data.size();
    if ((stop_request || fader == FadeCommand::fade_out) && !sound_faded_out) {
        apply_ramp(data, pre, 0.0);
        sound_faded_out = true;
    } else if ((restart || fader == FadeCommand::fade_in) && sound_faded_out) {
        apply_ramp(data, 0.0, post);
        sound_faded_out = false;
    } else if (sound_faded_out) {
        std::fill(data.begin(), data.end(), 0.0);
    } else if (post < pre) {
        // The drop takes the first sixteenth of the block, 150 of 2400 samples; below 16 samples w
        // is 0 and post applies at once.
        const std::size_t w = n / 16;
        if (post > 0.0) {
            // Logarithmic glide: post·(pre/post)^e, e from 1 down to 0.
            const double ratio = pre / post;
            for (std::size_t k = 0; k < w; ++k) {
                // With pre 0.8 and post 0.2 the factors run from 0.8 down to 0.2; a single sample
                // takes pre, which avoids 0/0.
                const double e = w == 1 ? 1.0 : 1.0 - static_cast<double>(k) / static_cast<double>(w - 1);
                data[k] *= post * std::pow(ratio, e);
            }
        } else {
            // A gain that falls to 0 has no logarithmic glide: ramp down linearly.
            apply_ramp(data.first(w), pre, 0.0);
        }
        for (std::size_t k = w; k < n; ++k) data[k] *= post;
    } else {
        apply_ramp(data, pre, post);
    }
    for (double& v : data) v = std::clamp(v, -clip_level, clip_level);
}

void VolumeBalance::to_frames(std::span<const double> left, std::optional<std::span<const double>> right,
                              bool restart, std::span<float> frames) {
    const std::size_t n = std::min(left.size(), frames.size() / 2);
    const double to_l = volume_ * balance_l_, to_r = volume_ * balance_r_;
    const double from_l = restart ? to_l : applied_l_, from_r = restart ? to_r : applied_r_;
    for (std::size_t i = 0; i < n; ++i) {
        // The last frame gets exactly the new factors, which also keeps a one-frame block from
        // dividing by zero.
        const double r = i + 1 == n ? 1.0 : static_cast<double>(i) / static_cast<double>(n - 1);
        const double gain_l = from_l + (to_l - from_l) * r;
        const double gain_r = from_r + (to_r - from_r) * r;
        frames[2 * i] = static_cast<float>(left[i] * gain_l);
        frames[2 * i + 1] = static_cast<float>((right ? (*right)[i] : left[i]) * gain_r);
    }
    // An empty block played nothing, so the next glide still starts from the old factors.
    if (n > 0) {
        applied_l_ = to_l;
        applied_r_ = to_r;
    }
}

}  // namespace brellix
