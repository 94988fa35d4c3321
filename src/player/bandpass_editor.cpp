/*
 * Holds the pass band and notches and passes their changes on to the receiver callbacks, the
 * listener and the frequency's mapping. Band changes go through set_bandpass, which rounds,
 * reports and stores in one step; notch changes edit the list and then call store_notches and
 * report_notches. layout has to come before set_player_parameters, because the half width in hertz
 * that limits stored centres and notches is 0 until then. Drawing is left to the owner, which is
 * told through changed().
 */
#include "player/bandpass_editor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/real_bounds.h"

namespace brellix::player {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A stored pass band or notch wider than a megahertz, or of no width, is none
// the editor made.
constexpr double kLeastStoredWidthHz = std::numeric_limits<double>::min();
constexpr double kMostStoredWidthHz = 1e6;

// Whole values go into the mapping as integers, so 3480.0 is kept as 3480. The bound keeps the
// cast within range; an infinity equals its own truncation but fails the bound and stays a double.
nlohmann::ordered_json number_json(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return static_cast<std::int64_t>(value);
    return value;
}

SpectrumTrace::Area trace_area(double width, double height, double border, int zoom) {
    return {width, height, border, zoom};
}

}  // namespace

// A density of 2 gives 23.4375 Hz per pixel and a border of 30 pixels.
BandpassEditor::BandpassEditor(double density)
    : density_(density), hz_per_pixel_(kBaseHzPerDp / density), border_(15 * density) {}

void BandpassEditor::changed() {
    if (on_changed_) on_changed_();
}

void BandpassEditor::set_callbacks(BandpassCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
    // The receiver learns the editor's band and notches at once.
    if (callbacks_.set_bandpass) callbacks_.set_bandpass(center_, bandwidth_);
    report_notches();
}

void BandpassEditor::layout(double width, double height) {
    width_ = width;
    height_ = height;
    // Uses the fixed base scale, not the demodulator's or the zoom: 400 pixels at density 1 allow
    // ±9375 Hz.
    max_offset_hz_ = width / 2 * hz_per_pixel_;
    set_bandpass(center_, bandwidth_);
    notch_strip_y_ = std::trunc(height * 0.75);
    backdrop_ = bandpass_backdrop(width, height, notch_strip_y_, hz_per_pixel_, border_);
    // The new backdrop has no labels yet; this call keeps the zoom and fills them in, so it must
    // follow the assignment above.
    on_zoom(std::nullopt);
    trace_.shrink(trace_area(width_, height_, border_, zoom_));
    changed();
}

void BandpassEditor::on_zoom(std::optional<int> zoom) {
    if (zoom) zoom_ = *zoom;
    redraw_scale();
    changed();
}

// The grid does not depend on the zoom, so only the labels are replaced. The version goes up so
// that a painter can tell its copy of the backdrop is out of date.
void BandpassEditor::redraw_scale() {
    backdrop_.labels = scale_labels(width_, hz_per_pixel_, demodulator_, zoom_);
    ++backdrop_version_;
}

void BandpassEditor::set_demodulator(const std::string& demodulator) {
    demodulator_ = demodulator;
    on_zoom(std::nullopt);
    // Reads the same mapping again under the new demodulator's keys, which is why demodulator_ is
    // set first. Without a mapping this returns at once and the band stays as it was; the listener
    // call below covers that case.
    set_player_parameters(parameters_);
    if (listener_) listener_(static_cast<int>(center_), static_cast<int>(bandwidth_));
    changed();
}

void BandpassEditor::on_bandwidth(int audio_width_hz) {
    const PassBand band = preset_pass_band(demodulator_, audio_width_hz);
    set_bandpass(band.center_hz, band.bandwidth_hz);
    show_pass_band_status();
    changed();
}

// Does not limit the centre or the width: callers do that beforehand. Rounding happens before
// anything is told, so listener, receiver and mapping get the same values; a width of 3490 becomes
// 3480.
void BandpassEditor::set_bandpass(double center, double bandwidth) {
    const PassBand band = rounded_pass_band({center, bandwidth});
    center_ = band.center_hz;
    bandwidth_ = band.bandwidth_hz;
    if (listener_) listener_(static_cast<int>(center_), static_cast<int>(bandwidth_));
    if (callbacks_.set_bandpass) callbacks_.set_bandpass(center_, bandwidth_);
    if (parameters_) {
        (*parameters_)[parameter_key("center", demodulator_)] = number_json(center_);
        (*parameters_)[parameter_key("bandwidth", demodulator_)] = number_json(bandwidth_);
    }
    changed();
}

void BandpassEditor::set_player_parameters(FrequencyParameters parameters) {
    if (!parameters) return;
    parameters_ = std::move(parameters);
    nlohmann::ordered_json& mapping = *parameters_;
    // String keys work only on a JSON object, so a mapping of another kind is replaced by an empty
    // one.
    if (!mapping.is_object()) mapping = nlohmann::ordered_json::object();
    const std::string center_key = parameter_key("center", demodulator_);
    const std::string width_key = parameter_key("bandwidth", demodulator_);
    const PassBand fallback = default_pass_band(demodulator_);
    // Entries that are no numbers count as missing, and so do a centre that is
    // NaN and a width no pass band has.
    const auto usable = [&mapping](const std::string& key, double low, double high) {
        // The order matters: contains() keeps operator[] from adding a null entry, and is_number()
        // keeps get<double>() from throwing.
        return mapping.contains(key) && mapping[key].is_number() && is_within(mapping[key].get<double>(), low, high);
    };
    if (!usable(center_key, -kInfinity, kInfinity)) mapping[center_key] = number_json(fallback.center_hz);
    if (!usable(width_key, kLeastStoredWidthHz, kMostStoredWidthHz)) mapping[width_key] = number_json(fallback.bandwidth_hz);
    // A centre stored from a wider editor is pulled to the edge of this one: 12000 Hz becomes 9375
    // Hz where that is the half width.
    const double center = std::min(std::max(mapping[center_key].get<double>(), -max_offset_hz_), max_offset_hz_);
    mapping[center_key] = number_json(center);
    set_bandpass(center, mapping[width_key].get<double>());
    take_notches_from_mapping();
    // Reported even when the list is empty, so that the receiver drops the notches of the previous
    // mapping.
    report_notches();
    changed();
}

// The notch list of the mapping: at most four, none beyond the editor's half
// width nor of a width no notch has; entries that are no pair of numbers are
// dropped.
void BandpassEditor::take_notches_from_mapping() {
    nlohmann::ordered_json& mapping = *parameters_;
    notches_.clear();
    if (mapping.contains("bandstops") && mapping["bandstops"].is_array()) {
        for (const auto& entry : mapping["bandstops"]) {
            // The cap counts pairs before the range check below, so a pair removed there has used
            // one of the four places.
            if (notches_.size() == kMaxNotches) break;
            if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() || !entry[1].is_number()) continue;
            notches_.push_back({entry[0].get<double>(), entry[1].get<double>()});
        }
    }
    std::erase_if(notches_, [this](const NotchValue& n) {
        return !is_within(n.center_hz, -max_offset_hz_, max_offset_hz_) ||
               !is_within(n.width_hz, kLeastStoredWidthHz, kMostStoredWidthHz);
    });
    // Writes the list back as it was taken, so that the mapping and the editor agree from here on.
    store_notches();
}

// Rewrites the whole list as [centre, width] pairs, such as [1230, 200]. Without a mapping the
// notches live in the editor alone.
void BandpassEditor::store_notches() {
    if (!parameters_) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& n : notches_) list.push_back({number_json(n.center_hz), number_json(n.width_hz)});
    (*parameters_)["bandstops"] = std::move(list);
}

// Sends the complete list, not a difference; an empty one tells the receiver that the last notch
// is gone.
void BandpassEditor::report_notches() {
    if (!callbacks_.set_bandstop) return;
    std::vector<Notch> list;
    for (const auto& n : notches_) list.push_back({n.center_hz, n.width_hz});
    callbacks_.set_bandstop(std::move(list));
}

void BandpassEditor::show_status(const std::string& text) {
    if (callbacks_.status_bar) callbacks_.status_bar(text);
}

void BandpassEditor::fftdata(std::span<const double> levels_db) {
    trace_.take(levels_db, trace_area(width_, height_, border_, zoom_));
    changed();
}

void BandpassEditor::clear_spectrum() {
    trace_.clear(trace_area(width_, height_, border_, zoom_));
    changed();
}

// `scale` is pixels per hertz. In AM at density 1 and zoom 1, a 7000 Hz band around 0 in a 400
// pixel editor is 149.3 wide and starts at x = 125.3. The result is not clipped and can reach past
// the editor.
EditorRect BandpassEditor::pass_band_rect() const {
    const double scale = zoom_ / hz_per_pixel_dem();
    return {width_ / 2 + (center_ - bandwidth_ / 2) * scale, 0.0, bandwidth_ * scale, height_};
}

std::vector<EditorRect> BandpassEditor::notch_rects() const {
    const double scale = zoom_ / hz_per_pixel_dem();
    std::vector<EditorRect> rects;
    for (const auto& n : notches_) {
        const double middle = n.center_hz * scale + width_ / 2;
        // A 40 Hz notch would be 0.85 pixels wide at the AM base scale; two pixels keep it
        // visible. The zones are built from the same rectangles.
        const double w = std::max(n.width_hz * scale, 2.0);
        rects.push_back({middle - w / 2, border_ + 1, w, height_ - border_ - 1});
    }
    return rects;
}

}  // namespace brellix::player
