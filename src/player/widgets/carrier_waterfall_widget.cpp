/*
 * Shows the waterfall as a ring: picture_ holds one image row per model row, new lines overwrite a
 * row in place, and paintEvent draws the ring in two pieces, so no pixels are ever scrolled.
 * on_model_changed keeps the picture and the labels up to date, while the scale is built once in
 * the constructor. The model counts in points with y upward; painting multiplies by density_ and
 * flips y, and to_points does the reverse for the pointer.
 */
#include "player/widgets/carrier_waterfall_widget.h"

#include <QPainter>
#include <cmath>

namespace brellix::player {

namespace {
const QColor kMarkings(77, 230, 255);
const QColor kGround(18, 18, 18);
const QColor kMarkerUserSet(0, 255, 77, 153);
const QColor kMarkerFollowing(255, 166, 0, 153);
}  // namespace

CarrierWaterfallWidget::CarrierWaterfallWidget(CarrierWaterfall& model, double density, QWidget* parent)
    : QWidget(parent), model_(model), density_(density) {
    setObjectName("carrier_widget");
    // At density 1.5 this gives 525 by 128 pixels, as 127.5 rounds up.
    setFixedSize(static_cast<int>(std::lround(kWidthDp * density)), static_cast<int>(std::lround(kHeightDp * density)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The model is built first because the picture and the scale take their dimensions from it.
    // The picture in turn must exist before on_model_changed writes rows into it.
    model_.build(kWidthDp, kHeightDp);
    picture_ = QImage(model_.visible_width(), model_.data_rows(), QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined content, which would show in rows that have not been converted
    // yet.
    picture_.fill(Qt::transparent);
    build_scale();
    model_.set_on_changed([this] { on_model_changed(); });
    // Called directly so that rows and labels already in the model appear without waiting for its
    // next change.
    on_model_changed();
}

CarrierWaterfallWidget::~CarrierWaterfallWidget() { model_.set_on_changed({}); }

QFont CarrierWaterfallWidget::scale_font() const {
    QFont font = this->font();
    // The lower bound keeps the size valid at small densities, as Qt accepts only pixel sizes
    // above zero.
    font.setPixelSize(std::max(6, static_cast<int>(CarrierWaterfall::kScaleTextHeight * density_)));
    return font;
}

// Ground, centre line, ticks and the two edge marks; they never change.
void CarrierWaterfallWidget::build_scale() {
    const double d = density_;
    scale_ = QPixmap(size() * devicePixelRatioF());
    scale_.setDevicePixelRatio(devicePixelRatioF());
    scale_.fill(Qt::transparent);
    QPainter p(&scale_);
    const double h = model_.height();
    p.fillRect(QRectF(0, 0, model_.visible_width() * d, h * d), kGround);
    p.setPen(QPen(kMarkings, d));
    // Flips the tick's top: height 85 and tick_top 20 give 64 points from the upper edge, and the
    // lines run from there to the bottom.
    const double top = (h - 1 - model_.tick_top()) * d;
    p.drawLine(QPointF(model_.center_line_x() * d, top), QPointF(model_.center_line_x() * d, h * d));
    for (double x : model_.tick_x()) p.drawLine(QPointF(x * d, top), QPointF(x * d, h * d));
    p.setFont(scale_font());
    const auto& positions = model_.label_positions();
    // front() and back() below need at least one position.
    if (positions.empty()) return;
    const double text_height = CarrierWaterfall::kScaleTextHeight * d;
    const double text_top = (h - model_.edge_mark_baseline_y() - CarrierWaterfall::kScaleTextHeight) * d;
    for (const auto& [x, text] : {std::pair{positions.front(), "[ << ]"}, std::pair{positions.back(), "[ >> ]"}})
        p.drawText(QRectF(x * d - 40 * d, text_top, 80 * d, text_height), Qt::AlignCenter, text);
}

// The seven offset labels over the image, made anew when the view moves.
void CarrierWaterfallWidget::build_labels() {
    const double d = density_;
    labels_ = QPixmap(size() * devicePixelRatioF());
    labels_.setDevicePixelRatio(devicePixelRatioF());
    labels_.fill(Qt::transparent);
    QPainter p(&labels_);
    p.setPen(kMarkings);
    p.setFont(scale_font());
    const double text_top = (model_.height() - model_.label_baseline_y() - CarrierWaterfall::kScaleTextHeight) * d;
    // Each box is 40 points wide around its label's centre: a centre at 50 gives 30 to 70.
    for (const WaterfallLabel& label : model_.labels())
        p.drawText(QRectF((label.center_x - 20) * d, text_top, 40 * d, CarrierWaterfall::kScaleTextHeight * d),
                   Qt::AlignCenter, QString::fromStdString(label.text));
}

void CarrierWaterfallWidget::convert_row(int ring_row) {
    // Rows lie one after another, visible_width bytes each, so row 3 at width 350 starts at byte
    // 1050. The same row number is used in the picture.
    const std::uint8_t* alpha = model_.alpha().data() + static_cast<std::size_t>(ring_row) * model_.visible_width();
    auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(ring_row));
    // White at the level's opacity, premultiplied.
    for (int x = 0; x < model_.visible_width(); ++x) {
        const unsigned a = alpha[x];
        // In the premultiplied format no colour may exceed the alpha, so white at level 128 is
        // 0x80808080, not 0x80FFFFFF.
        out[x] = (a << 24) | (a << 16) | (a << 8) | a;
    }
}

void CarrierWaterfallWidget::on_model_changed() {
    // The single-row branch converts just the newest line, so it relies on a call for each new
    // line or on the model reporting all rows as changed.
    if (model_.take_all_rows_changed()) {
        for (int row = 0; row < model_.data_rows(); ++row) convert_row(row);
    } else if (model_.line_count() != lines_seen_ || model_.newest_row() != newest_seen_) {
        convert_row(model_.newest_row());
    }
    lines_seen_ = model_.line_count();
    newest_seen_ = model_.newest_row();
    // labels_center_hz_ starts at 1e9, a value meant to differ from the model's centre, so that
    // the first call builds the labels.
    if (model_.display_center_hz() != labels_center_hz_) {
        labels_center_hz_ = model_.display_center_hz();
        build_labels();
    }
    update();
}

void CarrierWaterfallWidget::paintEvent(QPaintEvent*) {
    const double d = density_;
    QPainter p(this);
    p.fillRect(rect(), kGround);
    p.drawPixmap(0, 0, scale_);
    // Painted after the scale and before the lines, so the marker shines through wherever the
    // lines are not opaque. Without a position nothing is drawn.
    if (const auto marker = model_.marker_x()) {
        const QColor colour = model_.marker_user_settable() ? kMarkerUserSet : kMarkerFollowing;
        const double h = model_.marker_height();
        p.fillRect(QRectF(*marker * d, (model_.height() - h) * d, CarrierWaterfall::kMarkerWidth * d, h * d), colour);
    }
    // The ring's oldest rows first, at the top of the lines' area.
    const int rows = model_.data_rows();
    const int newest = model_.newest_row();
    // With 60 rows and the newest at 9, rows 10 to 59 are the 50 older ones and go on top, then
    // rows 0 to 9 follow with the newest at the bottom. With the newest at 59 there are no older
    // ones and the second piece covers the whole area.
    const int older = rows - newest - 1;
    const double top = (model_.height() - rows) * d;
    const double w = model_.visible_width() * d;
    if (older > 0)
        p.drawImage(QRectF(0, top, w, older * d), picture_, QRectF(0, newest + 1, picture_.width(), older));
    p.drawImage(QRectF(0, top + older * d, w, (newest + 1) * d), picture_, QRectF(0, 0, picture_.width(), newest + 1));
    p.drawPixmap(0, 0, labels_);
}

void CarrierWaterfallWidget::mousePressEvent(QMouseEvent* event) {
    // At density 2 and height 170 the pixel (100, 50) becomes the point (50, 60). The inside test
    // keeps to pixels, because rect() is in pixels.
    const QPointF at = to_points(event->position());
    model_.press(at.x(), at.y(), pointer_button(event->button()), rect().contains(event->position().toPoint()));
}

void CarrierWaterfallWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        model_.drag(to_points(event->position()).x(), rect().contains(event->position().toPoint()));
}

void CarrierWaterfallWidget::mouseReleaseEvent(QMouseEvent*) { model_.release(); }

void CarrierWaterfallWidget::wheelEvent(QWheelEvent* event) {
    const QPointF at = to_points(event->position());
    for (PointerButton step : wheel_.take(*event)) model_.press(at.x(), at.y(), step, true);
    event->accept();
}

}  // namespace brellix::player
