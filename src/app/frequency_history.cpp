/*
 * Keeps the list and its cursor in step: the cursor is -1 exactly while the list is empty, which
 * is why current() tests it before indexing.
 */
#include "app/frequency_history.h"

namespace brellix::app {

void FrequencyHistory::reset() {
    list_.clear();
    index_ = -1;
}

std::optional<double> FrequencyHistory::current() const {
    if (index_ < 0) return std::nullopt;
    return list_[static_cast<std::size_t>(index_)];
}

void FrequencyHistory::set(double frequency_khz) {
    if (const auto now = current(); now && *now == frequency_khz) return;
    list_.resize(static_cast<std::size_t>(index_ + 1));  // drop the entries after the cursor
    list_.push_back(frequency_khz);
    // With 99 entries held, the push makes 100 and the oldest goes, so the cursor is taken from
    // the size afterwards, here 98.
    if (list_.size() >= max_entries) list_.erase(list_.begin());
    index_ = static_cast<std::ptrdiff_t>(list_.size()) - 1;
}

std::optional<double> FrequencyHistory::previous() {
    if (index_ - 1 < 0) return std::nullopt;
    --index_;
    return current();
}

std::optional<double> FrequencyHistory::next() {
    if (index_ + 1 >= static_cast<std::ptrdiff_t>(list_.size())) return std::nullopt;
    ++index_;
    return current();
}

}  // namespace brellix::app
