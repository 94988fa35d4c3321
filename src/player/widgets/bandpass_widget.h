#pragma once
// The pass-band and notch editor over the live audio spectrum. It paints from
// its model (BandpassEditor): one pixmap with the still backdrop, the pass band
// and the notches, made anew when the size, zoom, demodulator, band or notches
// change, then the spectrum trace and the fading hint overlay, so a new
// spectrum costs one copy and a few thin lines. It forwards presses, drags, the
// wheel and hovering, and takes the cursor the model asks for.

#include <QPixmap>
#include <QPolygonF>
#include <QWidget>
#include <vector>

class QPainter;

#include "player/bandpass_editor.h"
#include "player/widgets/pointer_input.h"

namespace brellix::player {

class BandpassWidget final : public QWidget {
public:
    explicit BandpassWidget(BandpassEditor& model, QWidget* parent = nullptr);
    ~BandpassWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void on_model_changed();
    void build_backdrop();
    void draw_band_and_notches(QPainter& p) const;
    void build_hints();
    double up(double y) const { return height() - y; }

    BandpassEditor& model_;
    QPixmap backdrop_;
    QPixmap hints_;
    int backdrop_version_ = -1;
    PassBand drawn_band_;
    std::vector<NotchValue> drawn_notches_;
    int trace_generation_ = -1;
    QPolygonF trace_;
    int trace_lines_ = 1;
    WheelSteps wheel_;
};

}  // namespace brellix::player
