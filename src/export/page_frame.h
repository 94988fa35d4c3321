#pragma once
// The frame every exported image shares around its data area: the grey header
// band, frequency strips above and below, time strips left and right, grey corner
// boxes with the first and last date, and the footer band with the program's name
// and version. Each image draws the pieces it has, in its own order.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_container.h"
#include "raster/image.h"
#include "raster/text_renderer.h"
#include "view/scale_strips.h"
#include "platform/utc_time.h"

namespace brellix {

inline constexpr Color kFrameBandColor{100, 100, 100};
inline constexpr Color kFrameBoxColor{60, 60, 60};

// A frequency scale strip of an analysis kind: above or below, height, horizontal
// zoom, channel count, first and last kHz, bookmarked kHz values.
using FrequencyStripMaker = std::function<Image(StripSide side, int height, int zoom_x, std::int64_t num_channels,
                                                std::int64_t khz_first, std::int64_t khz_last,
                                                const std::vector<std::int64_t>& bookmarks)>;
// A time scale strip: left or right, width, vertical zoom, one date per source row
// (no time marks).
using TimeStripMaker =
    std::function<Image(StripSide side, int width, int zoom_y, const std::vector<UtcTime>& dates)>;

struct FrameFonts {
    std::shared_ptr<const TextRenderer> head;  // 14 px: header and footer
    std::shared_ptr<const TextRenderer> data;  // 12 px: dates, column titles, legends
};

// Where the frame's pieces lie on a page.
struct FrameLayout {
    int image_width = 0;
    int analysis_width = 0;    // aw: data area width
    int analysis_height = 0;   // ah: data area height
    int data_top = 40;         // first row of the data area and time strips
    int bottom_box_height = 20;  // corner boxes below the data area
    int end_date_offset = 8;   // rows from the data area's end to the end date
};

// Rounded up to whole pixels.
int text_width_ceil(const TextRenderer& font, std::string_view text);
// A fractional text position snapped to the pixel it starts in.
int text_x(double x);

void draw_header_band(Image& image);
// Grey boxes right of the data area, above (from row 20) and below it, out to the
// right edge.
void draw_right_corner_boxes(Image& image, const FrameLayout& layout);
// Strips 20 rows high above and below the data area, 70 columns wider than it.
void draw_frequency_strips(Image& image, const FrameLayout& layout, const FrequencyStripMaker& make_strip,
                           std::int64_t num_channels, std::int64_t khz_first, std::int64_t khz_last);
void draw_time_strips(Image& image, const FrameLayout& layout, const TimeStripMaker& make_strip,
                      const std::vector<UtcTime>& dates);
// Grey boxes left of the frequency strips, with the first date in the upper one
// and the last date in the lower one.
void draw_left_corner_boxes(Image& image, const FrameLayout& layout, const TextRenderer& font,
                            const std::string& date_start, const std::string& date_end);
// Everything around an analysis' data area (the report and the noise map): the
// corner boxes, the frequency strips, the time strips with one date per data-area
// row, and the analysis' first and last day.
void draw_analysis_scales(Image& image, const FrameLayout& layout, const AnalysisInfo10K& analysis,
                          const FrequencyStripMaker& frequency_strip, const TimeStripMaker& time_strip,
                          const std::vector<UtcTime>& dates, const TextRenderer& font);

// The footer band over the image's last 20 rows, from row `footer_top`, with
// "Brellix <version>" right-aligned.
void draw_footer(Image& image, int footer_top, const TextRenderer& font, const std::string& program_version);

}  // namespace brellix
