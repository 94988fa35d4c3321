#include "app/time_mark_cycle.h"

#include <utility>

namespace brellix::app {

bool TimeMarkCycle::mark(UtcTime date) {
    if (!end_next_) {
        // Starting a new range removes the old one.
        const bool dropped = end_.has_value();
        end_.reset();
        start_ = date;
        end_next_ = true;
        return dropped;
    }
    end_ = date;
    if (start_ && *end_ < *start_) std::swap(start_, end_);
    end_next_ = false;
    return true;
}

}  // namespace brellix::app
