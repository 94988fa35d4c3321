#pragma once
// The values of the panel's sliders and switches as the panel logic keeps them.
// Like the toolkit's watched properties, a control calls its handler whenever its
// value changes, whether the user or the program changed it, and not when the
// same value is set again; a quiet set changes the value without the handler.

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace brellix::player {

template <typename T>
class WatchedValue {
public:
    explicit WatchedValue(T value = {}) : value_(std::move(value)) {}

    const T& value() const { return value_; }
    void bind(std::function<void(const T&)> handler) { handler_ = std::move(handler); }
    void set(const T& value) {
        if (value == value_) return;
        value_ = value;
        if (handler_) handler_(value_);
    }
    void set_quiet(const T& value) { value_ = value; }

private:
    T value_;
    std::function<void(const T&)> handler_;
};

// A slider: its value, its range and step, and whether the user may move it.
struct SliderControl {
    WatchedValue<double> value;
    double minimum = 0.0;
    double maximum = 1.0;
    // The number of steps from end to end (the value's step is the range divided
    // by it).
    int steps = 1;
    bool enabled = true;
};

// The slider's value at step `position` (0 … steps), and the step nearest to its
// value (the middle for an empty range). An integer slider of the toolkit shows
// it through these two.
inline double slider_value_at(const SliderControl& slider, int position) {
    return slider.minimum + (slider.maximum - slider.minimum) * position / slider.steps;
}
inline int slider_position(const SliderControl& slider) {
    const double range = slider.maximum - slider.minimum;
    if (range <= 0.0 || slider.steps <= 0) return slider.steps / 2;
    const double position = (slider.value.value() - slider.minimum) / range * slider.steps;
    return static_cast<int>(std::lround(std::clamp(position, 0.0, static_cast<double>(slider.steps))));
}

}  // namespace brellix::player
