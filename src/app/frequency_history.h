#pragma once
// The frequencies the user tuned to, oldest first, with a cursor on the current
// one so the keyboard can step back and forward through them. Lives with the
// window; never stored.

#include <cstddef>
#include <optional>
#include <vector>

namespace brellix::app {

class FrequencyHistory {
public:
    void reset();
    // Records a tuned frequency as the current entry. Equal to the current entry:
    // nothing changes. Otherwise the entries after the cursor are dropped first.
    void set(double frequency_khz);
    // Steps the cursor; no value (and no move) when there is nothing to step to.
    std::optional<double> previous();
    std::optional<double> next();

    const std::vector<double>& entries() const { return list_; }
    std::optional<double> current() const;

    // Once the list reaches this many entries its oldest is dropped, so it
    // holds at most one fewer after a set.
    static constexpr std::size_t max_entries = 100;

private:
    std::vector<double> list_;
    std::ptrdiff_t index_ = -1;
};

}  // namespace brellix::app
