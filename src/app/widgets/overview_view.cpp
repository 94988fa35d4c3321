/*
 * Paints the overview image and the scale strips from pieces that are already drawn. Each paint
 * asks a planning function what to draw in the exposed rectangle and carries the plan out, filling
 * the places without a piece with a plain colour. The widgets keep to their parent's size through
 * an event filter on it. They hold the view and the pieces by reference, so both must outlive
 * them.
 */
#include "app/widgets/overview_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace brellix::app {

namespace {

// Where no tile is ready yet: the image's own background.
const QColor kImagePlaceholder(0, 0, 0);
const QColor kStripBackground(kScaleBackground.r, kScaleBackground.g, kScaleBackground.b);

PixelRect pixel_rect(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

void paint_plan(QPainter& painter, const std::vector<PixelRect>& placeholders, QColor placeholder,
                const std::vector<PieceDraw>& draws) {
    // Placeholders go first, so that a piece overlapping one stays visible.
    for (const PixelRect& r : placeholders) painter.fillRect(QRect(r.x, r.y, r.width, r.height), placeholder);
    for (const PieceDraw& d : draws) {
        const QRectF source(d.source.x, d.source.y, d.source.width, d.source.height);
        painter.drawImage(QRectF(d.x, d.y, d.width, d.height), screen_image(*d.pixels), source);
    }
}

// Keeps `widget` over the whole of its parent.
bool follow_parent(QWidget* widget, QObject* watched, QEvent* event) {
    if (watched == widget->parentWidget() && event->type() == QEvent::Resize)
        widget->setGeometry(widget->parentWidget()->rect());
    // False lets the resize reach the parent and its other filters as well.
    return false;
}

void cover_parent(QWidget* widget, QWidget* parent) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so each paintEvent has to fill its whole rectangle
    // itself.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setGeometry(parent->rect());
    parent->installEventFilter(widget);
}

}  // namespace

QImage screen_image(const ScreenPixels& pixels) {
    // The image borrows the words, so the pixels must live as long as it does. Rows follow each
    // other without padding, four bytes a pixel.
    return QImage(reinterpret_cast<const uchar*>(pixels.words.data()), pixels.width, pixels.height,
                  static_cast<qsizetype>(pixels.width) * 4, QImage::Format_RGB32);
}

OverviewImageView::OverviewImageView(const AnalysisView& view, const OverviewTiles& tiles, QWidget* parent)
    : QWidget(parent), view_(view), tiles_(tiles) {
    setObjectName("overview_image");
    cover_parent(this, parent);
}

bool OverviewImageView::eventFilter(QObject* watched, QEvent* event) { return follow_parent(this, watched, event); }

void OverviewImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const OverviewPaint plan = plan_overview_paint(tiles_, view_, pixel_rect(event->rect()));
    // The background only where no tile lands (around the image, under missing
    // tiles): the tiles cover the rest whole.
    QRegion background(event->rect());
    for (const PieceDraw& d : plan.draws)
        if (d.width == d.source.width && d.height == d.source.height)
            background -= QRect(static_cast<int>(d.x), static_cast<int>(d.y), d.source.width, d.source.height);
    for (const QRect& r : background) painter.fillRect(r, kImagePlaceholder);
    paint_plan(painter, {}, kImagePlaceholder, plan.draws);
}

QImage OverviewImageView::rendered(QRect image_area) const {
    QImage image(image_area.size(), QImage::Format_RGB888);
    image.fill(Qt::black);
    const ImagePosition p = view_.image_position();
    const int left = p.x;
    // The image position counts y upwards from the view's bottom, Qt downwards from its top. With
    // a view 400 high, p.y -50 and an image 600 high, top is 400 + 50 - 600 = -150.
    const int top = view_.view_size().height - p.y - view_.image_size().height;
    const QRect in_view = image_area.translated(left, top).intersected(rect());
    if (in_view.isEmpty()) return image;
    QPainter painter(&image);
    // Lets the plan's view coordinates be used as they are: a view point (left + x, top + y) lands
    // at image pixel (x, y) less the area's corner. The clip keeps whatever lies outside the view
    // black.
    painter.translate(-image_area.x() - left, -image_area.y() - top);
    painter.setClipRect(in_view);
    const OverviewPaint plan = plan_overview_paint(tiles_, view_, pixel_rect(in_view));
    paint_plan(painter, plan.placeholders, kImagePlaceholder, plan.draws);
    return image;
}

StripView::StripView(const AnalysisView& view, const StripPieces& pieces, StripSide side, QWidget* parent)
    : QWidget(parent), view_(view), pieces_(pieces), side_(side) {
    cover_parent(this, parent);
}

bool StripView::eventFilter(QObject* watched, QEvent* event) { return follow_parent(this, watched, event); }

void StripView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const StripPaint plan = plan_strip_paint(pieces_, view_, side_, pixel_rect(event->rect()));
    paint_plan(painter, plan.placeholders, kStripBackground, plan.draws);
}

}  // namespace brellix::app
