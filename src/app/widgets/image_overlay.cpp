/*
 * Paints the crosshair and the play marker from state_, which holds their geometry. The setters
 * change state_ and request a repaint; paintEvent later reads it back and converts its upward y to
 * Qt's downward y.
 */
#include "app/widgets/image_overlay.h"

#include <QPainter>
#include <QPen>

namespace brellix::app {

ImageOverlay::ImageOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("image_overlay");
    // Mouse events pass through to the widgets beneath; without this the layer would intercept
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ImageOverlay::set_crosshair(double x, double y) {
    state_.set_crosshair(x, y, width(), height());
    update();
}

void ImageOverlay::hide_crosshair() {
    state_.hide_crosshair();
    update();
}

void ImageOverlay::set_player_marker(double x, double y, double zoom) {
    state_.set_player_marker(x, y, zoom);
    update();
}

void ImageOverlay::move_player_marker(double x, double y) {
    state_.move_player_marker(x, y);
    update();
}

void ImageOverlay::update_player_marker() { state_.update_player_marker(); }

void ImageOverlay::hide_player_marker() {
    state_.hide_player_marker();
    update();
}

void ImageOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // In a layer 100 pixels high, y = 0 lands on row 99 and y = 99 on row 0.
    painter.setRenderHint(QPainter::Antialiasing);
    // The state counts y upward from the lower edge; Qt counts down from the top.
    const auto at = [this](OverlayPoint p) { return QPointF(p.x, height() - 1 - p.y); };
    painter.setPen(QPen(QColor::fromRgbF(0.0, 1.0, 1.0, 0.25), 3.0));
    for (const OverlayLine& line : {state_.crosshair_h(), state_.crosshair_v()})
        painter.drawLine(at(line.from), at(line.to));
    const OverlayCircle& marker = state_.player_marker();
    // The marker comes last, so it covers the crosshair, and returning here skips nothing else.
    if (state_.player_marker_hidden() || marker.radius <= 0.0) return;
    painter.setPen(QPen(QColor::fromRgbF(1.0, 0.4, 0.0, 1.0), marker.line_width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at(marker.centre), marker.radius, marker.radius);
}

}  // namespace brellix::app
