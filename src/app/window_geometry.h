#pragma once
// Size rules of the main window: its minimum size and where the logbook panel
// stands beside the station-database panel.

#include <string_view>

namespace brellix::app {

struct MinimumSize {
    double width;
    double height;
};
// 1024 x 728; in presentation mode 16:9 (728 * 16 / 9 = 1294.22... wide). The
// values are dp except on macOS, where the caller takes them as raw pixels.
MinimumSize window_minimum_size(bool presentation_mode);

enum class PanelAlignment { Vertical, Horizontal };
// From a window width of 1920 dp on (in pixels) the logbook panel stands beside
// the database panel. Counted in dp, not pixels, since at a higher scaling the
// rows of two panels side by side in fewer dp would lose their dates.
inline constexpr int side_by_side_width_dp = 1920;
PanelAlignment panel_alignment_for_width(int width);

// The About box: 0.9 times the minimum width cut to a whole number, by 360 (dp).
inline constexpr int about_box_width_dp = 921;
inline constexpr int about_box_height_dp = 360;

}  // namespace brellix::app
