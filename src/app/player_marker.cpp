/*
 * Clamps a point to the overlay less its margin and adds up, per axis, how far it was pushed as
 * the image shift.
 */
#include "app/player_marker.h"

namespace brellix::app {

MarkerPlacement keep_marker_inside(double x, double y, double width, double height) {
    MarkerPlacement placed{x, y, 0.0, 0.0};
    const auto keep = [](double& at, double& shift, double limit_low, double limit_high) {
        if (at < limit_low) {
            shift += limit_low - at;
            at = limit_low;
        }
        // Both tests can fire: with width 6 and x 1 the limits are 4 and 2, so x goes to 4, then
        // to 2, and the shift is 3 - 2 = 1.
        if (at > limit_high) {
            shift += limit_high - at;
            at = limit_high;
        }
    };
    keep(placed.x, placed.shift_x, kMarkerMargin, width - kMarkerMargin);
    keep(placed.y, placed.shift_y, kMarkerMargin, height - kMarkerMargin);
    return placed;
}

}  // namespace brellix::app
