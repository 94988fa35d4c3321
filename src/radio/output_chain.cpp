#include "radio/output_chain.h"

#include <algorithm>
#include <cmath>

#include "radio/spike_blanker.h"

namespace brellix {

void OutputBandpassFilter::set_new(SosFilter sections, SosState initial_state) {
    pending_ = std::move(sections);
    state_left_ = initial_state;
    state_right_ = std::move(initial_state);
}

void OutputBandpassFilter::warm_up(std::span<const double> data, SosState& state) const {
    const std::size_t n = data.size();
    if (n == 0) return;
    std::vector<double> signal(3 * n);
    const double first = data.front(), last = data.back();
    const std::size_t steps = signal.size() - 1;
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = steps == 0 ? first
                               : (i == steps ? last : first + (last - first) * static_cast<double>(i) / static_cast<double>(steps));
    signal.insert(signal.end(), data.rbegin(), data.rend());
    sos_filter(*filter_, signal, state);
}

void OutputBandpassFilter::apply(std::span<double> left, std::optional<std::span<double>> right, bool restart) {
    const bool fresh = pending_.has_value();
    if (fresh) filter_ = std::move(pending_);
    pending_.reset();
    if (!filter_) return;
    if (fresh || restart) {
        warm_up(left, state_left_);
        if (right) warm_up(*right, state_right_);
    }
    sos_filter(*filter_, left, state_left_);
    if (right) sos_filter(*filter_, *right, state_right_);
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
        const std::size_t w = n / 16;
        if (post > 0.0) {
            // Logarithmic glide: post·(pre/post)^e, e from 1 down to 0.
            const double ratio = pre / post;
            for (std::size_t k = 0; k < w; ++k) {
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

}  // namespace brellix
