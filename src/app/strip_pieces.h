#pragma once
// The four scale strips around the overview image, in pieces of 1024 pixels
// along the image's edge made by worker threads: a strip of a million channels
// is drawn only where it is seen. A piece not ready yet is painted as the
// strip's background; it is asked for when the view changes.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis_view.h"
#include "app/view_pieces.h"
#include "view/scale_strips.h"

namespace brellix::app {

// One piece of a strip: the side, the zoom factor along the strip (horizontal
// for the frequency strips, vertical for the time strips) and its number.
struct StripPieceRequest {
    StripSide side = StripSide::top;
    int zoom = 1;
    long long index = 0;
};

class StripPieces {
public:
    static constexpr int kPieceLength = 1024;

    StripPieces(PieceJobs& jobs, WakeUp on_arrival, std::size_t byte_limit = std::size_t{48} << 20);

    // What the strips show from now on: the geometry's strips with its bookmarks
    // (above and below) and time marks (beside). None: no strips.
    void set_content(std::shared_ptr<const ViewGeometry> geometry, std::vector<double> bookmarks, TimeMarks marks);
    bool has_content() const { return geometry_ != nullptr; }

    // The strip's length along the image's edge; 0 without content.
    long long length(StripSide side, int zoom) const;
    const ScreenPixels* ready(const StripPieceRequest& piece) const;
    void want(const std::vector<StripPieceRequest>& pieces);
    bool collect() { return cache_.collect(); }
    bool pending() const { return cache_.pending(); }
    std::size_t bytes() const { return cache_.bytes(); }

private:
    struct Rest {
        int side = 0;
        int zoom = 1;
        long long index = 0;
        std::string content;  // the bookmarks or the time marks the piece shows
        friend auto operator<=>(const Rest&, const Rest&) = default;
    };
    PieceCache<Rest>::Key key(const StripPieceRequest& piece) const;

    PieceCache<Rest> cache_;
    std::shared_ptr<const ViewGeometry> geometry_;
    std::vector<double> bookmarks_;
    TimeMarks marks_;
    std::string bookmarks_key_;
    std::string marks_key_;
};

// The thickness of a strip across the image's edge (30 px above and below the
// image, 50 px beside it).
int strip_thickness(StripSide side);
// The zoom factor a side's strip follows.
int strip_zoom(const ZoomLevels& zoom, StripSide side);
// Where the strip's first pixel along the edge lies in its widget: the image's
// left edge for the frequency strips; for the time strips the top of a strip
// whose lower edge is the image's.
long long strip_offset(const AnalysisView& view, const StripPieces& pieces, StripSide side);

// What a paint of the rectangle `dirty` of a strip's widget (pixels, y downward)
// draws: the strip's background where no piece is ready, then the ready pieces.
struct StripPaint {
    std::vector<PixelRect> placeholders;
    std::vector<PieceDraw> draws;
};
StripPaint plan_strip_paint(const StripPieces& pieces, const AnalysisView& view, StripSide side, PixelRect dirty);

// The pieces the view wants: those in view on every side first, then those
// around the middle of the view at the zoom factors one wheel step away.
std::vector<StripPieceRequest> strip_pieces_wanted(const AnalysisView& view, const StripPieces& pieces);

}  // namespace brellix::app
