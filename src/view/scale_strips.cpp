#include "view/scale_strips.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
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

// A `width` px wide vertical mark from y0 to y1 at columns x .. x + width - 1.
void vertical_mark(Image& image, int x, int width, int y0, int y1) {
    for (int o = 0; o < width; ++o) image.draw_line(x + o, y0, x + o, y1, colors::white);
}

// A tick at the strip edge that faces the image: long (9 px) or short (4 px, one
// px off the edge).
void edge_tick(Image& image, StripSide side, int x, int width, bool long_tick) {
    const int h = long_tick ? 8 : 4;
    const int t = long_tick ? 0 : 1;
    if (side == StripSide::top)
        vertical_mark(image, x, width, image.height() - h - 1, image.height() - t - 1);
    else
        vertical_mark(image, x, width, t, h);
}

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
                      std::span<const double> bookmark_list, const TextRenderer& font) {
    const int datawidth_1ch = 7 * zoom_factor_x;
    const int data_center = 3 * zoom_factor_x;
    const long long width = (num_channels + 10) * datawidth_1ch;
    Image image(static_cast<int>(std::max(0LL, width)), height, kScaleBackground);
    const int textoffset = text_offset(side, height);
    const RasterRule rule = rule_of(raster);
    const std::set<double> bookmarks(bookmark_list.begin(), bookmark_list.end());

    const int mark_top = side == StripSide::top ? height / 2 : 0;
    const int mark_bottom = side == StripSide::top ? height : height / 2;

    long long khz_full_previous = 0;  // 9-kHz raster: last label
    long long khz_half_next = 0;      // 9-kHz raster: where the next long tick may start
    // Offsets from the first value, never past the last one nor past the strip's
    // right edge: the loop ends however wide the range or near the type's limit.
    if (khz_last < khz_first || num_channels < 0) return image;
    const auto span = static_cast<unsigned long long>(khz_last) - static_cast<unsigned long long>(khz_first);
    const auto visible = (static_cast<unsigned long long>(num_channels) + 10) * static_cast<unsigned long long>(rule.slot_step);
    for (unsigned long long offset = 0; offset <= std::min(span, visible); offset += rule.visit_step) {
        const long long khz = khz_first + static_cast<long long>(offset);
        const int x = raster == FrequencyRaster::f1k
                          ? static_cast<int>((khz - khz_first) * datawidth_1ch + data_center)
                          : static_cast<int>(static_cast<double>(khz - khz_first) / rule.slot_step * datawidth_1ch +
                                             data_center);
        if (bookmarks.count(static_cast<double>(khz)))
            image.fill_rect(x - zoom_factor_x - 2, mark_top, x + 2 * zoom_factor_x + 1, mark_bottom, colors::red);

        bool label = khz % std::max(1LL, rule.label_every) == 0;
        const bool tick = khz % rule.tick_every == 0;
        bool long_tick = khz % std::max(1LL, rule.long_tick_every) == 0;
        if (raster == FrequencyRaster::f9k) {
            // A label on the first channel of each new hundred, a long tick on the
            // first channel at or above each fifty.
            label = (khz - khz_first) % 9 == 0 && khz / 100 != khz_full_previous / 100;
            long_tick = !label && tick && khz >= khz_half_next;
            if (label) {
                khz_full_previous = khz;
                khz_half_next = (khz / 100) * 100 + 50;
            } else if (long_tick) {
                khz_half_next += 100;
            }
        }
        if (label) {
            vertical_mark(image, x, zoom_factor_x, 0, height - 1);
            const std::string text = raster == FrequencyRaster::ffm ? std::to_string(khz / 1000) + " MHz"
                                                                     : std::to_string(khz) + " kHz";
            font.draw_text(image, x + 1 + zoom_factor_x, textoffset, text, colors::white);
        } else if (tick) {
            edge_tick(image, side, x, zoom_factor_x, long_tick);
        }
    }
    return image;
}

Image create_scale_lr(StripSide side, int width, int zoom_factor_y, std::span<const UtcTime> date_list,
                      const TimeMarks& time_marks, const TextRenderer& font) {
    const long long height = static_cast<long long>(date_list.size()) * zoom_factor_y;
    Image image(width, static_cast<int>(height), kScaleBackground);
    if (height < kTickDistanceMin) return image;

    const double runtime_seconds =
        std::chrono::duration<double>(date_list.back() - date_list.front()).count();
    // Equal first and last dates give an infinite density: one tick per minute.
    const double lines_per_hour = static_cast<double>(height) / (runtime_seconds / 3600.0);
    const double ticks_per_hour = ticks_per_hour_for(lines_per_hour / kTickDistanceMin);
    const int minutes_per_tick = static_cast<int>(60.0 / ticks_per_hour);

    UtcTime tick_time = floor<minutes>(date_list.front());

    if (time_marks.start && time_marks.end) {
        const int bar_left = side == StripSide::left ? 0 : width - 4;
        for (std::size_t k = 0; k < date_list.size(); ++k) {
            if (date_list[k] < *time_marks.start || date_list[k] > *time_marks.end) continue;
            for (int z = 0; z < zoom_factor_y; ++z) {
                const int y = static_cast<int>(k) * zoom_factor_y + z;
                image.draw_line(bar_left, y, bar_left + 3, y, colors::red);
            }
        }
    }

    // Anchor the tick grid: a new hour (of the right multiple) for hourly ticks,
    // else the first entry on a multiple of the tick minutes.
    for (std::size_t k = minutes_per_tick >= 60 ? 1 : 0; k < date_list.size(); ++k) {
        bool match;
        if (minutes_per_tick >= 60) {
            const int hour_multiple = minutes_per_tick / 60;
            match = minute_of(date_list[k]) < minute_of(date_list[k - 1]) && hour_of(date_list[k]) % hour_multiple == 0;
        } else {
            match = minute_of(date_list[k]) % minutes_per_tick == 0;
        }
        if (match) {
            tick_time = floor<minutes>(date_list[k]);
            break;
        }
    }

    const minutes tick_step(minutes_per_tick);
    for (long long line = 0; line < height; ++line) {
        const UtcTime d = date_list[static_cast<std::size_t>(line / zoom_factor_y)];
        if (d < tick_time) continue;
        const int y = static_cast<int>(line);
        image.draw_line(0, y, width, y, colors::white);
        const UtcTime label_date = minutes_per_tick >= 60 ? floor<hours>(d) : d;
        const std::string text = time_label(label_date);
        const int x = side == StripSide::right ? 8 : width - static_cast<int>(std::ceil(font.text_width(text))) - 8;
        font.draw_text(image, x, y, text, colors::white);
        // Every tick time this row reaches is passed at once: after a recording gap
        // the row carries one tick and the grid goes on from the next tick time.
        tick_time += tick_step * ((d - tick_time) / tick_step + 1);
    }
    return image;
}

CarrierTickSteps carrier_tick_steps(double effective_resolution) {
    if (effective_resolution <= 0.075) return {1, 0, 5};
    if (effective_resolution <= 0.2) return {1, 5, 10};
    if (effective_resolution <= 0.5) return {5, 10, 20};
    return {5, 10, 50};
}

Image create_carrier_scale_tb(StripSide side, int height, int zoom_factor_x, long long bandwidth_hz,
                              double resolution_hz, const TextRenderer& font) {
    if (!(resolution_hz > 0.0)) return Image(0, height, kScaleBackground);
    const int width = static_cast<int>(static_cast<double>(bandwidth_hz * zoom_factor_x) / resolution_hz);
    Image image(width, height, kScaleBackground);
    const int textoffset = text_offset(side, height);
    const auto [small_tick, large_tick, main_tick] = carrier_tick_steps(resolution_hz / zoom_factor_x);
    // Floor division, as the offsets run from minus half the bandwidth.
    const long long half = bandwidth_hz >= 0 ? bandwidth_hz / 2 : -((-bandwidth_hz + 1) / 2);
    for (long long hz = -half; hz < half; ++hz) {
        const int x = static_cast<int>(static_cast<double>((hz + half) * zoom_factor_x) / resolution_hz);
        if (hz % main_tick == 0) {
            const int spread = hz == 0 ? 1 : 0;
            for (int o = -spread; o <= spread; ++o) image.draw_line(x + o, 0, x + o, height - 1, colors::white);
            const long long offset = hz >= 0 ? hz : 1000 + hz;
            char text[24];
            std::snprintf(text, sizeof text, "%03lld", offset);
            font.draw_text(image, x + 1 + zoom_factor_x, textoffset, text, colors::white);
        } else if ((large_tick != 0 && hz % large_tick == 0) || hz % small_tick == 0) {
            edge_tick(image, side, x, 1, large_tick != 0 && hz % large_tick == 0);
        }
    }
    return image;
}

Image create_carrier_scale_lr(int width, int zoom_factor_y, double resolution_seconds,
                              std::span<const UtcTime> date_list, const TextRenderer& font) {
    const long long lines_per_hour =
        resolution_seconds > 0.0 ? static_cast<long long>(3600.0 / resolution_seconds) * zoom_factor_y : 0;
    const double ticks_per_hour = ticks_per_hour_for(static_cast<double>(lines_per_hour) / kTickDistanceMin);
    const int minutes_per_tick = static_cast<int>(60.0 / ticks_per_hour);

    long long first_tick_line = 0;
    if (minutes_per_tick % 60 == 0) {
        for (std::size_t k = 0; k + 1 < date_list.size(); ++k) {
            if (minute_of(date_list[k]) > minute_of(date_list[k + 1])) {
                first_tick_line = static_cast<long long>(k + 1) * zoom_factor_y;
                break;
            }
        }
    } else {
        const auto match = std::find_if(date_list.begin(), date_list.end(),
                                        [&](UtcTime t) { return minute_of(t) % minutes_per_tick == 0; });
        if (match != date_list.end())
            first_tick_line = (std::find(date_list.begin(), date_list.end(), *match) - date_list.begin()) *
                              static_cast<long long>(zoom_factor_y);
    }

    const double tick_distance = static_cast<double>(lines_per_hour) / ticks_per_hour;
    const long long height = static_cast<long long>(date_list.size()) * zoom_factor_y;
    Image image(width, static_cast<int>(height), kScaleBackground);
    // A time step above an hour gives no lines per hour: no ticks rather than a
    // loop that never advances.
    if (!(tick_distance > 0.0)) return image;
    for (double line = static_cast<double>(first_tick_line); line < static_cast<double>(height); line += tick_distance) {
        const int y = static_cast<int>(line);
        image.draw_line(0, y, width, y, colors::white);
        const auto entry = static_cast<std::size_t>(line / zoom_factor_y);
        font.draw_text(image, 2, y, carrier_time_label(date_list[entry]), colors::white);
    }
    return image;
}

}  // namespace brellix
