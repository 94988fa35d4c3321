#pragma once
// Turns wheel movement into whole zoom steps. A notched mouse wheel reports 120
// eighths of a degree per notch, one step each; touchpads and free-spinning
// wheels report many small parts of that, which would otherwise each be a step
// and run through every zoom level in one swipe. The parts are added up per axis
// until they make a notch; a turn the other way starts the sum afresh.

namespace brellix::app {

class WheelNotches {
public:
    static constexpr int eighths_per_notch = 120;

    // Adds one event's movement along an axis and returns the whole notches it
    // completes, with the sign of the turn (0 while a notch is still partial).
    int add(int eighths);
    void reset() { sum_ = 0; }

private:
    int sum_ = 0;
};

}  // namespace brellix::app
