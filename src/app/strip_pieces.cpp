/*
 * Cuts the scale strips into pieces, has them made through a cache, and plans both what a paint
 * draws and which pieces to ask for. StripPieces holds the content and the cache; the free
 * functions convert between widget pixels and strip positions for a given view. Painting only
 * looks up finished pieces and starts no work; strip_pieces_wanted() lists the pieces and want()
 * requests them. Both ways build their keys with the same function, so a requested piece is found
 * again once it is ready.
 */
#include "app/strip_pieces.h"

#include <algorithm>

#include "app/window_constants.h"

namespace brellix::app {

namespace {

constexpr StripSide kSides[] = {StripSide::top, StripSide::bottom, StripSide::left, StripSide::right};

// True for the strips that run along x and show bookmarks; the other two run along y and show time
// marks.
bool across(StripSide side) { return side == StripSide::top || side == StripSide::bottom; }

std::string date_key(const std::optional<UtcTime>& date) {
    // The "-" keeps an unset mark apart from every date, including one whose count is 0.
    return date ? std::to_string(date->time_since_epoch().count()) : std::string("-");
}

// The pieces covering strip positions [from, to).
std::pair<long long, long long> pieces_between(long long from, long long to, long long length) {
    from = std::max(0LL, from);
    to = std::min(length, to);
    if (from >= to) return {0, 0};
    // The end is exclusive. Positions 0 to 1500 give {0, 2}; positions 0 to 1024 give {0, 1},
    // because the last pixel, 1023, still lies in piece 0. An empty range returns equal numbers,
    // so the callers' loops do not run.
    return {from / StripPieces::kPieceLength, (to - 1) / StripPieces::kPieceLength + 1};
}

}  // namespace

StripPieces::StripPieces(PieceJobs& jobs, WakeUp on_arrival, std::size_t byte_limit)
    : cache_(jobs, std::move(on_arrival), byte_limit) {}

void StripPieces::set_content(std::shared_ptr<const ViewGeometry> geometry, std::vector<double> bookmarks,
                              TimeMarks marks) {
    geometry_ = std::move(geometry);
    bookmarks_ = std::move(bookmarks);
    marks_ = marks;
    // These texts become part of the piece keys, so after a change of bookmarks or marks the
    // pieces showing the old ones are no longer found.
    bookmarks_key_.clear();
    for (const double khz : bookmarks_) bookmarks_key_ += std::to_string(khz) + ",";
    marks_key_ = date_key(marks_.start) + "/" + date_key(marks_.end);
}

long long StripPieces::length(StripSide side, int zoom) const {
    return geometry_ ? geometry_->scale_length(side, zoom) : 0;
}

PieceCache<StripPieces::Rest>::Key StripPieces::key(const StripPieceRequest& piece) const {
    // Only the content this side shows goes into the key: new time marks leave the finished
    // frequency pieces usable, and new bookmarks the time pieces.
    return {geometry_.get(), {static_cast<int>(piece.side), piece.zoom, piece.index,
                              across(piece.side) ? bookmarks_key_ : marks_key_}};
}

const ScreenPixels* StripPieces::ready(const StripPieceRequest& piece) const {
    if (!geometry_) return nullptr;
    return cache_.ready(key(piece));
}

void StripPieces::want(const std::vector<StripPieceRequest>& pieces) {
    std::vector<PieceCache<Rest>::Wanted> wanted;
    if (geometry_) {
        for (const StripPieceRequest& piece : pieces) {
            // The job gets its own copies and a share in the geometry, so a later set_content()
            // neither changes nor frees what it is working with.
            wanted.push_back({key(piece), geometry_, [geometry = geometry_, bookmarks = bookmarks_, marks = marks_, piece] {
                                  return [geometry, bookmarks, marks, piece]() -> SharedPixels {
                                      const StripPart part{piece.index * kPieceLength, kPieceLength};
                                      const int thickness = strip_thickness(piece.side);
                                      return screen_pixels(
                                          across(piece.side)
                                              ? geometry->get_scale_top_bottom(piece.side, thickness, piece.zoom,
                                                                               bookmarks, part)
                                              : geometry->get_scale_left_right(piece.side, thickness, piece.zoom,
                                                                               marks, part));
                                  };
                              }});
        }
    }
    cache_.want(wanted);
}

int strip_thickness(StripSide side) { return across(side) ? scale_height_tb : scale_width_lr; }

int strip_zoom(const ZoomLevels& zoom, StripSide side) {
    return across(side) ? zoom.zoom_factor_x() : zoom.zoom_factor_y();
}

long long strip_offset(const AnalysisView& view, const StripPieces& pieces, StripSide side) {
    const ImagePosition p = view.image_position();
    if (across(side)) return p.x;
    // p.y counts upward from the view's lower edge. With a view 600 high, p.y 20 and a strip 1000
    // long, the image ends at 580 and the strip starts at -420, so its first 420 pixels lie above
    // the widget.
    const long long image_bottom = view.view_size().height - p.y;
    return image_bottom - pieces.length(side, strip_zoom(view.zoom(), side));
}

StripPaint plan_strip_paint(const StripPieces& pieces, const AnalysisView& view, StripSide side, PixelRect dirty) {
    StripPaint paint;
    if (!pieces.has_content() || !view.shown()) {
        paint.placeholders.push_back(dirty);
        return paint;
    }
    const int zoom = strip_zoom(view.zoom(), side);
    const long long offset = strip_offset(view, pieces, side);
    const long long length = pieces.length(side, zoom);
    const bool along_x = across(side);
    // From widget pixels to strip positions: at offset -420 the rows 0 to 100 are strip positions
    // 420 to 520.
    const long long from = (along_x ? dirty.x : dirty.y) - offset;
    const long long to = (along_x ? dirty.right() : dirty.bottom()) - offset;
    // The whole rectangle gets the background, which covers missing pieces as well as the area
    // beyond the strip's ends; ready pieces are drawn over it.
    paint.placeholders.push_back(dirty);
    const auto [first, end] = pieces_between(from, to, length);
    for (long long index = first; index < end; ++index) {
        const ScreenPixels* pixels = pieces.ready({side, zoom, index});
        if (pixels == nullptr) continue;
        const double at = static_cast<double>(offset + index * StripPieces::kPieceLength);
        // The plan holds a bare pointer to pixels it does not own, so it is meant for use right
        // away, while the piece still exists.
        paint.draws.push_back({pixels, {0, 0, pixels->width, pixels->height}, along_x ? at : 0.0, along_x ? 0.0 : at,
                               double(pixels->width), double(pixels->height)});
    }
    return paint;
}

std::vector<StripPieceRequest> strip_pieces_wanted(const AnalysisView& view, const StripPieces& pieces) {
    std::vector<StripPieceRequest> wanted;
    if (!pieces.has_content() || !view.shown()) return wanted;
    const PixelSize size = view.view_size();
    const auto add = [&](StripSide side, int zoom, double centre) {
        // The extra pixel makes up for what the halving and the cut to whole numbers lose: a width
        // of 601 gives 301 on each side.
        const long long half = (across(side) ? size.width : size.height) / 2 + 1;
        const auto [first, end] = pieces_between(static_cast<long long>(centre) - half,
                                                 static_cast<long long>(centre) + half, pieces.length(side, zoom));
        for (long long index = first; index < end; ++index) wanted.push_back({side, zoom, index});
    };
    // The strip position at the middle of the view, at the zoom on show.
    const auto centre_of = [&](StripSide side) {
        return (across(side) ? size.width : size.height) / 2.0 - static_cast<double>(strip_offset(view, pieces, side));
    };
    // The pieces on show go in before the neighbouring zooms, as the order of the list is their
    // order of importance.
    for (const StripSide side : kSides) add(side, strip_zoom(view.zoom(), side), centre_of(side));
    for (const auto& [x, y] : neighbour_pairs(view.zoom())) {
        for (const StripSide side : kSides) {
            const int now = strip_zoom(view.zoom(), side);
            const int next = across(side) ? x : y;
            // A neighbouring pair may change only one axis; the sides that keep their zoom are
            // already in the list.
            if (next == now) continue;
            // The middle of the view scales with the zoom: position 720 at factor 2 becomes 1440
            // at factor 4. The product is a double, so no integer division cuts the ratio.
            add(side, next, centre_of(side) * next / now);
        }
    }
    return wanted;
}

}  // namespace brellix::app
