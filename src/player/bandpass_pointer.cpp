// The pass-band editor's pointer: zones, presses, drags, wheel steps and hover.
#include <algorithm>
#include <cmath>

#include "player/bandpass_editor.h"

namespace brellix::player {

// The name returned also serves as the drag's state in mouse_location_, with a notch's list index
// after "bs-". Where notches overlap, the one earlier in the list wins.
std::string BandpassEditor::zone_at(double x, double y) const {
    if (y >= notch_strip_y_) {
        const auto rects = notch_rects();
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].x - kTolerance < x && x < rects[i].x + rects[i].width + kTolerance)
                return "bs-" + std::to_string(i);
        return "bsvoid";
    }
    const EditorRect band = pass_band_rect();
    const double left = band.x;
    const double right = band.x + band.width;
    // The left edge is tested first, which settles bands narrower than 10 pixels: for a band from
    // 100 to 108, x = 104 is the left edge, 106 the right one, and no centre zone is left.
    if (left - kTolerance < x && x < left + kTolerance) return "bp-edge_left";
    if (right - kTolerance < x && x < right + kTolerance) return "bp-edge_right";
    if (left + kTolerance <= x && x <= right - kTolerance) return "bp-center";
    return "outside";
}

// "bsvoid" lacks the dash and gives nothing. The index is checked against the list because
// mouse_location_ can outlive its notch: after a right press has erased the last one, the name
// still stands until release.
std::optional<std::size_t> BandpassEditor::notch_zone_index() const {
    if (!mouse_location_.starts_with("bs-")) return std::nullopt;
    const std::size_t i = std::stoul(mouse_location_.substr(3));
    return i < notches_.size() ? std::optional<std::size_t>(i) : std::nullopt;
}

void BandpassEditor::press(double x, double y, PointerButton button, bool inside) {
    // Any press ends a drag that the left button began.
    touch_initial_x_.reset();
    if (inside) {
        // The zone found here stays until release or the next press, so a drag keeps its target
        // even when the pointer leaves that zone.
        mouse_location_ = zone_at(x, y);
        if (button == PointerButton::left) {
            touch_initial_x_ = x;
            press_left(x, y);
        } else if (button == PointerButton::right) {
            if (const auto i = notch_zone_index()) {
                notches_.erase(notches_.begin() + static_cast<std::ptrdiff_t>(*i));
                store_notches();
                report_notches();
            }
        } else if (button != PointerButton::other) {
            wheel(button);
        }
    }
    changed();
}

void BandpassEditor::press_left(double x, double y) {
    if (mouse_location_ == "bsvoid") {
        const auto index = new_notch(to_hz(x - width_ / 2));
        // With four notches present the location stays "bsvoid", and the drag that follows moves
        // nothing.
        if (!index) return;
        // The same drag moves the new notch.
        mouse_location_ = zone_at(x, y);
        // A drag is measured from these origins, not from the last position, so the rounding of
        // single steps does not add up. From 1230 Hz, 10 pixels at 46.875 Hz give 1698.75, rounded
        // to 1700.
        notch_frequency_org_ = notches_[*index].center_hz;
        const EditorRect rect = notch_rects()[*index];
        notch_xpos_org_ = rect.x + rect.width / 2;
        cursor_ = PointerCursor::hand;
        show_notch_status(*index);
    } else if (const auto i = notch_zone_index()) {
        notch_frequency_org_ = notches_[*i].center_hz;
        const EditorRect rect = notch_rects()[*i];
        notch_xpos_org_ = rect.x + rect.width / 2;
        show_notch_status(*i);
    } else {
        // Taken for the "outside" zone as well, where drag_pass_band then ignores them.
        center_org_ = center_;
        bandwidth_org_ = bandwidth_;
        show_pass_band_status();
    }
}

// Gives the new notch's list index, or nothing when the list is full. The notch is stored and
// reported before any drag starts.
std::optional<std::size_t> BandpassEditor::new_notch(double frequency_hz) {
    if (notches_.size() >= kMaxNotches) return std::nullopt;
    notches_.push_back({rounded_notch_center(frequency_hz), kNewNotchWidthHz});
    const std::size_t index = notches_.size() - 1;
    show_notch_status(index);
    store_notches();
    report_notches();
    return index;
}

// Wheel up narrows; down and sideways widen. The zone was set by press just before.
void BandpassEditor::wheel(PointerButton button) {
    const bool up = button == PointerButton::wheel_up;
    if (const auto i = notch_zone_index()) {
        NotchValue& notch = notches_[*i];
        const double raster = notch_raster_hz(demodulator_);
        // In FM the raster is 400 Hz, so one step up takes a 200 Hz notch to the 40 Hz minimum.
        // Widening stops once the notch is drawn 100 pixels wide, so the limit in hertz falls as
        // the zoom grows.
        if (up)
            notch.width_hz = std::max(notch.width_hz - raster, kNotchWidthMinHz);
        else if (notch_rects()[*i].width < 100)
            notch.width_hz = std::min(notch.width_hz + raster, kNotchWidthMaxHz);
        show_notch_status(*i);
        store_notches();
        report_notches();
        return;
    }
    // The empty strip leaves the pass band alone, but the "outside" zone beside the band does not
    // return here: the wheel works there too.
    if (mouse_location_ == "bsvoid" || mouse_location_.starts_with("bs-")) return;
    // In USB a step down turns 1750/3480 into 1800/3580, and the lower edge stays at 10 Hz. Width
    // changes by half the step and centre by a quarter, since the edge moves by centre change plus
    // half the width change.
    const double step = up ? -pass_band_raster_hz(demodulator_) : pass_band_raster_hz(demodulator_);
    double center = center_;
    double width = bandwidth_;
    if (demodulator_ == "USB" || demodulator_ == "LSB") {
        // The edge at the carrier stays.
        width = std::max(kMinBandwidthHz, width + step / 2);
        center += demodulator_ == "USB" ? step / 4 : -step / 4;
    } else {
        // The centre stays, so 7000 Hz becomes 7200 Hz with 100 Hz more on either side.
        width = std::max(kMinBandwidthHz, width + step);
    }
    set_bandpass(center, width);
    show_pass_band_status();
}

void BandpassEditor::drag(double x, bool inside) {
    if (!inside || !touch_initial_x_) return;
    const double dx = x - *touch_initial_x_;
    // Matches "bsvoid" as well, so that a press in the strip without a notch never falls through
    // to the pass band.
    if (mouse_location_.find("bs") != std::string::npos) {
        if (const auto i = notch_zone_index()) drag_notch(*i, dx);
    } else {
        drag_pass_band(to_hz(dx));
    }
    changed();
}

void BandpassEditor::drag_notch(std::size_t i, double dx) {
    // The notch's middle stays within the editor.
    if (notch_xpos_org_ + dx <= 0) dx = -notch_xpos_org_;
    // A middle at 390 in a 400 pixel editor can move by 10 at most, however far the pointer goes.
    if (notch_xpos_org_ + dx >= width_) dx = width_ - notch_xpos_org_;
    notches_[i].center_hz = rounded_notch_center(notch_frequency_org_ + to_hz(dx));
    show_notch_status(i);
    store_notches();
    report_notches();
}

// df is the pointer's whole way since the press, in hertz. Only the centre is held within the
// editor; the band's edges may pass beyond it.
void BandpassEditor::drag_pass_band(double df) {
    if (mouse_location_ == "bp-center") {
        const double center = std::min(std::max(center_org_ + df, -max_offset_hz_), max_offset_hz_);
        set_bandpass(center, bandwidth_);
        cursor_ = PointerCursor::hand;
    } else if (mouse_location_ == "bp-edge_left") {
        // Half of df goes to the centre and all of it to the width, so the other edge stands
        // still. For -3500 to 3500 Hz, a df of 6500 is cut to 6000, leaving 1000 Hz from 2500 to
        // 3500.
        if (bandwidth_org_ - df < kMinBandwidthHz) df = bandwidth_org_ - kMinBandwidthHz;
        set_bandpass(center_org_ + df / 2, bandwidth_org_ - df);
        cursor_ = PointerCursor::size_we;
    } else if (mouse_location_ == "bp-edge_right") {
        if (bandwidth_org_ + df < kMinBandwidthHz) df = kMinBandwidthHz - bandwidth_org_;
        set_bandpass(center_org_ + df / 2, bandwidth_org_ + df);
        cursor_ = PointerCursor::size_we;
    } else {
        return;
    }
    show_pass_band_status();
}

void BandpassEditor::hover(double x, double y) {
    trace_.set_show_hints(true);
    // While a zone is held by a press, the cursor belongs to the drag.
    if (mouse_location_ != "outside") return;
    const std::string zone = zone_at(x, y);
    if (zone == "bp-edge_left" || zone == "bp-edge_right")
        cursor_ = PointerCursor::size_we;
    else if (zone == "bp-center" || zone.starts_with("bs-"))
        cursor_ = PointerCursor::hand;
    else if (zone == "bsvoid")
        cursor_ = PointerCursor::crosshair;
    else
        cursor_ = PointerCursor::arrow;
}

// Leaves mouse_location_ alone, so a drag goes on when the pointer comes back.
void BandpassEditor::hover_outside() {
    trace_.set_show_hints(false);
    cursor_ = PointerCursor::arrow;
}

}  // namespace brellix::player
