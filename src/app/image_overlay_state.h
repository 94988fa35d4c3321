#pragma once
// What the layer over the overview image shows: a crosshair of two lines and
// the play marker, a circle at the point being played. Positions are pixels of
// the layer with the origin at its lower-left corner, y upward. "Hidden" means
// collapsed onto (-50, -50), outside the layer.

#include <optional>

namespace brellix::app {

struct OverlayPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const OverlayPoint&, const OverlayPoint&) = default;
};

struct OverlayLine {
    OverlayPoint from;
    OverlayPoint to;
    friend bool operator==(const OverlayLine&, const OverlayLine&) = default;
};

struct OverlayCircle {
    OverlayPoint centre;
    double radius = 0.0;
    double line_width = 0.0;
    friend bool operator==(const OverlayCircle&, const OverlayCircle&) = default;
};

inline constexpr OverlayPoint kHiddenPoint{-50.0, -50.0};

class ImageOverlayState {
public:
    static constexpr int player_marker_radius = 5;

    // Lines through (x, y) across a layer of the given size at the moment of the call.
    void set_crosshair(double x, double y, double width, double height);
    void hide_crosshair();
    // Places the marker at (x, y), sized for the zoom factor, and shows it.
    void set_player_marker(double x, double y, double zoom);
    // Draws a shown marker displaced by (x, y) from its committed centre.
    void move_player_marker(double x, double y);
    // Commits the centre at which a shown marker is drawn.
    void update_player_marker();
    void hide_player_marker();

    const OverlayLine& crosshair_h() const { return crosshair_h_; }
    const OverlayLine& crosshair_v() const { return crosshair_v_; }
    const OverlayCircle& player_marker() const { return player_marker_; }
    bool player_marker_hidden() const { return player_marker_hidden_; }
    const std::optional<OverlayPoint>& player_marker_pos() const { return player_marker_pos_; }

private:
    OverlayLine crosshair_h_{kHiddenPoint, kHiddenPoint};
    OverlayLine crosshair_v_{kHiddenPoint, kHiddenPoint};
    OverlayCircle player_marker_{kHiddenPoint, 0.0, 1.5};
    std::optional<OverlayPoint> player_marker_pos_;
    double player_marker_zoom_ = 1.0;
    std::optional<OverlayPoint> player_marker_pos_temp_;
    bool player_marker_hidden_ = true;
};

}  // namespace brellix::app
