#pragma once
// The marked time range of the analysis view. The context menu sets its two
// ends in turn: a first mark sets the start, a second the end (the two are put
// in order), and a mark after a complete range starts a new one, dropping the
// old. The time strips draw the range once both ends are set.

#include <optional>

#include "platform/utc_time.h"
#include "view/scale_strips.h"

namespace brellix::app {

class TimeMarkCycle {
public:
    // Sets the end that is next in turn to `date`. True when the strips must be
    // drawn again: a range was completed, or a complete range was dropped.
    bool mark(UtcTime date);
    // Back to no range, start next (a new session).
    void reset() { *this = TimeMarkCycle(); }

    // The next mark sets the end (the menu then offers "Mark end time").
    bool end_is_next() const { return end_next_; }
    std::optional<UtcTime> start() const { return start_; }
    std::optional<UtcTime> end() const { return end_; }
    // Both ends set: the range the strips draw and the carrier-view preset.
    bool complete() const { return start_.has_value() && end_.has_value(); }
    TimeMarks marks() const { return {start_, end_}; }

private:
    bool end_next_ = false;
    std::optional<UtcTime> start_;
    std::optional<UtcTime> end_;
};

}  // namespace brellix::app
