#pragma once
// The overview image on show, in tiles of 256 x 256 pixels made by worker
// threads from the image of its zoom pair (a stretched pair from its x1 image),
// and what a paint draws from them. A tile not ready yet is painted from the
// tiles of the image shown before, stretched to its place, or as a plain
// placeholder; it is asked for when the view changes, never made by a paint.

#include <array>
#include <cstddef>
#include <vector>

#include "app/analysis_view.h"
#include "app/overview_table.h"
#include "app/view_pieces.h"

namespace brellix::app {

// The part of a source's image (its pixels, y downward) whose tiles are wanted.
struct TileArea {
    OverviewSource source;
    PixelRect area;
};

class OverviewTiles {
public:
    static constexpr int kTileSize = 256;

    OverviewTiles(PieceJobs& jobs, WakeUp on_arrival, std::size_t byte_limit = std::size_t{160} << 20);

    // The tile (column, row) of a source when it is ready, else none.
    const ScreenPixels* ready(const OverviewSource& source, int column, int row) const;
    // The tiles of the areas, in their order, are asked for; earlier requests not
    // among them are dropped.
    void want(const std::vector<TileArea>& areas);
    // Takes in finished tiles (GUI thread); true when one arrived. The tiles of
    // `shown` that arrived go to `arrived_of_shown` as (column, row).
    bool collect(const std::optional<OverviewSource>& shown = std::nullopt,
                 std::vector<std::array<int, 2>>* arrived_of_shown = nullptr);
    bool pending() const { return cache_.pending(); }
    std::size_t tiles_made() const { return cache_.made(); }
    std::size_t bytes() const { return cache_.bytes(); }

private:
    using Rest = std::array<int, 3>;  // stretch, column, row
    PieceCache<Rest> cache_;
};

// Where a tile of the image on show lies in the view (pixels, y downward).
PixelRect tile_in_view(const AnalysisView& view, int column, int row);

// The tiles of `area` (source pixels) as (column, row), row by row.
std::vector<std::array<int, 2>> tiles_of(const OverviewSource& source, PixelRect area);

// What a paint of the rectangle `dirty` of the image view (view pixels, y
// downward) draws: placeholders first, then the stretched stand-ins for missing
// tiles, then the ready tiles.
struct OverviewPaint {
    std::vector<PixelRect> placeholders;
    std::vector<PieceDraw> draws;
};
OverviewPaint plan_overview_paint(const OverviewTiles& tiles, const AnalysisView& view, PixelRect dirty);

// The tiles the view wants: those in view first, then those around the middle
// of the view at each zoom pair one wheel step away.
std::vector<TileArea> tiles_wanted(const AnalysisView& view);

}  // namespace brellix::app
