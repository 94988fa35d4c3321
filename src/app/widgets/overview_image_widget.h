#pragma once
// The overview image on show: a widget of the image's full size inside the
// clipping image view, of which only the part on screen is ever painted. The
// part is cut into tiles made from the image of the zoom pair (a stretched pair
// from its x1 image) and kept in a cache shared by the window's image widgets, so
// a pan paints from ready tiles and only newly uncovered tiles are made.

#include <QPixmap>
#include <QWidget>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "app/overview_table.h"

namespace brellix::app {

class OverviewTileCache {
public:
    static constexpr int kTileSize = 256;

    explicit OverviewTileCache(std::size_t byte_limit = std::size_t{160} << 20) : byte_limit_(byte_limit) {}

    // The tile (column, row) of the source, made now when the cache has none.
    const QPixmap& tile(const OverviewSource& source, int column, int row);
    bool has(const OverviewSource& source, int column, int row) const;
    void clear();
    std::size_t tiles_made() const { return tiles_made_; }

private:
    using Key = std::tuple<const Image*, int, int, int>;
    struct Entry {
        std::weak_ptr<const Image> image;  // an address is reused only after its image is gone
        QPixmap pixmap;
        std::list<Key>::iterator use;
    };
    std::map<Key, Entry> tiles_;
    std::list<Key> uses_;  // most recent first
    std::size_t bytes_ = 0;
    std::size_t byte_limit_;
    std::size_t tiles_made_ = 0;
};

class OverviewImageWidget : public QWidget {
public:
    OverviewImageWidget(OverviewSource source, std::shared_ptr<OverviewTileCache> cache, QWidget* parent = nullptr);
    const OverviewSource& source() const { return source_; }
    // The pixels the widget shows (tests compare them with the drawn images).
    QImage rendered(QRect area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OverviewSource source_;
    std::shared_ptr<OverviewTileCache> cache_;
};

}  // namespace brellix::app
