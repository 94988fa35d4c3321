/*
 * Computes the shapes to draw and keeps two centres for the play marker: the committed one and the
 * one it is drawn at. Moves change only the drawn centre, until update_player_marker() commits it.
 */
#include "app/image_overlay_state.h"

namespace brellix::app {

void ImageOverlayState::set_crosshair(double x, double y, double width, double height) {
    crosshair_h_ = {{0.0, y}, {width, y}};
    crosshair_v_ = {{x, 0.0}, {x, height}};
}

void ImageOverlayState::hide_crosshair() {
    crosshair_h_ = {kHiddenPoint, kHiddenPoint};
    crosshair_v_ = {kHiddenPoint, kHiddenPoint};
}

void ImageOverlayState::set_player_marker(double x, double y, double zoom) {
    player_marker_pos_ = OverlayPoint{x, y};
    player_marker_zoom_ = zoom;
    // Drawn where it stands: a commit before any move keeps it there.
    player_marker_pos_temp_ = player_marker_pos_;
    // Radius and line width both grow with the zoom: at zoom 2 they are 10 and 2.6.
    player_marker_ = {{x, y}, player_marker_radius * zoom, 1.3 * zoom};
    player_marker_hidden_ = false;
}

void ImageOverlayState::move_player_marker(double x, double y) {
    if (player_marker_hidden_ || !player_marker_pos_) return;
    // Measured from the committed centre, not the last drawn one: moves of 3 and then 5 end at +5,
    // not +8.
    player_marker_pos_temp_ = OverlayPoint{player_marker_pos_->x + x, player_marker_pos_->y + y};
    player_marker_.centre = *player_marker_pos_temp_;
    player_marker_.radius = player_marker_radius * player_marker_zoom_;
}

void ImageOverlayState::update_player_marker() {
    if (player_marker_hidden_ || !player_marker_pos_temp_) return;
    player_marker_pos_ = player_marker_pos_temp_;
}

void ImageOverlayState::hide_player_marker() {
    // The committed centre is kept, so player_marker_pos() still returns it.
    player_marker_.centre = kHiddenPoint;
    player_marker_.radius = 0.0;
    player_marker_hidden_ = true;
}

}  // namespace brellix::app
