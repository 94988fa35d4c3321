#include "player/spectrum_trace.h"

#include <algorithm>
#include <cmath>

namespace brellix::player {

void SpectrumTrace::fade_hints() {
    if (show_hints_)
        hint_opacity_ = 1.0;
    else if (hint_opacity_ > 0.01)
        hint_opacity_ /= 1.2;
    else
        hint_opacity_ = 0.0;
}

void SpectrumTrace::take(std::span<const double> levels, const Area& area) {
    fade_hints();
    if (levels.empty()) return;
    ++generation_;
    if (average_.size() == levels.size()) {
        for (std::size_t i = 0; i < levels.size(); ++i) average_[i] = (13.0 * average_[i] + levels[i]) / 14.0;
    } else {
        // The first spectrum, or one of another length: start afresh.
        average_.assign(levels.begin(), levels.end());
        floor_db_ = *std::min_element(average_.begin(), average_.end());
    }
    for (std::size_t i = 0; i < levels.size(); ++i) average_[i] = std::max(average_[i], levels[i]);
    floor_db_ = (13.0 * floor_db_ + *std::min_element(average_.begin(), average_.end())) / 14.0;

    const double scale = (area.height - 2 * area.border) / kDisplayedDbMax;
    const double drawn = std::min(area.width, static_cast<double>(levels.size()));
    const auto drawing_offset = static_cast<long>(std::trunc((area.width - drawn) / 2));
    const auto data_offset = static_cast<long>(std::trunc((drawn - drawn / area.zoom) / 2));
    const auto count = static_cast<long>(std::trunc(drawn / area.zoom));
    points_.resize(static_cast<std::size_t>(std::max(0L, count)));
    for (long i = 0; i < count; ++i) {
        const double level = average_[static_cast<std::size_t>(i + data_offset)];
        points_[static_cast<std::size_t>(i)] = {static_cast<double>(i * area.zoom + drawing_offset),
                                                (level - floor_db_) * scale + area.border};
    }
}

void SpectrumTrace::clear(const Area& area) {
    average_.clear();
    floor_db_ = 0.0;
    shrink(area);
}

void SpectrumTrace::shrink(const Area& area) {
    points_.assign(2, {area.width / 2, area.border});
    ++generation_;
}

}  // namespace brellix::player
