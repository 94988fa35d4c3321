#pragma once
// The output stage's per-channel signal chain: the audio band-pass with carried
// state, the peak-levelling gain and the fade, ramp and clipping rules.

#include <optional>
#include <span>
#include <vector>

#include "signal/butterworth.h"

namespace brellix {

// The audio band-pass of one channel, with its state carried from block to block.
// A playback start warms the state up on the block itself (the fade-in covers
// it). A new filter while playing takes over across one block: its state is run
// in over the previous block, and the block fades from the old filter's output
// to the new one's, so neither the band edges nor the DC of the detector click.
class AudioBandpass {
public:
    // A new filter and its starting state, taken into use with the next block.
    void set_filter(SosFilter sections, SosState initial_state);
    bool has_filter() const { return filter_.has_value() || pending_.has_value(); }

    // `in` and `out` may be the same span.
    void process(std::span<const double> in, std::span<double> out);
    // A playback start: the next block warms the state up from itself.
    void reset() { warm_up_next_ = true; }

    const SosState& state() const { return state_; }

private:
    // Runs 3·n evenly spaced values from x[0] to x[n−1], then the block reversed,
    // through `filter` from `state`; only the final state is kept.
    void warm_up(const SosFilter& filter, std::span<const double> data, SosState& state);

    std::optional<SosFilter> filter_;
    SosState state_;
    std::optional<SosFilter> pending_;
    SosState pending_state_;
    bool warm_up_next_ = false;
    std::vector<double> previous_input_;  // the last block, to run a new filter in on
    std::vector<double> work_;
    std::vector<double> faded_out_;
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

// The user's volume and balance, applied as a block becomes the device's frames.
// A change glides across the next block, from the factors the last block ended
// with to the new ones, so that a slider drag does not crackle: the block after
// it plays at the new setting throughout.
class VolumeBalance {
public:
    void set_volume(double volume) { volume_ = volume; }
    void set_balance(double left, double right) {
        balance_l_ = left;
        balance_r_ = right;
    }

    // Writes the block as interleaved (left, right) frames, as many as both hold;
    // a block without a right channel plays its left one on both. A playback's
    // first block (`restart`) fades in from silence: it takes the new factors at once.
    void to_frames(std::span<const double> left, std::optional<std::span<const double>> right, bool restart,
                   std::span<float> frames);

private:
    double volume_ = 0.0;
    double balance_l_ = 1.0;
    double balance_r_ = 1.0;
    // The factors the last block ended with.
    double applied_l_ = 0.0;
    double applied_r_ = 0.0;
};

}  // namespace brellix
