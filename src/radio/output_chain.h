#pragma once
// The output stage's per-channel signal chain: the audio band-pass with carried
// state (warmed up whenever a new filter arrives or a playback restarts), the
// peak-levelling gain and the fade, ramp and clipping rules.

#include <optional>
#include <span>
#include <vector>

#include "signal/butterworth.h"

namespace brellix {

class OutputBandpassFilter {
public:
    // A new filter and its starting state, taken into use with the next block.
    void set_new(SosFilter sections, SosState initial_state);
    bool has_filter() const { return filter_.has_value() || pending_.has_value(); }

    // Filters both channels in place (right may be absent), after warming the
    // states up when a filter was waiting or `restart` is set.
    void apply(std::span<double> left, std::optional<std::span<double>> right, bool restart);

    const SosState& state_left() const { return state_left_; }
    const SosState& state_right() const { return state_right_; }

private:
    // Runs 3·n evenly spaced values from x[0] to x[n−1], then the block reversed,
    // through the filter from `state`; only the final state is kept.
    void warm_up(std::span<const double> data, SosState& state) const;

    std::optional<SosFilter> filter_;
    std::optional<SosFilter> pending_;
    SosState state_left_;
    SosState state_right_;
};

enum class FadeCommand : char { fade_in = 'i', fade_out = 'o', none = '-' };

class LevelControl {
public:
    static constexpr double target_peak = 0.8;
    static constexpr double clip_level = 0.99;

    bool sound_enabled = false;
    bool sound_faded_out = true;
    double volume_gain = 0.0;

    // The gain for one channel: target 0.8/peak, taken at once when it is lower
    // (attack) or on restart, else approached by a fortieth per block (release).
    double agc(std::span<const double> data, double gain_start, bool restart) const;

    // Applies the first matching rule (fade out, fade in, silence, gain falls,
    // gain steady or rises), then clips to ±0.99, in place.
    void equalize_volume(std::span<double> data, FadeCommand fader, bool restart, bool stop_request,
                         double gain_pre, double gain_post);
};

}  // namespace brellix
