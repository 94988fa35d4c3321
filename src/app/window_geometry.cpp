/*
 * Works out the window's least size and the layout of its side panels.
 */
#include "app/window_geometry.h"

#include "app/window_constants.h"
#include "view/display_density.h"

namespace brellix::app {

MinimumSize window_minimum_size(bool presentation_mode) {
    // 728 * 16 = 11648 is exact in int; dividing by 9.0 keeps the fraction that an integer
    // division would cut off.
    const double width = presentation_mode ? static_cast<double>(minimum_height * 16) / 9.0 : minimum_width;
    return {width, static_cast<double>(minimum_height)};
}

// The limit itself counts as wide enough: a window of exactly that width is Horizontal.
PanelAlignment panel_alignment_for_width(int width) {
    return width >= dp_int(side_by_side_width_dp) ? PanelAlignment::Horizontal : PanelAlignment::Vertical;
}

}  // namespace brellix::app
