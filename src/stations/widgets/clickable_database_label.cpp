/*
 * Draws one list row by hand from three colours, which double as its state: the setters swap a
 * colour and queue a repaint, and the header's queries read the state back from those colours.
 * Left presses only go out through the callback; the row does not mark itself, so its owner must
 * call the setters.
 */
#include "stations/widgets/clickable_database_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace brellix::stations {

const QColor ClickableDatabaseLabel::kColorDef(60, 60, 60);
const QColor ClickableDatabaseLabel::kColorSel(100, 100, 100);
const QColor ClickableDatabaseLabel::kArrowColorVisible(0, 255, 0, 255);
const QColor ClickableDatabaseLabel::kArrowColorHidden(0, 255, 0, 0);
const QColor ClickableDatabaseLabel::kTextColorNormal(255, 255, 255);
const QColor ClickableDatabaseLabel::kTextColorDisabled(128, 128, 128);

ClickableDatabaseLabel::ClickableDatabaseLabel(const QString& text,
                                               std::function<void(ClickableDatabaseLabel*, bool)> on_click,
                                               QWidget* parent)
    : QWidget(parent), text_(text), on_click_(std::move(on_click)) {
    setObjectName("station_row");
}

void ClickableDatabaseLabel::set_selection_mark(bool enable) {
    bg_color_ = enable ? kColorSel : kColorDef;
    update();
}

void ClickableDatabaseLabel::set_marker(bool visible) {
    arrow_color_ = visible ? kArrowColorVisible : kArrowColorHidden;
    update();
}

// Greys the text only; this is not QWidget::setEnabled, so a greyed row still reports clicks.
void ClickableDatabaseLabel::set_enabled(bool enable) {
    text_color_ = enable ? kTextColorNormal : kTextColorDisabled;
    update();
}

void ClickableDatabaseLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width();
    const double h = height();
    // The background leaves the marker's area at the left free and ends 9 px
    // before the right edge.
    painter.fillRect(QRectF(h * 4 / 6 + 3, 0, w - 12 - h * 4 / 6, h), bg_color_);
    painter.setPen(text_color_);
    painter.setFont(font());
    const QString shown = painter.fontMetrics().elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrow_color_);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a height of 15 the tip lies at x = 10 and the background starts at 13. Drawn last, a
    // visible triangle covers text beneath it; a hidden one has alpha 0 and leaves no trace.
    painter.drawPolygon(QPolygonF({QPointF(3, h / 6), QPointF(3, h * 5 / 6), QPointF(h * 4 / 6, h / 2)}));
}

void ClickableDatabaseLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_)
        on_click_(this, false);
}

// Qt delivers the first press to mousePressEvent, so a double click calls back twice: first with
// false, then with true.
void ClickableDatabaseLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_)
        on_click_(this, true);
}

}  // namespace brellix::stations
