#pragma once
// The time range the user marked on the overview: which mark the next press
// sets, and the two dates (drawn in red on the time strips when both are set).

#include "view/scale_strips.h"

namespace brellix::app {

enum class TimeMarkState { start, end };

struct WindowTimeMarks {
    TimeMarkState state = TimeMarkState::start;
    TimeMarks marks;  // start <= end when both are set
};

}  // namespace brellix::app
