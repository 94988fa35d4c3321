#include "view/scale_strips.h"
#include "platform/real_bounds.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <set>

namespace brellix {

namespace {

using std::chrono::floor;
using std::chrono::hours;
using std::chrono::minutes;

constexpr int kLabelOffsetFromBottom = 12;
constexpr int kTickDistanceMin = 30;
constexpr std::array<double, 8> kPossibleTicksPerHour = {60, 12, 6, 4, 2, 1, 0.5, 0.25};

int minute_of(UtcTime t) { return civil_from_utc(t).minute; }
int hour_of(UtcTime t) { return civil_from_utc(t).hour; }

// The first rate not above `max_ticks_per_hour`, the slowest when none is.
double ticks_per_hour_for(double max_ticks_per_hour) {
    std::size_t i = 0;
    while (i < kPossibleTicksPerHour.size() - 1 && max_ticks_per_hour < kPossibleTicksPerHour[i]) ++i;
    return kPossibleTicksPerHour[i];
}

// A piece of a strip as an image: what is drawn at strip position p lands at
// p - from along the strip, clipped at the piece's ends like at the image's.
struct Piece {
    long long from = 0;
    int length = 0;
};

Piece piece_of(StripPart part, long long whole) {
    whole = std::max(0LL, whole);
    const long long from = std::clamp(part.from, 0LL, whole);
    const long long rest = whole - from;
    const long long length = part.length < 0 ? rest : std::min(part.length, rest);
    return {from, static_cast<int>(std::clamp<long long>(length, 0, std::numeric_limits<int>::max()))};
}

// Drawing along the strip with the piece's shift: across (top and bottom
// strips) shifts x, down (left and right strips) shifts y.
class PieceCanvas {
public:
    PieceCanvas(Image& image, long long shift, bool across) : image_(image), shift_(shift), across_(across) {}
    void line(long long x0, long long y0, long long x1, long long y1, Color color) {
        image_.draw_line(x(x0), y(y0), x(x1), y(y1), color);
    }
    void rect(long long x0, long long y0, long long x1, long long y1, Color color) {
        image_.fill_rect(x(x0), y(y0), x(x1), y(y1), color);
    }
    void text(const TextRenderer& font, long long at_x, long long at_y, std::string_view text, Color color) {
        font.draw_text(image_, x(at_x), y(at_y), text, color);
    }
    // A `width` px wide vertical mark from y0 to y1 at columns x .. x + width - 1.
    void vertical_mark(long long at_x, int width, int y0, int y1) {
        for (int o = 0; o < width; ++o) line(at_x + o, y0, at_x + o, y1, colors::white);
    }
    // A tick at the strip edge that faces the image: long (9 px) or short (4 px, one
    // px off the edge).
    void edge_tick(StripSide side, long long at_x, int width, bool long_tick) {
        const int h = long_tick ? 8 : 4;
        const int t = long_tick ? 0 : 1;
        if (side == StripSide::top)
            vertical_mark(at_x, width, image_.height() - h - 1, image_.height() - t - 1);
        else
            vertical_mark(at_x, width, t, h);
    }

private:
    // Far-off positions are clipped all the same.
    static int clip(long long v) { return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); }
    int x(long long v) const { return clip(across_ ? v - shift_ : v); }
    int y(long long v) const { return clip(across_ ? v : v - shift_); }

    Image& image_;
    long long shift_;
    bool across_;
};

int text_offset(StripSide side, int height) { return side == StripSide::top ? 0 : height - kLabelOffsetFromBottom; }

// What a raster visits and marks: labels, long ticks and short ticks at
// multiples of these kHz values (the 9-kHz raster picks its own, see below).
struct RasterRule {
    double slot_step;
    int visit_step;  // kHz between visited values
    long long label_every, tick_every, long_tick_every;
};

RasterRule rule_of(FrequencyRaster raster) {
    switch (raster) {
        case FrequencyRaster::f10k: return {10, 1, 100, 10, 50};
        case FrequencyRaster::f9k: return {9, 1, 0, 9, 0};
        case FrequencyRaster::f5k: return {5, 1, 100, 10, 50};
        case FrequencyRaster::f1k: return {1, 1, 50, 5, 10};
        case FrequencyRaster::ffm: return {100, 100, 1000, 100, 500};
    }
    return {10, 1, 100, 10, 50};
}

std::string frequency_label(FrequencyRaster raster, long long khz) {
    return raster == FrequencyRaster::ffm ? std::to_string(khz / 1000) + " MHz" : std::to_string(khz) + " kHz";
}

// The frequency strip's marks, visited kHz by kHz.
class FrequencyStripDrawer {
public:
    FrequencyStripDrawer(FrequencyRaster raster, StripSide side, int zoom, long long khz_first,
                         std::span<const double> bookmarks, const TextRenderer& font, PieceCanvas& canvas, int height)
        : raster_(raster), side_(side), zoom_(zoom), khz_first_(khz_first), rule_(rule_of(raster)),
          bookmarks_(bookmarks.begin(), bookmarks.end()), font_(font), canvas_(canvas), height_(height) {}

    // Strip column of the mark of a visited kHz value, `offset` kHz above the first.
    long long x_of(long long offset) const {
        const long long datawidth = 7LL * zoom_;
        if (raster_ == FrequencyRaster::f1k) return offset * datawidth + 3LL * zoom_;
        return static_cast<long long>(static_cast<double>(offset) / rule_.slot_step * static_cast<double>(datawidth) +
                                      3.0 * zoom_);
    }
    // The offset of the visited kHz value nearest below (or above) a strip
    // column, on the visit grid, within 0 .. `span`.
    unsigned long long offset_at(double x, bool up, unsigned long long span) const {
        const double steps = (x - 3.0 * zoom_) / (7.0 * zoom_) * rule_.slot_step / rule_.visit_step;
        const double whole = up ? std::ceil(steps) + 1 : std::floor(steps) - 1;
        const double most = static_cast<double>(span / static_cast<unsigned long long>(rule_.visit_step));
        return static_cast<unsigned long long>(std::clamp(whole, 0.0, most)) *
               static_cast<unsigned long long>(rule_.visit_step);
    }
    // The 9-kHz raster's state before `khz` when that is the start of a hundred
    // with two whole hundreds of the strip before it: the last label lay in the
    // hundred before, and its long tick after the fifty has been drawn.
    void resume_at_hundred(long long khz) {
        khz_full_previous_ = khz - 1;
        khz_half_next_ = khz + 50;
    }

    // The kHz value `offset` above the first (never past the last one).
    void visit(unsigned long long offset) {
        const auto khz = static_cast<long long>(static_cast<unsigned long long>(khz_first_) + offset);
        const long long x = x_of(static_cast<long long>(offset));
        if (bookmarks_.count(static_cast<double>(khz))) {
            const int mark_top = side_ == StripSide::top ? height_ / 2 : 0;
            const int mark_bottom = side_ == StripSide::top ? height_ : height_ / 2;
            canvas_.rect(x - zoom_ - 2, mark_top, x + 2 * zoom_ + 1, mark_bottom, colors::red);
        }
        bool label = khz % std::max(1LL, rule_.label_every) == 0;
        const bool tick = khz % rule_.tick_every == 0;
        bool long_tick = khz % std::max(1LL, rule_.long_tick_every) == 0;
        if (raster_ == FrequencyRaster::f9k) {
            // A label on the first channel of each new hundred, a long tick on the
            // first channel at or above each fifty.
            label = offset % 9 == 0 && khz / 100 != khz_full_previous_ / 100;
            long_tick = !label && tick && khz >= khz_half_next_;
            if (label) {
                khz_full_previous_ = khz;
                khz_half_next_ = (khz / 100) * 100 + 50;
            } else if (long_tick) {
                khz_half_next_ += 100;
            }
        }
        if (label) {
            canvas_.vertical_mark(x, zoom_, 0, height_ - 1);
            canvas_.text(font_, x + 1 + zoom_, text_offset(side_, height_), frequency_label(raster_, khz), colors::white);
        } else if (tick) {
            canvas_.edge_tick(side_, x, zoom_, long_tick);
        }
    }

    int visit_step() const { return rule_.visit_step; }

private:
    FrequencyRaster raster_;
    StripSide side_;
    int zoom_;
    long long khz_first_;
    RasterRule rule_;
    std::set<double> bookmarks_;
    const TextRenderer& font_;
    PieceCanvas& canvas_;
    int height_;
    long long khz_full_previous_ = 0;  // 9-kHz raster: last label
    long long khz_half_next_ = 0;      // 9-kHz raster: where the next long tick may start
};

// Renders of one label stop changing after this many: white laid over any
// pixel 160 times has reached its last value.
constexpr long long kMaxLabelRepeats = 255;

// The time strip's tick grid: its rate, and the rows whose dates reach its tick
// times.
struct TickGrid {
    int minutes_per_tick = 60;
    UtcTime tick_time;
};

TickGrid tick_grid(std::span<const UtcTime> date_list, long long height) {
    const double runtime_seconds = std::chrono::duration<double>(date_list.back() - date_list.front()).count();
    // Equal first and last dates give an infinite density: one tick per minute.
    const double lines_per_hour = static_cast<double>(height) / (runtime_seconds / 3600.0);
    const double ticks_per_hour = ticks_per_hour_for(lines_per_hour / kTickDistanceMin);
    TickGrid grid{static_cast<int>(60.0 / ticks_per_hour), floor<minutes>(date_list.front())};
    // Anchor the tick grid: a new hour (of the right multiple) for hourly ticks,
    // else the first entry on a multiple of the tick minutes.
    for (std::size_t k = grid.minutes_per_tick >= 60 ? 1 : 0; k < date_list.size(); ++k) {
        bool match;
        if (grid.minutes_per_tick >= 60) {
            const int hour_multiple = grid.minutes_per_tick / 60;
            match = minute_of(date_list[k]) < minute_of(date_list[k - 1]) && hour_of(date_list[k]) % hour_multiple == 0;
        } else {
            match = minute_of(date_list[k]) % grid.minutes_per_tick == 0;
        }
        if (match) {
            grid.tick_time = floor<minutes>(date_list[k]);
            break;
        }
    }
    return grid;
}

void draw_time_marks(PieceCanvas& canvas, StripSide side, int width, int zoom_factor_y,
                     std::span<const UtcTime> date_list, const TimeMarks& time_marks, Piece piece) {
    if (!time_marks.start || !time_marks.end) return;
    const int bar_left = side == StripSide::left ? 0 : width - 4;
    const auto first = static_cast<std::size_t>(piece.from / zoom_factor_y);
    const auto end = std::min(date_list.size(), static_cast<std::size_t>((piece.from + piece.length) / zoom_factor_y + 1));
    for (std::size_t k = first; k < end; ++k) {
        if (date_list[k] < *time_marks.start || date_list[k] > *time_marks.end) continue;
        for (int z = 0; z < zoom_factor_y; ++z) {
            const long long y = static_cast<long long>(k) * zoom_factor_y + z;
            canvas.line(bar_left, y, bar_left + 3, y, colors::red);
        }
    }
}

}  // namespace

long long scale_tb_width(long long num_channels, int zoom_factor_x) { return (num_channels + 10) * 7LL * zoom_factor_x; }

namespace {

// Where the 9-kHz raster's walk starts for a piece whose first visited value is
// `first` kHz above the first channel: the start of its hundred, with the state
// the whole walk has there, when two whole hundreds lie before it; else the
// first channel (a short replay).
unsigned long long f9k_walk_start(FrequencyStripDrawer& drawer, long long khz_first, unsigned long long first) {
    if (khz_first < 0) return 0;
    const auto khz = static_cast<long long>(static_cast<unsigned long long>(khz_first) + first);
    const long long hundred = khz / 100 * 100;
    if (hundred - 100 < std::max(khz_first, 100LL)) return 0;
    drawer.resume_at_hundred(hundred);
    return static_cast<unsigned long long>(hundred - khz_first);
}

}  // namespace

namespace {
std::string hour_minute_text(const char* format, UtcTime date) {
    const CivilTime c = civil_from_utc(date);
    char text[16];
    std::snprintf(text, sizeof text, format, c.hour, c.minute);
    return text;
}
}  // namespace

std::string time_label(UtcTime date) { return hour_minute_text("%d:%02d", date); }
std::string carrier_time_label(UtcTime date) { return hour_minute_text("%2d:%02d", date); }

Image create_scale_tb(FrequencyRaster raster, StripSide side, int height, int zoom_factor_x,
                      long long num_channels, long long khz_first, long long khz_last,
                      std::span<const double> bookmark_list, const TextRenderer& font, StripPart part) {
    const Piece piece = piece_of(part, scale_tb_width(num_channels, zoom_factor_x));
    Image image(piece.length, height, kScaleBackground);
    if (piece.length == 0 || khz_first > khz_last) return image;
    PieceCanvas canvas(image, piece.from, true);
    FrequencyStripDrawer drawer(raster, side, zoom_factor_x, khz_first, bookmark_list, font, canvas, height);
    // The marks whose pixels reach into the piece: a label reaches right of its
    // mark by its text, a bookmark a few columns left and right.
    const double reach_left =
        1.0 + zoom_factor_x + std::ceil(font.text_width(frequency_label(raster, khz_last))) + 16.0;
    const double reach_right = 2.0 * zoom_factor_x + 2.0;
    // Offsets from the first value, never past the last one: the walk ends
    // however wide the range, also at the limits of the type.
    const auto span = static_cast<unsigned long long>(khz_last) - static_cast<unsigned long long>(khz_first);
    unsigned long long first = drawer.offset_at(static_cast<double>(piece.from) - reach_left, false, span);
    const unsigned long long last =
        drawer.offset_at(static_cast<double>(piece.from + piece.length) + reach_right, true, span);
    if (raster == FrequencyRaster::f9k) first = f9k_walk_start(drawer, khz_first, first);
    const auto step = static_cast<unsigned long long>(drawer.visit_step());
    for (unsigned long long offset = first; offset <= last; offset += step) {
        drawer.visit(offset);
        if (last - offset < step) break;
    }
    return image;
}

Image create_scale_lr(StripSide side, int width, int zoom_factor_y, std::span<const UtcTime> date_list,
                      const TimeMarks& time_marks, const TextRenderer& font, StripPart part) {
    const long long height = static_cast<long long>(date_list.size()) * zoom_factor_y;
    const Piece piece = piece_of(part, height);
    Image image(width, piece.length, kScaleBackground);
    if (height < kTickDistanceMin || piece.length == 0) return image;
    TickGrid grid = tick_grid(date_list, height);
    PieceCanvas canvas(image, piece.from, false);
    draw_time_marks(canvas, side, width, zoom_factor_y, date_list, time_marks, piece);

    // The grid runs from the first row; ticks draw from where their labels reach
    // into the piece, as the labels hang below their tick.
    const long long draw_from = piece.from - font.line_height() - 4;
    const long long end = piece.from + piece.length;
    const minutes tick_step(grid.minutes_per_tick);
    for (long long line = 0; line < end; ++line) {
        const UtcTime d = date_list[static_cast<std::size_t>(line / zoom_factor_y)];
        if (d < grid.tick_time) continue;
        // Every tick time this row reaches: one tick and label each, the grid goes on after them.
        const long long passed = (d - grid.tick_time) / tick_step + 1;
        grid.tick_time += tick_step * passed;
        if (line < draw_from) continue;
        const UtcTime label_date = grid.minutes_per_tick >= 60 ? floor<hours>(d) : d;
        const std::string text = time_label(label_date);
        const int x = side == StripSide::right ? 8 : width - static_cast<int>(std::ceil(font.text_width(text))) - 8;
        for (long long k = 0; k < std::min(passed, kMaxLabelRepeats); ++k) {
            canvas.line(0, line, width, line, colors::white);
            canvas.text(font, x, line, text, colors::white);
        }
    }
    return image;
}

CarrierTickSteps carrier_tick_steps(double effective_resolution) {
    if (effective_resolution <= 0.075) return {1, 0, 5};
    if (effective_resolution <= 0.2) return {1, 5, 10};
    if (effective_resolution <= 0.5) return {5, 10, 20};
    return {5, 10, 50};
}

long long carrier_scale_tb_width(int zoom_factor_x, long long bandwidth_hz, double resolution_hz) {
    if (!(resolution_hz > 0.0)) return 0;
    return static_cast<long long>(static_cast<double>(bandwidth_hz * zoom_factor_x) / resolution_hz);
}

Image create_carrier_scale_tb(StripSide side, int height, int zoom_factor_x, long long bandwidth_hz,
                              double resolution_hz, const TextRenderer& font, StripPart part) {
    const Piece piece = piece_of(part, carrier_scale_tb_width(zoom_factor_x, bandwidth_hz, resolution_hz));
    Image image(piece.length, height, kScaleBackground);
    if (piece.length == 0) return image;
    PieceCanvas canvas(image, piece.from, true);
    const int textoffset = text_offset(side, height);
    const auto [small_tick, large_tick, main_tick] = carrier_tick_steps(resolution_hz / zoom_factor_x);
    // Floor division, as the offsets run from minus half the bandwidth.
    const long long half = bandwidth_hz >= 0 ? bandwidth_hz / 2 : -((-bandwidth_hz + 1) / 2);
    for (long long hz = -half; hz < half; ++hz) {
        const auto x = static_cast<long long>(static_cast<double>((hz + half) * zoom_factor_x) / resolution_hz);
        if (hz % main_tick == 0) {
            const int spread = hz == 0 ? 1 : 0;
            for (int o = -spread; o <= spread; ++o) canvas.line(x + o, 0, x + o, height - 1, colors::white);
            const long long offset = hz >= 0 ? hz : 1000 + hz;
            char text[24];
            std::snprintf(text, sizeof text, "%03lld", offset);
            canvas.text(font, x + 1 + zoom_factor_x, textoffset, text, colors::white);
        } else if ((large_tick != 0 && hz % large_tick == 0) || hz % small_tick == 0) {
            canvas.edge_tick(side, x, 1, large_tick != 0 && hz % large_tick == 0);
        }
    }
    return image;
}

namespace {

// The line of the carrier view's first tick: the first new hour for hourly
// ticks, else the first entry on a multiple of the tick minutes.
long long carrier_first_tick_line(std::span<const UtcTime> date_list, int minutes_per_tick, int zoom_factor_y) {
    if (minutes_per_tick % 60 == 0) {
        for (std::size_t k = 0; k + 1 < date_list.size(); ++k)
            if (minute_of(date_list[k]) > minute_of(date_list[k + 1])) return static_cast<long long>(k + 1) * zoom_factor_y;
        return 0;
    }
    const auto match = std::find_if(date_list.begin(), date_list.end(),
                                    [&](UtcTime t) { return minute_of(t) % minutes_per_tick == 0; });
    if (match == date_list.end()) return 0;
    return (std::find(date_list.begin(), date_list.end(), *match) - date_list.begin()) *
           static_cast<long long>(zoom_factor_y);
}

}  // namespace

Image create_carrier_scale_lr(int width, int zoom_factor_y, double resolution_seconds,
                              std::span<const UtcTime> date_list, const TextRenderer& font, StripPart part) {
    // A stored view's time step may be any positive number: the lines per hour
    // stay far below where the multiplication by the zoom would overflow.
    constexpr long long kMostLinesPerHour = 1LL << 40;
    const long long lines_per_hour =
        resolution_seconds > 0.0
            ? std::min(saturating_cast<long long>(3600.0 / resolution_seconds), kMostLinesPerHour) * zoom_factor_y
            : 0;
    const double ticks_per_hour = ticks_per_hour_for(static_cast<double>(lines_per_hour) / kTickDistanceMin);
    const int minutes_per_tick = static_cast<int>(60.0 / ticks_per_hour);
    const long long first_tick_line = carrier_first_tick_line(date_list, minutes_per_tick, zoom_factor_y);

    const double tick_distance = static_cast<double>(lines_per_hour) / ticks_per_hour;
    const long long height = static_cast<long long>(date_list.size()) * zoom_factor_y;
    const Piece piece = piece_of(part, height);
    Image image(width, piece.length, kScaleBackground);
    // A time step above an hour gives no lines per hour: no ticks rather than a
    // loop that never advances.
    if (!(tick_distance > 0.0) || piece.length == 0) return image;
    PieceCanvas canvas(image, piece.from, false);
    const double draw_from = static_cast<double>(piece.from - font.line_height() - 4);
    const double end = static_cast<double>(std::min(height, piece.from + piece.length));
    double line = static_cast<double>(first_tick_line);
    // The ticks above the piece are stepped over as the full strip steps them.
    while (line < draw_from) line += tick_distance;
    for (; line < end; line += tick_distance) {
        const auto y = static_cast<long long>(line);
        canvas.line(0, y, width, y, colors::white);
        const auto entry = static_cast<std::size_t>(line / zoom_factor_y);
        canvas.text(font, 2, y, carrier_time_label(date_list[entry]), colors::white);
    }
    return image;
}

}  // namespace brellix
