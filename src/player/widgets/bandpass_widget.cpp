/*
 * Keeps ready-made pictures of the editor and redraws them only when the model reports a
 * difference. on_model_changed compares the model's version, band, notches and trace generation
 * with the values last drawn and rebuilds what is out of date, and paintEvent then copies the
 * results to the screen. The model measures y upward from the bottom edge, so heights pass through
 * up() both when drawing and when a pointer position is handed over. The resize handler gives the
 * model its new size and leaves the rebuilding to the callback.
 */
#include "player/widgets/bandpass_widget.h"

#include <QPainter>
#include <cmath>

namespace brellix::player {

namespace {
const QColor kPassBandArea(38, 38, 38);
const QColor kNotchStrip(77, 26, 26);
const QColor kGrid(77, 77, 77);
const QColor kLightGrey(204, 204, 204);
}  // namespace

BandpassWidget::BandpassWidget(BandpassEditor& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("bandpass_widget");
    // Without tracking, Qt sends moves only while a button is held, and the model's hover() would
    // not hear of a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so the backdrop has to cover every pixel;
    // build_backdrop does so with its two filled areas.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Density 1 gives 1 line, 2 gives 2 (2.24 rounded) and 3 gives 3 (3.36 rounded); the lower
    // bound keeps a line at densities where the product rounds to 0.
    trace_lines_ = std::max(1, static_cast<int>(std::lround(1.12 * model_.density())));
    model_.set_on_changed([this] { on_model_changed(); });
}

// The callback holds this widget's pointer while the model is merely referenced and may live on,
// so it is taken back here.
BandpassWidget::~BandpassWidget() { model_.set_on_changed({}); }

void BandpassWidget::resizeEvent(QResizeEvent*) { model_.layout(width(), height()); }

// Builds what changed and asks for a repaint; paint only draws.
void BandpassWidget::on_model_changed() {
    const bool moved = model_.pass_band() != drawn_band_ || model_.notches() != drawn_notches_;
    // At zero size the remembered values stay as they were, so the difference is still there and
    // the build happens at the first change with a real size.
    if ((model_.backdrop_version() != backdrop_version_ || moved) && width() > 0 && height() > 0) {
        // This has to run before backdrop_version_ is overwritten below. A moved band or notch
        // alone leaves the hints as they are.
        if (model_.backdrop_version() != backdrop_version_) build_hints();
        backdrop_version_ = model_.backdrop_version();
        drawn_band_ = model_.pass_band();
        drawn_notches_ = model_.notches();
        build_backdrop();
    }
    if (model_.trace().generation() != trace_generation_) {
        trace_generation_ = model_.trace().generation();
        const auto& points = model_.trace().points();
        trace_.resize(static_cast<qsizetype>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            trace_[static_cast<qsizetype>(i)] = QPointF(points[i].x, up(points[i].y));
    }
    update();
}

void BandpassWidget::build_backdrop() {
    const BandpassBackdrop& b = model_.backdrop();
    // Allocated in device pixels but painted in logical ones: 350 by 140 at ratio 2 makes 700 by
    // 280 pixels, which keeps lines and text sharp.
    backdrop_ = QPixmap(size() * devicePixelRatioF());
    backdrop_.setDevicePixelRatio(devicePixelRatioF());
    QPainter p(&backdrop_);
    const double w = width();
    const double strip = up(b.notch_strip_y);
    p.fillRect(QRectF(0, strip, w, height() - strip), kPassBandArea);
    p.fillRect(QRectF(0, 0, w, strip), kNotchStrip);
    p.setPen(QPen(kGrid, 1));
    for (double x : b.grid_x) p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (double y : b.level_y) p.drawLine(QPointF(0, up(y)), QPointF(w, up(y)));
    p.setPen(QPen(kLightGrey, 1));
    p.drawLine(QPointF(0, up(b.baseline_y)), QPointF(w, up(b.baseline_y)));
    p.drawLine(QPointF(b.center_x, 0), QPointF(b.center_x, height()));
    QFont font = this->font();
    font.setPixelSize(std::max(6, static_cast<int>(12 * model_.density())));
    p.setFont(font);
    const QFontMetricsF metrics(font);
    for (const ScaleLabel& label : b.labels) {
        const QString text = QString::fromStdString(label.text);
        const double text_width = metrics.horizontalAdvance(text);
        p.drawText(QRectF(label.center_x - text_width / 2, height() - metrics.height(), text_width, metrics.height()),
                   Qt::AlignCenter, text);
    }
    draw_band_and_notches(p);
}

void BandpassWidget::draw_band_and_notches(QPainter& p) const {
    const EditorRect band = model_.pass_band_rect();
    p.fillRect(QRectF(band.x, up(band.y + band.height), band.width, band.height), QColor(255, 255, 255, 41));
    for (const EditorRect& notch : model_.notch_rects())
        p.fillRect(QRectF(notch.x, up(notch.y + notch.height), notch.width, notch.height), QColor(255, 0, 0, 153));
}

// The yellow boundary line with NOTCH above it and PBT below, shown while the
// pointer is over the editor.
void BandpassWidget::build_hints() {
    hints_ = QPixmap(size() * devicePixelRatioF());
    hints_.setDevicePixelRatio(devicePixelRatioF());
    // A new pixmap has undefined content, and the overlay must let the trace show through.
    hints_.fill(Qt::transparent);
    QPainter p(&hints_);
    p.setPen(QPen(Qt::yellow, 1));
    const double line = up(model_.height() * 3 / 4);
    p.drawLine(QPointF(0, line), QPointF(width(), line));
    QFont font = this->font();
    font.setPixelSize(std::max(6, static_cast<int>(18 * model_.density())));
    p.setFont(font);
    const double dp = model_.density();
    // Drawing text at a point places its baseline there, so the ascent is added to set the text's
    // top at the wanted distance.
    p.drawText(QPointF(5, 5 * dp + QFontMetricsF(font).ascent()), "NOTCH");
    p.drawText(QPointF(5, line + 10 * dp + QFontMetricsF(font).ascent()), "PBT");
}

void BandpassWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, backdrop_);
    // The trace, 1.12 dp wide, as thin lines side by side: a wide stroked line
    // costs the GUI thread several times more at 20 spectra a second.
    p.setPen(QPen(Qt::white, 0));
    for (int i = 0; i < trace_lines_; ++i) {
        p.drawPolyline(trace_);
        p.translate(0, -1);
    }
    // Each round moved the painter up one more pixel; without the reset the hints would lie
    // trace_lines_ pixels too high.
    p.resetTransform();
    if (const double opacity = model_.trace().hint_opacity(); opacity > 0) {
        p.setOpacity(opacity);
        p.drawPixmap(0, 0, hints_);
    }
}

void BandpassWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    model_.press(at.x(), up(at.y()), pointer_button(event->button()), rect().contains(at.toPoint()));
    setCursor(cursor_shape(model_.cursor()));
}

void BandpassWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The left button wins when several are held; with only other buttons down neither drag nor
    // hover is reported, and just the cursor is refreshed.
    if (event->buttons() & Qt::LeftButton)
        model_.drag(at.x(), rect().contains(at.toPoint()));
    else if (event->buttons() == Qt::NoButton)
        model_.hover(at.x(), up(at.y()));
    setCursor(cursor_shape(model_.cursor()));
}

void BandpassWidget::mouseReleaseEvent(QMouseEvent*) { model_.release(); }

void BandpassWidget::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    // One wheel event may yield several steps or none; each becomes a full press and release, as
    // if clicked at the pointer.
    for (PointerButton step : wheel_.take(*event)) {
        model_.press(at.x(), up(at.y()), step, true);
        model_.release();
    }
    event->accept();
}

void BandpassWidget::leaveEvent(QEvent*) {
    model_.hover_outside();
    setCursor(Qt::ArrowCursor);
}

}  // namespace brellix::player
