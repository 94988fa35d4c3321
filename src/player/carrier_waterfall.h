#pragma once
// The live carrier waterfall without widgets. Every carrier analysis of the
// receiver becomes one line, newest at the bottom, under a scale of offsets in
// hertz from the tuned frequency; a marker shows the carrier offset. Units are
// points: 4 points per hertz at every display density (the widget scales the
// picture by the density), so 1001 Hz of each analysis are kept and the view of
// 87.5 Hz can move over them in 50 Hz steps without waiting for new lines. The
// analysis's carrier (its value n / 2) is offset 0.
//
// Lines are kept in a ring, so a new line costs one line of levels and one row
// of alpha values; the picture is white with the level in its alpha: points at
// or below half of the row's visible maximum (dB above the line's floor) are
// transparent, the maximum is opaque.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/bandpass_editor.h"
#include "player/panel_interfaces.h"

namespace brellix::player {

struct WaterfallLabel {
    double center_x = 0.0;
    std::string text;
};

class CarrierWaterfall final : public CarrierDisplay {
public:
    static constexpr double kPointsPerHz = 4.0;
    static constexpr double kStoredBandwidthHz = 1001.0;
    static constexpr double kScaleStepHz = 10.0;
    static constexpr double kViewStepHz = 50.0;
    static constexpr double kScaleTextHeight = 14.0;
    static constexpr double kMarkerWidth = 16.0;
    static constexpr double kScrollEdge = 30.0;
    static constexpr double kVisiblePart = 0.5;

    CarrierWaterfall();

    void set_on_changed(std::function<void()> on_changed) { on_changed_ = std::move(on_changed); }

    // ---- CarrierDisplay
    void set_offset_listener(std::function<void(double)> listener) override { listener_ = std::move(listener); }
    void set_demodulator(const std::string& demodulator) override;
    void set_carrier_offset(double offset_hz) override;
    void reset() override;
    void clear() override;
    void carrier_data(double points_per_hz, std::span<const double> levels_db) override;

    // Builds the line store and the scale for a size in points, once; later
    // calls change nothing.
    void build(double width, double height);
    bool built() const { return built_; }

    // ---- pointer, positions in points upward from the bottom edge
    void press(double x, double y, PointerButton button, bool inside);
    void drag(double x, bool inside);
    void release() { mouse_left_down_ = false; }

    // ---- what the widget paints
    int visible_width() const { return visible_width_; }
    int height() const { return height_; }
    int data_rows() const { return data_rows_; }
    // Alpha values of the picture, data_rows × visible_width, stored by ring row.
    const std::vector<std::uint8_t>& alpha() const { return alpha_; }
    // The ring row of the newest line; older lines lie at lower ring rows,
    // wrapping round, so the rows after it hold the oldest.
    int newest_row() const { return newest_; }
    // True once after every change of more than the newest row.
    bool take_all_rows_changed() { return std::exchange(all_rows_changed_, false); }
    int line_count() const { return line_count_; }

    double center_line_x() const { return center_x_; }
    const std::vector<double>& tick_x() const { return tick_x_; }
    double tick_top() const { return height_ - 1 - scale_height_top_; }
    const std::vector<WaterfallLabel>& labels() const { return labels_; }
    // The centre line and the ticks, ascending: the edge marks "[ << ]" and
    // "[ >> ]" stand on the first and the last.
    const std::vector<double>& label_positions() const { return label_positions_; }
    // The marker's left edge (none while hidden) and whether the user sets it.
    std::optional<double> marker_x() const;
    double marker_height() const { return height_ - kScaleTextHeight; }
    bool marker_user_settable() const { return user_sets_carrier_; }
    double label_baseline_y() const { return height_ - kScaleTextHeight - 2; }
    double edge_mark_baseline_y() const { return height_ - kScaleTextHeight - 1; }

    // ---- state
    double carrier_offset_hz() const { return carrier_offset_hz_; }
    double display_center_hz() const { return display_center_hz_; }
    int view_offset_index() const { return view_offset_index_; }
    int center_index() const { return center_index_; }
    int stored_width() const { return stored_width_; }
    // The stored line of a given age (0: newest).
    std::span<const double> stored_line(int age) const;

    // To a multiple of 0.5 Hz; exact halves go to the whole hertz.
    static double round_to_target_resolution(double frequency_hz);

private:
    void changed();
    void set_view_offset();
    void update_view_offset(double new_center_hz);
    void update_offset_labels();
    void compute_alpha_row(int ring_row);
    void reload_all_rows();
    void set_carrier_by_click(double x);
    void scroll_view_by_user(double x);
    int ring_row(int age) const { return (newest_ - age + data_rows_) % data_rows_; }
    void map_columns(std::size_t value_count, double points_per_hz);

    std::function<void()> on_changed_;
    std::function<void(double)> listener_;
    std::string demodulator_;
    bool user_sets_carrier_ = false;
    bool user_scrolls_view_ = false;
    bool marker_visible_ = false;
    bool mouse_left_down_ = false;
    double carrier_offset_hz_ = 0.0;
    double display_center_hz_ = 0.0;

    bool built_ = false;
    double width_ = 0.0;
    int visible_width_ = 0;
    int height_ = 0;
    int scale_height_top_ = 0;
    int data_rows_ = 0;
    int stored_width_ = 0;
    int center_index_ = 0;
    int view_offset_index_ = 0;
    double center_x_ = 0.0;
    std::vector<double> tick_x_;
    std::vector<double> label_positions_;  // centre line and ticks, ascending
    std::vector<WaterfallLabel> labels_;

    std::vector<double> lines_;          // data_rows × stored_width, by ring row
    std::vector<std::uint8_t> alpha_;    // data_rows × visible_width, by ring row
    int newest_ = 0;
    int line_count_ = 0;
    bool all_rows_changed_ = true;
    // Which value of an analysis fills each stored column, for the last shape seen.
    std::vector<std::size_t> column_source_;
    std::size_t mapped_count_ = 0;
    double mapped_points_per_hz_ = 0.0;
};

}  // namespace brellix::player
