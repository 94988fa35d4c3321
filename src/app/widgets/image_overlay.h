#pragma once
// The transparent layer over the overview image with the crosshair (cyan at a
// quarter opacity, 3 px) and the play marker (an opaque orange circle). It takes
// no input; the window drives it.

#include <QWidget>

#include "app/image_overlay_state.h"

namespace brellix::app {

class ImageOverlay : public QWidget {
public:
    explicit ImageOverlay(QWidget* parent = nullptr);

    void set_crosshair(double x, double y);
    void hide_crosshair();
    void set_player_marker(double x, double y, double zoom);
    void move_player_marker(double x, double y);
    void update_player_marker();
    void hide_player_marker();

    const ImageOverlayState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageOverlayState state_;
};

}  // namespace brellix::app
