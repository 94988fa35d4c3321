/*
 * Keeps the remainder between calls, so three movements of 50 return 0, 0 and 1, leaving 30.
 */
#include "app/wheel_notches.h"

namespace brellix::app {

int WheelNotches::add(int eighths) {
    if (eighths == 0) return 0;
    if ((sum_ > 0 && eighths < 0) || (sum_ < 0 && eighths > 0)) sum_ = 0;
    sum_ += eighths;
    const int notches = sum_ / eighths_per_notch;
    sum_ -= notches * eighths_per_notch;
    return notches;
}

}  // namespace brellix::app
