#pragma once
// The pass-band and notch editor over the live audio spectrum, without widgets:
// its geometry (pixels upward from the bottom edge, the carrier on the centre
// line, the demodulator's scale in Hz per pixel times the zoom), the pass band
// and up to four notches with their rules, the per-frequency mapping it keeps
// them in, the spectrum trace, and the pointer: zones 5 px wide around the
// pass band's edges and the notches, drags, wheel steps, hover cursors and the
// status-bar hints. The widget paints from it and forwards its events.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/bandpass_backdrop.h"
#include "player/bandpass_rules.h"
#include "player/panel_interfaces.h"
#include "player/spectrum_trace.h"

namespace brellix::player {

// The pointer's buttons as the editor and the waterfall tell them apart; the
// wheel comes as a press of a wheel button.
enum class PointerButton { left, right, wheel_up, wheel_down, wheel_sideways, other };
enum class PointerCursor { arrow, hand, size_we, crosshair };

struct EditorRect {
    double x = 0.0;
    double y = 0.0;  // lower edge
    double width = 0.0;
    double height = 0.0;
};

struct NotchValue {
    double center_hz = 0.0;
    double width_hz = 0.0;
    bool operator==(const NotchValue&) const = default;
};

class BandpassEditor final : public PassBandEditor {
public:
    static constexpr double kBaseHzPerDp = 46.875;
    static constexpr double kMinBandwidthHz = 1000;
    static constexpr double kNotchWidthMinHz = 40;
    static constexpr double kNotchWidthMaxHz = 5000;
    static constexpr double kNewNotchWidthHz = 200;
    static constexpr std::size_t kMaxNotches = 4;
    static constexpr double kTolerance = 5;  // pixels

    explicit BandpassEditor(double density);

    // Called after every change of what the editor shows.
    void set_on_changed(std::function<void()> on_changed) { on_changed_ = std::move(on_changed); }

    // ---- PassBandEditor
    void set_pass_band_listener(std::function<void(int, int)> listener) override { listener_ = std::move(listener); }
    void set_callbacks(BandpassCallbacks callbacks) override;
    void set_demodulator(const std::string& demodulator) override;
    void on_bandwidth(int audio_width_hz) override;
    void on_zoom(std::optional<int> zoom) override;
    void set_player_parameters(FrequencyParameters parameters) override;
    void fftdata(std::span<const double> levels_db) override;
    void clear_spectrum() override;

    // The editor's size in pixels (its layout step).
    void layout(double width, double height);

    // ---- pointer, positions in pixels upward from the bottom edge; `inside`:
    // over the editor.
    std::string zone_at(double x, double y) const;
    void press(double x, double y, PointerButton button, bool inside);
    void drag(double x, bool inside);
    void release() { mouse_location_ = "outside"; }
    void hover(double x, double y);
    void hover_outside();
    PointerCursor cursor() const { return cursor_; }

    // ---- what the widget paints
    double width() const { return width_; }
    double height() const { return height_; }
    double notch_strip_y() const { return notch_strip_y_; }
    double density() const { return density_; }
    const BandpassBackdrop& backdrop() const { return backdrop_; }
    // Counts every change of the backdrop (layout, zoom, demodulator).
    int backdrop_version() const { return backdrop_version_; }
    const SpectrumTrace& trace() const { return trace_; }
    EditorRect pass_band_rect() const;
    // One per notch, in list order.
    std::vector<EditorRect> notch_rects() const;

    // ---- state
    PassBand pass_band() const { return {center_, bandwidth_}; }
    const std::vector<NotchValue>& notches() const { return notches_; }
    const std::string& demodulator() const { return demodulator_; }
    int zoom() const { return zoom_; }
    double max_offset_hz() const { return max_offset_hz_; }
    const std::string& mouse_location() const { return mouse_location_; }

private:
    void set_bandpass(double center, double bandwidth);
    void redraw_scale();
    void changed();
    double hz_per_pixel_dem() const { return demodulator_hz_per_dp(demodulator_) / density_; }
    double to_hz(double dx) const { return dx * hz_per_pixel_dem() / zoom_; }
    void report_notches();
    void store_notches();
    void take_notches_from_mapping();
    void show_status(const std::string& text);
    void show_pass_band_status() { show_status(pass_band_status_text(pass_band())); }
    void show_notch_status(std::size_t i) { show_status(notch_status_text(notches_[i].center_hz, notches_[i].width_hz)); }
    std::optional<std::size_t> new_notch(double frequency_hz);
    std::optional<std::size_t> notch_zone_index() const;
    void press_left(double x, double y);
    void wheel(PointerButton button);
    void drag_notch(std::size_t i, double dx);
    void drag_pass_band(double df);

    double density_;
    double hz_per_pixel_;  // the fixed base scale
    double border_;
    std::function<void()> on_changed_;
    std::function<void(int, int)> listener_;
    BandpassCallbacks callbacks_;

    double width_ = 0.0;
    double height_ = 0.0;
    double notch_strip_y_ = 0.0;
    double max_offset_hz_ = 0.0;
    int zoom_ = 1;
    std::string demodulator_ = "AM";
    double center_ = 0.0;
    double bandwidth_ = 7000.0;
    std::vector<NotchValue> notches_;
    FrequencyParameters parameters_;

    BandpassBackdrop backdrop_;
    int backdrop_version_ = 0;
    SpectrumTrace trace_;

    std::string mouse_location_ = "outside";
    PointerCursor cursor_ = PointerCursor::arrow;
    std::optional<double> touch_initial_x_;
    double center_org_ = 0.0;
    double bandwidth_org_ = 0.0;
    double notch_frequency_org_ = 0.0;
    double notch_xpos_org_ = 0.0;
};

}  // namespace brellix::player
