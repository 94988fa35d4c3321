/*
 * Paints an overview image from square tiles that are scaled from the source on demand and kept as
 * pixmaps. A paint works out which columns and rows its rectangle touches and asks the cache for
 * each; the cache answers from its map or makes the tile at once, dropping the least recently used
 * ones beyond its byte limit. Painting on screen and into an image walk the same grid. The cache
 * is shared, so its widgets also share that limit.
 */
#include "app/widgets/overview_image_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>


namespace brellix::app {

namespace {

// Straight into the screen's own 32-bit format, so the pixmap needs no conversion.
QImage to_screen_format(const Image& part) {
    QImage image(part.width(), part.height(), QImage::Format_RGB32);
    const int n = part.channels();
    for (int y = 0; y < part.height(); ++y) {
        const std::uint8_t* from = part.row(y).data();
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Reads the first three channels and steps by n, so a fourth one is skipped; fewer than
        // three won't do.
        for (int x = 0; x < part.width(); ++x, from += n) to[x] = qRgb(from[0], from[1], from[2]);
    }
    return image;
}

}  // namespace

// The reference holds only until a later call drops the tile, so draw it before asking for the
// next.
const QPixmap& OverviewTileCache::tile(const OverviewSource& source, int column, int row) {
    const Key key{source.image.get(), source.stretch, column, row};
    if (auto found = tiles_.find(key); found != tiles_.end()) {
        // The key holds a bare address, which a new image may have taken over. A tile whose image
        // is gone is dropped and made anew.
        if (found->second.image.lock() == source.image) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.pixmap;
        }
        bytes_ -= static_cast<std::size_t>(found->second.pixmap.width()) * found->second.pixmap.height() * 4;
        uses_.erase(found->second.use);
        tiles_.erase(found);
    }
    const int x = column * kTileSize;
    const int y = row * kTileSize;
    // Tiles at the right and bottom edges are cut short: in a source 600 wide, column 2 starts at
    // 512 and is 88 wide.
    const int width = std::min(kTileSize, source.width() - x);
    const int height = std::min(kTileSize, source.height() - y);
    const Image part = resize_width_bicubic_area(*source.image, source.stretch, x, y, width, height);
    QPixmap pixmap = QPixmap::fromImage(to_screen_format(part));
    ++tiles_made_;
    bytes_ += static_cast<std::size_t>(pixmap.width()) * pixmap.height() * 4;
    // Runs before the new key joins the list, so a tile can't push out itself, even when larger
    // than the limit. A full tile takes 256 * 256 * 4 = 262144 bytes; the default limit holds 640.
    while (bytes_ > byte_limit_ && !uses_.empty()) {
        const auto oldest = tiles_.find(uses_.back());
        bytes_ -= static_cast<std::size_t>(oldest->second.pixmap.width()) * oldest->second.pixmap.height() * 4;
        tiles_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(key);
    auto& entry = tiles_[key];
    entry = Entry{source.image, std::move(pixmap), uses_.begin()};
    return entry.pixmap;
}

bool OverviewTileCache::has(const OverviewSource& source, int column, int row) const {
    const auto found = tiles_.find(Key{source.image.get(), source.stretch, column, row});
    return found != tiles_.end() && found->second.image.lock() == source.image;
}

void OverviewTileCache::clear() {
    tiles_.clear();
    uses_.clear();
    bytes_ = 0;
}

OverviewImageWidget::OverviewImageWidget(OverviewSource source, std::shared_ptr<OverviewTileCache> cache,
                                         QWidget* parent)
    : QWidget(parent), source_(std::move(source)), cache_(std::move(cache)) {
    setObjectName("overview_image");
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(source_.width(), source_.height());
}

void OverviewImageWidget::paintEvent(QPaintEvent* event) {
    if (!source_.image || source_.width() == 0 || source_.height() == 0) return;
    QPainter painter(this);
    const QRect area = event->rect().intersected(rect());
    constexpr int T = OverviewTileCache::kTileSize;
    for (int row = area.top() / T; row <= area.bottom() / T; ++row)
        for (int column = area.left() / T; column <= area.right() / T; ++column)
            painter.drawPixmap(column * T, row * T, cache_->tile(source_, column, row));
}

QImage OverviewImageWidget::rendered(QRect area) const {
    QImage image(area.size(), QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    constexpr int T = OverviewTileCache::kTileSize;
    const QRect inside = area.intersected(rect());
    if (inside.isEmpty()) return image;
    // Parts of the area outside the widget stay black. For an area starting at x 300, column 1 is
    // drawn at 256 - 300 = -44.
    for (int row = inside.top() / T; row <= inside.bottom() / T; ++row)
        for (int column = inside.left() / T; column <= inside.right() / T; ++column)
            painter.drawPixmap(column * T - area.left(), row * T - area.top(), cache_->tile(source_, column, row));
    return image;
}

}  // namespace brellix::app
