#pragma once
// The live carrier waterfall: 350 × 85 dp. It paints from its model
// (CarrierWaterfall), whose units are points, scaled by the display density:
// the still scale (ground, centre line, ticks, edge marks) and the offset labels
// from pixmaps made when they change, the marker, and the picture of the lines,
// of which only the newest row is converted when a line arrives. Presses, drags
// and the wheel go to the model in points.

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "player/carrier_waterfall.h"
#include "player/widgets/pointer_input.h"

namespace brellix::player {

class CarrierWaterfallWidget final : public QWidget {
public:
    static constexpr double kWidthDp = 350;
    static constexpr double kHeightDp = 85;

    CarrierWaterfallWidget(CarrierWaterfall& model, double density, QWidget* parent = nullptr);
    ~CarrierWaterfallWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void on_model_changed();
    void build_scale();
    void build_labels();
    void convert_row(int ring_row);
    QPointF to_points(const QPointF& at) const { return {at.x() / density_, (height() - at.y()) / density_}; }
    QFont scale_font() const;

    CarrierWaterfall& model_;
    double density_;
    QPixmap scale_;
    QPixmap labels_;
    double labels_center_hz_ = 1e9;
    QImage picture_;
    int lines_seen_ = -1;
    int newest_seen_ = -1;
    WheelSteps wheel_;
};

}  // namespace brellix::player
