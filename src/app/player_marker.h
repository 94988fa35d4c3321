#pragma once
// Where the play marker goes on the overview and how far the image moves so that
// the marker stays in view: only by the missing amount, so that the marker ends
// at least 4 pixels inside the overlay (never a jump to the middle).

namespace brellix::app {

struct MarkerPlacement {
    double x = 0.0;
    double y = 0.0;
    // How far the image moves (added to its position), in pixels.
    double shift_x = 0.0;
    double shift_y = 0.0;
};

inline constexpr double kMarkerMargin = 4.0;

// The marker at (x, y) in the overlay of `width` × `height` pixels, kept at least
// the margin inside: left, right, bottom, top, each test on what the one before
// left.
MarkerPlacement keep_marker_inside(double x, double y, double width, double height);

// The marker's horizontal zoom: the view's in the overview, the carrier view's
// extra magnification on top of it in a carrier view.
inline constexpr int kCarrierViewBaseFrequencyZoom = 2;
inline double player_marker_zoom(int zoom_factor_x, bool carrier_view) {
    return carrier_view ? zoom_factor_x * kCarrierViewBaseFrequencyZoom : zoom_factor_x;
}

}  // namespace brellix::app
