#pragma once
// Audio spike blanker: peaks of |x| at or above a multiple of the block's standard
// deviation are silenced from the sign change before them to the one after them,
// with a fade-out of up to 12 samples before and a 360-sample fade-back after,
// the rest of which carries into the next channel block handed in.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace brellix {

class SpikeBlanker {
public:
    static constexpr std::size_t fade_out_max = 12;
    static constexpr std::size_t fade_back_length = 360;

    // Called with "pre" before and "post" after each blanking step (a carried
    // fade-back, the spikes of a block), while a diagnostic dump is armed.
    using DumpHook = std::function<void(std::string_view stage, std::span<const double> data)>;

    // Strength 0 … 1 from the player: 0 switches off, otherwise the threshold is
    // 10 − 8·strength standard deviations. The carried fade-back stays.
    void set_strength(double strength);
    bool enabled() const { return enabled_; }
    double height_factor() const { return height_factor_; }
    std::size_t carried() const { return remaining_; }

    void set_dump_hook(DumpHook hook) { dump_ = std::move(hook); }

    // Blanks one channel block (`in` and `out` may be the same span); the number
    // of peaks found.
    std::size_t process(std::span<const double> in, std::span<double> out);
    // Drops a fade-back still to be carried into the next block.
    void reset() { remaining_ = 0; }

private:
    bool enabled_ = false;
    double height_factor_ = 0.0;
    std::size_t remaining_ = 0;
    DumpHook dump_;
    std::vector<double> magnitude_;
    std::vector<std::size_t> peaks_;
};

// Multiplies data[i] by the i-th of data.size() values evenly spaced from `from`
// to `to`, both included (a single value is `from`).
void apply_ramp(std::span<double> data, double from, double to);

}  // namespace brellix
