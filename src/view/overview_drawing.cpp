/*
 * Paints scaled channel values as coloured bars into RGB images. The high-resolution path runs
 * from a row source through draw_hires_band and draw_hires_rows to draw_channels; hires_row_top
 * supplies both band heights and start positions, so bands drawn separately fit together when
 * stacked. The low-resolution path paints its lines in one pass over the analysis rows and its
 * bars in a second. Both paths end in with_stretched_copies, which takes over the finished image.
 */
#include "view/overview_drawing.h"

#include <algorithm>
#include <utility>

#include "platform/constants.h"

namespace brellix {

namespace {

constexpr int kChannelWidth = kOverviewChannelWidth;
constexpr int kCentre = 3;

void put(std::uint8_t* p, Color c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Writes the five bar pixels of every channel of one pixel row.
void draw_channels(std::uint8_t* row, const std::vector<double>& values, const ColorTable& colors,
                   const std::vector<bool>& visible) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With three bytes per pixel, channel 2 has its centre at column 17, byte 51, and its bar
        // in columns 15 to 19. Columns 14 and 20 are not written, so a line drawn earlier stays
        // visible there.
        std::uint8_t* centre = row + (i * kChannelWidth + kCentre) * 3;
        const double v = values[i];
        if (visible.empty() || visible[i]) {
            const ColorEntry& e = colors[static_cast<std::size_t>(v)];
            put(centre, e.centre);
            put(centre - 3, e.near);
            put(centre + 3, e.near);
            put(centre - 6, e.far);
            put(centre + 6, e.far);
        } else {
            // Even the top value 511 truncates to entry 85 here. Below 128 the near level is 0, so
            // only the centre gets colour, at most (85, 56, 0).
            const ColorEntry& e = colors[static_cast<std::size_t>(v / 6.0)];
            put(centre, hidden_color(e.centre));
            put(centre - 3, hidden_color(e.near));
            put(centre + 3, hidden_color(e.near));
            put(centre - 6, colors::black);
            put(centre + 6, colors::black);
        }
    }
}

OverviewImages with_stretched_copies(int zoom_y, Image image, StretchedCopies copies) {
    OverviewImages result;
    result.zoom_y = zoom_y;
    if (copies == StretchedCopies::left_out) {
        result.images.push_back(std::move(image));
        return result;
    }
    const int width = image.width();
    // Both copies are resized from the x1 image before it is moved into the result, because the
    // move gives its pixels away.
    Image doubled = resize_width_bicubic(image, width * 2);
    Image tripled = resize_width_bicubic(image, width * 3);
    result.images.push_back(std::move(image));
    result.images.push_back(std::move(doubled));
    result.images.push_back(std::move(tripled));
    return result;
}

}  // namespace

int utc_hour_of_day(UtcTime t) {
    // Rounding down matters before the epoch: one second earlier is hour -1, and adding 24 before
    // the second remainder turns that into 23.
    const auto hours = std::chrono::floor<std::chrono::hours>(t.time_since_epoch()).count();
    return static_cast<int>(((hours % 24) + 24) % 24);
}

int hires_image_height(const ValueRowSource& rows, int zoom_y) { return hires_row_top(rows, zoom_y, rows.size()); }

// Counts only the blocks that start before row k, so row k's own gap band begins at the returned
// position. With blocks at rows 0 and 5, k = 5 gives 5 plus one gap and k = 6 gives 6 plus two.
int hires_row_top(const ValueRowSource& rows, int zoom_y, std::size_t k) {
    std::size_t blocks = 0;
    for (std::size_t j = 0; j < k; ++j) blocks += rows.starts_block(j) ? 1 : 0;
    return static_cast<int>(k + blocks * static_cast<std::size_t>(image_gap_height * zoom_y));
}

namespace {

// Value rows [first, end) into `image`, whose first pixel row is the level
// image's row `origin`.
void draw_hires_rows(const ValueRowSource& rows, const ColorTable& colors, int zoom_y, const std::vector<bool>& visible,
                     std::size_t first, std::size_t end, Image& image, int origin) {
    const int gap = image_gap_height * zoom_y;
    const int width = image.width();
    std::vector<double> values;
    UtcTime date{};
    bool new_block = false;
    // Where the band begins, and the date before it for the hour line.
    int y = hires_row_top(rows, zoom_y, first);
    UtcTime last_date{};
    // A band that starts mid-image needs the previous row's date, or an hour change exactly at the
    // band boundary would lose its line. The values read here are overwritten in the loop.
    if (first > 0) rows.row(first - 1, values, last_date, new_block);
    for (std::size_t k = first; k < end; ++k) {
        rows.row(k, values, date, new_block);
        // The very first row has no predecessor, so it is compared with itself and shows no hour
        // change.
        if (k == 0) last_date = date;
        // Lines first, then the bars: the bars cover the line except in the separator columns.
        if (new_block) {
            // y counts in level image rows and origin shifts it into this band. A row that starts
            // a block gets the gap band only, even if the hour changes there too.
            image.fill_rect(0, y - origin, width - 1, y - origin + gap - 1, kGapBandColor);
            y += gap;
        } else if (y > 0 && utc_hour_of_day(date) != utc_hour_of_day(last_date)) {
            image.draw_line(0, y - origin, width, y - origin, kHourLineColor);
        }
        draw_channels(image.row(y - origin).data(), values, colors, visible);
        last_date = date;
        ++y;
    }
}

}  // namespace

Image draw_hires_band(const ValueRowSource& rows, const ColorTable& colors, int zoom_y, const std::vector<bool>& visible,
                      std::size_t first, std::size_t end, int width, int room_rows) {
    const int top = hires_row_top(rows, zoom_y, first);
    // The height is the distance between two row tops, so it includes the gap bands of rows first
    // to end - 1; a gap before row end belongs to the next band.
    Image band = Image::with_room(width, hires_row_top(rows, zoom_y, end) - top, room_rows);
    draw_hires_rows(rows, colors, zoom_y, visible, first, end, band, top);
    return band;
}

Image stack_bands(std::vector<Image> bands) {
    if (bands.empty()) return {};
    int height = 0;
    for (const Image& band : bands) height += band.height();
    // The first band is moved out and becomes the result, so appending starts at index 1.
    Image image = std::move(bands.front());
    image.reserve_rows(height);  // nothing to do when the top band was drawn with the room
    for (std::size_t i = 1; i < bands.size(); ++i) image.append_rows(bands[i]);
    return image;
}

OverviewImages draw_overview_hires(std::size_t num_channels, const ValueRowSource& rows, const ColorTable& colors,
                                   int zoom_y, const std::vector<bool>& visible, StretchedCopies copies) {
    Image image = draw_hires_band(rows, colors, zoom_y, visible, 0, rows.size(),
                                  static_cast<int>(num_channels) * kChannelWidth);
    return with_stretched_copies(zoom_y, std::move(image), copies);
}

OverviewImages draw_overview_lowres(const AnalysisInfo10K& analysis, const DataContainer& data_container,
                                    ValueScale scale, const ColorTable& colors, int zoom_y,
                                    const std::vector<bool>& visible, StretchedCopies copies) {
    const auto& rows = analysis.data;
    const std::size_t channels = static_cast<std::size_t>(std::max<std::int64_t>(0, analysis.num_channels.value_or(0)));
    const int width = static_cast<int>(channels) * kChannelWidth;
    Image image(width, static_cast<int>(rows.size()) * zoom_y, colors::black);

    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int top = static_cast<int>(k) * zoom_y;
        // An hour change takes precedence over a missing recording. The test for k > 0 also keeps
        // top - 1 inside the image.
        if (k > 0 && utc_hour_of_day(rows[k].date) != utc_hour_of_day(rows[k - 1].date)) {
            image.draw_line(0, top - 1, width, top - 1, kHourLineColor);
            image.draw_line(0, top, width, top, kHourLineColor);
        } else if (const auto file = data_container.get_file_list_index_for_date(rows[k].date);
                   file && !data_container.file_list[*file].accessible) {
            // A row outside every recording has no file to be missing: no line.
            image.draw_line(0, top, width, top, kMissingRecordingColor);
        }
    }
    // Level 8 yields one value row per analysis row whatever zoom_y is; the height comes from
    // repeating each row below. The bars wait for this second pass because an hour line also
    // crosses the last pixel row of the row above and would overwrite bars already drawn there.
    LevelRows level(rows, channels, scale, 8, CopyDates::same);
    std::vector<double> values;
    UtcTime date{};
    bool new_block = false;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        level.row(k, values, date, new_block);
        for (int z = 0; z < zoom_y; ++z)
            draw_channels(image.row(static_cast<int>(k) * zoom_y + z).data(), values, colors, visible);
    }
    return with_stretched_copies(zoom_y, std::move(image), copies);
}

}  // namespace brellix
