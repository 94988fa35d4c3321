/*
 * Keeps a ring of level lines around the carrier and turns the visible window of them into alpha
 * values for painting. build fixes the sizes and must come first; carrier_data then maps an
 * analysis onto the stored columns, writes it over the next ring row and computes that row's
 * alpha. Moving the window recomputes the alpha of all rows from the stored levels, so old lines
 * move along. The carrier offset comes from set_carrier_offset or from the pointer, and only the
 * pointer reports it to the listener.
 */
#include "player/carrier_waterfall.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"
#include "platform/real_bounds.h"

namespace brellix::player {

CarrierWaterfall::CarrierWaterfall() = default;

void CarrierWaterfall::changed() {
    if (on_changed_) on_changed_();
}

// Steps of half a hertz, with ties to the even step: 12.3 becomes 12.5, and 12.25 becomes 12.0.
double CarrierWaterfall::round_to_target_resolution(double frequency_hz) {
    return round_half_even(2 * frequency_hz) / 2;
}

// The three abilities are separate. In AM the view can be scrolled but no marker is shown; a name
// not listed here scrolls and shows the marker, but its carrier cannot be set.
void CarrierWaterfall::set_demodulator(const std::string& demodulator) {
    demodulator_ = demodulator;
    const bool settable = demodulator == "FSAM" || demodulator == "LSB" || demodulator == "USB" || demodulator == "DSB";
    user_sets_carrier_ = settable;
    user_scrolls_view_ = demodulator != "SAM";
    marker_visible_ = demodulator != "AM";
    changed();
}

void CarrierWaterfall::set_carrier_offset(double offset_hz) {
    carrier_offset_hz_ = offset_hz;
    set_view_offset();
    changed();
}

void CarrierWaterfall::build(double width, double height) {
    // Only the first call counts; a later size is ignored.
    if (built_) return;
    built_ = true;
    width_ = width;
    // Made even, so that the window reaches equally far to both sides of its centre column: 401
    // becomes 400.
    visible_width_ = static_cast<int>(width) - static_cast<int>(width) % 2;
    height_ = static_cast<int>(height);
    scale_height_top_ = static_cast<int>(round_half_even(kScaleTextHeight + 2));
    // At least one row, since carrier_data takes the ring position modulo this number.
    data_rows_ = std::max(1, height_ - scale_height_top_ - 1);
    stored_width_ = static_cast<int>(kStoredBandwidthHz * kPointsPerHz);
    center_index_ = static_cast<int>(round_half_even(stored_width_ / 2.0));
    view_offset_index_ = center_index_;
    center_x_ = visible_width_ / 2;
    tick_x_.clear();
    for (int k = 1;; ++k) {
        const double d = kScaleStepHz * kPointsPerHz * k;
        if (d > center_x_) break;
        tick_x_.push_back(center_x_ + d);
        tick_x_.push_back(center_x_ - d);
    }
    label_positions_ = tick_x_;
    label_positions_.push_back(center_x_);
    // Ticks come in pairs, so the centre makes the count odd, and after sorting it stands at size
    // / 2. update_offset_labels relies on that.
    std::sort(label_positions_.begin(), label_positions_.end());
    lines_.assign(static_cast<std::size_t>(data_rows_) * static_cast<std::size_t>(stored_width_), 0.0);
    alpha_.assign(static_cast<std::size_t>(data_rows_) * static_cast<std::size_t>(visible_width_), 0);
    all_rows_changed_ = true;
    update_offset_labels();
    changed();
}

// Does not call changed(); clear does. The ring position can stay where it is because all rows are
// now zero.
void CarrierWaterfall::reset() {
    if (!built_) return;
    // The picture keeps showing the old lines until the next one arrives.
    std::fill(lines_.begin(), lines_.end(), 0.0);
    std::fill(alpha_.begin(), alpha_.end(), 0);
    all_rows_changed_ = true;
    line_count_ = 0;
}

void CarrierWaterfall::clear() {
    if (!built_) return;
    reset();
    changed();
}

// The span looks into the ring itself, so its values change when a new line is written over that
// row.
std::span<const double> CarrierWaterfall::stored_line(int age) const {
    return std::span<const double>(lines_).subspan(
        static_cast<std::size_t>(ring_row(age)) * static_cast<std::size_t>(stored_width_),
        static_cast<std::size_t>(stored_width_));
}

// Column c of a stored line holds the value at (c - centre) points from the
// analysis's middle value, at the stored 4 points per hertz whatever the
// analysis's own resolution; ends beyond the analysis repeat its nearest value.
void CarrierWaterfall::map_columns(std::size_t value_count, double points_per_hz) {
    // The column table is kept until the analysis changes its length or resolution. There must be
    // at least one value, or value_count - 1 below would wrap; carrier_data sees to that.
    if (value_count == mapped_count_ && points_per_hz == mapped_points_per_hz_) return;
    mapped_count_ = value_count;
    mapped_points_per_hz_ = points_per_hz;
    column_source_.resize(static_cast<std::size_t>(stored_width_));
    const double middle = static_cast<double>(value_count / 2);
    for (int c = 0; c < stored_width_; ++c) {
        // With 401 values at 2 points per hertz the middle is 200, and the column 10 right of the
        // centre reads value 205.
        const double at = middle + round_half_even((c - center_index_) * points_per_hz / kPointsPerHz);
        column_source_[static_cast<std::size_t>(c)] =
            static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(value_count - 1)));
    }
}

void CarrierWaterfall::carrier_data(double points_per_hz, std::span<const double> levels_db) {
    if (!built_ || levels_db.empty()) return;
    // A resolution that is not above zero counts as the stored one.
    map_columns(levels_db.size(), points_per_hz > 0 ? points_per_hz : kPointsPerHz);
    newest_ = (newest_ + 1) % data_rows_;
    double* line = lines_.data() + static_cast<std::size_t>(newest_) * static_cast<std::size_t>(stored_width_);
    double floor = levels_db[column_source_[0]];
    for (int c = 0; c < stored_width_; ++c) {
        line[c] = levels_db[column_source_[static_cast<std::size_t>(c)]];
        floor = std::min(floor, line[c]);
    }
    // The line's lowest stored level becomes 0: levels from -80 to -30 turn into 0 to 50.
    // compute_alpha_row needs this, as it divides by the peak.
    for (int c = 0; c < stored_width_; ++c) line[c] -= floor;
    compute_alpha_row(newest_);
    ++line_count_;
    changed();
}

void CarrierWaterfall::compute_alpha_row(int row) {
    const double* line = lines_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stored_width_);
    // The window must lie within the stored line; update_view_offset refuses views that would
    // break this.
    const double* visible = line + (view_offset_index_ - visible_width_ / 2);
    const double peak = *std::max_element(visible, visible + visible_width_);
    // A peak of 0 means that the visible levels are all 0; dividing by 1 avoids 0/0 and leaves the
    // row transparent.
    const double m = peak == 0.0 ? 1.0 : peak;
    std::uint8_t* out = alpha_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(visible_width_);
    for (int x = 0; x < visible_width_; ++x) {
        // Only the top kVisiblePart of the range up to the row's own peak shows. Levels below it
        // give 0, and one halfway into it gives about 127.
        const double level = std::clamp((visible[x] / m - (1 - kVisiblePart)) / kVisiblePart, 0.0, 1.0);
        out[x] = static_cast<std::uint8_t>(level * 255);
    }
}

// Needed after the window moves, because both the columns shown and the peak they are scaled by
// change.
void CarrierWaterfall::reload_all_rows() {
    for (int row = 0; row < data_rows_; ++row) compute_alpha_row(row);
    all_rows_changed_ = true;
}

// The view follows the carrier once it lies 30 Hz or more from the view's centre.
void CarrierWaterfall::set_view_offset() {
    if (!built_ || std::fabs(display_center_hz_ - carrier_offset_hz_) < 30) return;
    const double center = round_half_even(carrier_offset_hz_ / kViewStepHz) * kViewStepHz;
    // The rounded centre can equal the present one; returning saves recomputing all rows.
    if (center == display_center_hz_) return;
    update_view_offset(center);
}

// A view that would leave the stored lines is refused.
void CarrierWaterfall::update_view_offset(double new_center_hz) {
    // A plain cast of a double beyond int's range would be undefined behaviour, and the offset
    // comes from the caller.
    const int index = saturating_cast<int>(new_center_hz * kPointsPerHz + stored_width_ / 2.0);
    const int max_shown = static_cast<int>(std::trunc(width_ / 2));
    // With 4000 stored columns and a width of 600, the index must lie between 300 and 3700. At 4
    // points per hertz a centre of 425 Hz gives 3700 and is refused, leaving the view as it was.
    if (!(max_shown < index && index < stored_width_ - max_shown)) return;
    display_center_hz_ = new_center_hz;
    view_offset_index_ = index;
    update_offset_labels();
    reload_all_rows();
    changed();
}

void CarrierWaterfall::update_offset_labels() {
    labels_.clear();
    // Nine positions are four ticks on either side and the centre; with fewer, no labels are made.
    if (label_positions_.size() < 9) return;
    const std::size_t middle = label_positions_.size() / 2;
    for (int i = -3; i <= 3; ++i) {
        double f = display_center_hz_ + i * kScaleStepHz;
        // Offsets below the carrier read as the last three digits of a frequency: -20 becomes
        // "980", while 20 becomes "020".
        if (f < 0) f += 1000;
        std::string text = integer_text(static_cast<std::int64_t>(std::trunc(f)));
        while (text.size() < 3) text.insert(text.begin(), '0');
        labels_.push_back({label_positions_[middle + static_cast<std::size_t>(i)], text});
    }
}

std::optional<double> CarrierWaterfall::marker_x() const {
    if (!built_ || !marker_visible_) return std::nullopt;
    // In a view centred on 0 and 600 wide, a carrier at 10 Hz lies at 300 + 40 = 340. The result
    // is the marker's left edge and is not held within the picture.
    const double x = std::trunc(width_) / 2 + carrier_offset_hz_ * kPointsPerHz - (view_offset_index_ - center_index_);
    return x - kMarkerWidth / 2;
}

// ---- pointer

void CarrierWaterfall::press(double x, double y, PointerButton button, bool inside) {
    if (!inside || !built_) return;
    if (button == PointerButton::left) {
        // A press on the scale strip does not set mouse_left_down_, so dragging from there does
        // not move the carrier.
        if (y >= height_ - kScaleTextHeight)
            scroll_view_by_user(x);
        else if (user_sets_carrier_) {
            mouse_left_down_ = true;
            set_carrier_by_click(x);
        }
        return;
    }
    const bool wheel = button == PointerButton::wheel_up || button == PointerButton::wheel_down ||
                       button == PointerButton::wheel_sideways;
    if (!wheel || !user_sets_carrier_) return;
    // A sideways wheel adds nothing, yet the offset is still rounded and reported.
    const double step = button == PointerButton::wheel_down ? -0.5 : button == PointerButton::wheel_up ? 0.5 : 0.0;
    carrier_offset_hz_ += step;
    // DSB keeps its fraction: 10.3 goes to 10.8 there, but to 11.0 in the other modes.
    if (demodulator_ == "FSAM" || demodulator_ == "USB" || demodulator_ == "LSB")
        carrier_offset_hz_ = round_to_target_resolution(carrier_offset_hz_);
    if (listener_) listener_(carrier_offset_hz_);
    set_view_offset();
    changed();
}

void CarrierWaterfall::drag(double x, bool inside) {
    if (mouse_left_down_ && inside) set_carrier_by_click(x);
}

// Reverses the sum in marker_x: x = 340 in a 600 wide view centred on 0 gives 40 / 4 = 10 Hz. The
// view is not moved here, so the scale stands still under the pointer during a drag.
void CarrierWaterfall::set_carrier_by_click(double x) {
    const double from_middle = x - width_ / 2;
    const double shift = view_offset_index_ - center_index_;
    carrier_offset_hz_ = round_to_target_resolution((from_middle + shift) / kPointsPerHz);
    if (listener_) listener_(carrier_offset_hz_);
    changed();
}

// Only presses near the left or right end scroll, one view step at a time. The next
// set_carrier_offset may bring the view back if the carrier is 30 Hz or more from its centre.
void CarrierWaterfall::scroll_view_by_user(double x) {
    if (!user_scrolls_view_) return;
    if (x < kScrollEdge)
        update_view_offset(display_center_hz_ - kViewStepHz);
    else if (x >= width_ - kScrollEdge)
        update_view_offset(display_center_hz_ + kViewStepHz);
}

}  // namespace brellix::player
