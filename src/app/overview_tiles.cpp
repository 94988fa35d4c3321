#include "app/overview_tiles.h"

#include <algorithm>
#include <cmath>

namespace brellix::app {

namespace {

constexpr int T = OverviewTiles::kTileSize;

// Tiles at the right and bottom edges are cut to the image, so they can be smaller than T.
PixelRect tile_rect(const OverviewSource& source, int column, int row) {
    return PixelRect{column * T, row * T, T, T}.intersected({0, 0, source.width(), source.height()});
}

// Where the image on show lies in the view: its top-left corner, y downward.
struct Placed {
    int left = 0;
    int top = 0;
};

Placed placed(const AnalysisView& view) {
    const ImagePosition p = view.image_position();
    // Turns the upward lower-left position into a downward top: view 600, image 1000 and p.y =
    // -400 give top 0.
    return {p.x, view.view_size().height - p.y - view.image_size().height};
}

// Paints what `stand_in` has ready of the part `wanted` (pixels of `shown`'s image)
// stretched to its place in the view; true when something of it was ready.
bool add_stand_in(const OverviewTiles& tiles, const OverviewSource& shown, const OverviewSource& stand_in,
                  PixelRect wanted, Placed at, std::vector<PieceDraw>& draws) {
    const double sx = static_cast<double>(stand_in.width()) / shown.width();
    const double sy = static_cast<double>(stand_in.height()) / shown.height();
    // Written as a negation so that a NaN scale is turned away too; the divisions by sx and sy
    // below need both above zero.
    if (!(sx > 0.0) || !(sy > 0.0)) return false;
    // Start rounds down and end rounds up, so the mapped part covers all of `wanted`: x from 10 to
    // 21 at 0.25 becomes 2 to 6.
    const PixelRect mapped{static_cast<int>(std::floor(wanted.x * sx)), static_cast<int>(std::floor(wanted.y * sy)),
                           static_cast<int>(std::ceil(wanted.right() * sx)) - static_cast<int>(std::floor(wanted.x * sx)),
                           static_cast<int>(std::ceil(wanted.bottom() * sy)) - static_cast<int>(std::floor(wanted.y * sy))};
    bool any = false;
    for (const auto& [column, row] : tiles_of(stand_in, mapped)) {
        const ScreenPixels* pixels = tiles.ready(stand_in, column, row);
        if (pixels == nullptr) continue;
        const PixelRect tile = tile_rect(stand_in, column, row);
        const PixelRect part = tile.intersected(mapped);
        // The source rectangle counts from the tile's own corner, the target is scaled back to
        // view pixels. Because of the outward rounding it can reach past `wanted`: 2 to 6 comes
        // back as 8 to 24.
        draws.push_back({pixels,
                         {part.x - tile.x, part.y - tile.y, part.width, part.height},
                         at.left + part.x / sx,
                         at.top + part.y / sy,
                         part.width / sx,
                         part.height / sy});
        any = true;
    }
    return any;
}

}  // namespace

OverviewTiles::OverviewTiles(PieceJobs& jobs, WakeUp on_arrival, std::size_t byte_limit)
    : cache_(jobs, std::move(on_arrival), byte_limit) {}

const ScreenPixels* OverviewTiles::ready(const OverviewSource& source, int column, int row) const {
    // The key is the image's address with stretch, column and row, so pairs that share one x1
    // image keep separate tiles.
    return cache_.ready({source.image.get(), {source.stretch, column, row}});
}

void OverviewTiles::want(const std::vector<TileArea>& areas) {
    std::vector<PieceCache<Rest>::Wanted> wanted;
    for (const TileArea& a : areas) {
        for (const auto& [column, row] : tiles_of(a.source, a.area)) {
            // Copied into the job, since the loop's reference to the area does not last; the copy
            // carries the shared image along with the tile's rectangle.
            const OverviewSource source = a.source;
            const PixelRect tile = tile_rect(source, column, row);
            wanted.push_back({{source.image.get(), {source.stretch, column, row}}, source.image, [source, tile] {
                                  return [source, tile] {
                                      return screen_pixels(resize_width_bicubic_area(
                                          *source.image, source.stretch, tile.x, tile.y, tile.width, tile.height));
                                  };
                              }});
        }
    }
    cache_.want(wanted);
}

bool OverviewTiles::collect(const std::optional<OverviewSource>& shown,
                            std::vector<std::array<int, 2>>* arrived_of_shown) {
    std::vector<PieceCache<Rest>::Key> arrived;
    if (!cache_.collect(&arrived)) return false;
    // The cache can report arrivals for neighbouring pairs too. The result is then still true, but
    // only tiles matching both the image and the stretch on show are listed.
    if (shown && arrived_of_shown != nullptr)
        for (const auto& key : arrived)
            if (key.source == shown->image.get() && key.rest[0] == shown->stretch)
                arrived_of_shown->push_back({key.rest[1], key.rest[2]});
    return true;
}

PixelRect tile_in_view(const AnalysisView& view, int column, int row) {
    const auto& shown = view.shown();
    if (!shown) return {};
    const Placed at = placed(view);
    const PixelRect tile = tile_rect(*shown, column, row);
    return {at.left + tile.x, at.top + tile.y, tile.width, tile.height};
}

std::vector<std::array<int, 2>> tiles_of(const OverviewSource& source, PixelRect area) {
    // Cut to the image first, so the divisions below see no negative coordinates, which would
    // truncate toward zero and name the wrong tile.
    const PixelRect inside = area.intersected({0, 0, source.width(), source.height()});
    std::vector<std::array<int, 2>> tiles;
    if (inside.empty()) return tiles;
    // right() and bottom() are exclusive, hence the - 1: an area ending exactly at 2 * T stops at
    // tile 1.
    for (int row = inside.y / T; row <= (inside.bottom() - 1) / T; ++row)
        for (int column = inside.x / T; column <= (inside.right() - 1) / T; ++column) tiles.push_back({column, row});
    return tiles;
}

OverviewPaint plan_overview_paint(const OverviewTiles& tiles, const AnalysisView& view, PixelRect dirty) {
    OverviewPaint paint;
    const auto& shown = view.shown();
    if (!shown || shown->width() == 0 || shown->height() == 0) return paint;
    const Placed at = placed(view);
    const PixelRect area{dirty.x - at.left, dirty.y - at.top, dirty.width, dirty.height};
    // What may stand in for a missing tile: the image shown before, and the
    // level's own image unstretched.
    std::vector<OverviewSource> stand_ins;
    if (view.previous() && *view.previous() != *shown) stand_ins.push_back(*view.previous());
    if (shown->stretch > 1) stand_ins.push_back({shown->image, 1});
    std::vector<PieceDraw> ready;
    for (const auto& [column, row] : tiles_of(*shown, area)) {
        const PixelRect tile = tile_rect(*shown, column, row);
        if (const ScreenPixels* pixels = tiles.ready(*shown, column, row)) {
            ready.push_back({pixels, {0, 0, tile.width, tile.height}, double(at.left + tile.x), double(at.top + tile.y),
                             double(tile.width), double(tile.height)});
            continue;
        }
        paint.placeholders.push_back({at.left + tile.x, at.top + tile.y, tile.width, tile.height});
        for (const OverviewSource& stand_in : stand_ins)
            if (add_stand_in(tiles, *shown, stand_in, tile, at, paint.draws)) break;
    }
    paint.draws.insert(paint.draws.end(), ready.begin(), ready.end());
    return paint;
}

std::vector<TileArea> tiles_wanted(const AnalysisView& view) {
    std::vector<TileArea> areas;
    const auto& shown = view.shown();
    const auto& table = view.shown_table();
    if (!shown || !table) return areas;
    const Placed at = placed(view);
    const PixelSize size = view.view_size();
    // The visible part comes first, in image pixels: an image placed at left = -400 is seen from x
    // = 400.
    areas.push_back({*shown, {-at.left, -at.top, size.width, size.height}});
    // The tiles around the middle of the view at each pair, as a step with the
    // pointer there would show them.
    const double centre_x = -at.left + size.width / 2.0;
    const double centre_y = -at.top + size.height / 2.0;
    const int fx = view.zoom().zoom_factor_x();
    const int fy = view.zoom().zoom_factor_y();
    for (const auto& [x, y] : neighbour_pairs(view.zoom())) {
        const auto source = table->at(x, y);
        if (!source) continue;
        // The centre scales with the factor: 500 at factor 2 is 1000 at factor 4, so a view 600
        // wide starts at 700. Parts beyond the image are cut off later by tiles_of.
        areas.push_back({*source, {static_cast<int>(centre_x * x / fx - size.width / 2.0),
                                   static_cast<int>(centre_y * y / fy - size.height / 2.0), size.width, size.height}});
    }
    return areas;
}

}  // namespace brellix::app
