/*
 * Paints the bands, strips, boxes and dates around an image's data area. The pieces share fixed
 * measures: 70 columns for each time strip, 20 rows for each frequency strip, and FrameLayout for
 * the rest. Some pieces overlap and the later one wins, so the order in draw_analysis_scales
 * matters. Rectangles include their last row and column, hence the many "- 1" ends.
 */
#include "export/page_frame.h"

#include <cmath>

#include "export/export_paths.h"

namespace brellix {

// Rounding up keeps right-aligned text inside its margin: a width of 80.2 needs 81 pixels.
int text_width_ceil(const TextRenderer& font, std::string_view text) {
    return static_cast<int>(std::ceil(font.text_width(text)));
}

// Floor rather than a plain cast, which would move -0.5 to 0 instead of -1.
int text_x(double x) { return static_cast<int>(std::floor(x)); }

void draw_header_band(Image& image) { image.fill_rect(0, 0, image.width() - 1, 19, kFrameBandColor); }

void draw_right_corner_boxes(Image& image, const FrameLayout& layout) {
    const int x0 = 70 + layout.analysis_width;
    const int right = image.width() - 1;
    image.fill_rect(x0, 20, right, layout.data_top - 1, kFrameBoxColor);
    const int bottom = layout.data_top + layout.analysis_height;
    image.fill_rect(x0, bottom, right, bottom + layout.bottom_box_height - 1, kFrameBoxColor);
}

void draw_frequency_strips(Image& image, const FrameLayout& layout, const FrequencyStripMaker& make_strip,
                           std::int64_t num_channels, std::int64_t khz_first, std::int64_t khz_last) {
    const std::vector<std::int64_t> no_bookmarks;
    // The extra 70 columns reach over the right corner boxes, so the strips must be pasted after
    // those boxes.
    const int width = layout.analysis_width + 70;
    const Image top = make_strip(StripSide::top, 20, 1, num_channels, khz_first, khz_last, no_bookmarks);
    image.paste(top.crop(0, 0, width, 20), 70, 20);
    const Image bottom = make_strip(StripSide::bottom, 20, 1, num_channels, khz_first, khz_last, no_bookmarks);
    image.paste(bottom.crop(0, 0, width, 20), 70, layout.data_top + layout.analysis_height);
}

void draw_time_strips(Image& image, const FrameLayout& layout, const TimeStripMaker& make_strip,
                      const std::vector<UtcTime>& dates) {
    image.paste(make_strip(StripSide::left, 70, 1, dates), 0, layout.data_top);
    image.paste(make_strip(StripSide::right, 70, 1, dates), 70 + layout.analysis_width, layout.data_top);
}

void draw_left_corner_boxes(Image& image, const FrameLayout& layout, const TextRenderer& font,
                            const std::string& date_start, const std::string& date_end) {
    image.fill_rect(0, 20, 69, layout.data_top - 1, kFrameBoxColor);
    font.draw_text(image, 2, 20, date_start, colors::white);
    // With data_top 40 and a data area 100 rows high, the lower box fills rows 140 to 159 and the
    // default offset puts the end date at row 148.
    const int bottom = layout.data_top + layout.analysis_height;
    image.fill_rect(0, bottom, 69, bottom + layout.bottom_box_height - 1, kFrameBoxColor);
    font.draw_text(image, 2, bottom + layout.end_date_offset, date_end, colors::white);
}

void draw_analysis_scales(Image& image, const FrameLayout& layout, const AnalysisInfo10K& analysis,
                          const FrequencyStripMaker& frequency_strip, const TimeStripMaker& time_strip,
                          const std::vector<UtcTime>& dates, const TextRenderer& font) {
    draw_right_corner_boxes(image, layout);
    // Values the analysis does not have are passed to the strip maker as 0.
    draw_frequency_strips(image, layout, frequency_strip, analysis.num_channels.value_or(0),
                          analysis.khz_first.value_or(0), analysis.khz_last.value_or(0));
    draw_time_strips(image, layout, time_strip, dates);
    // Needs at least one entry in analysis.data. The corner dates come from the analysis itself,
    // while the time strips use `dates`, which may hold fewer, merged rows.
    draw_left_corner_boxes(image, layout, font, utc_date_text(analysis.data.front().date),
                           utc_date_text(analysis.data.back().date));
}

void draw_footer(Image& image, int footer_top, const TextRenderer& font, const std::string& program_version) {
    image.fill_rect(0, footer_top, image.width() - 1, footer_top + 20, kFrameBandColor);
    const std::string footer = "Brellix " + program_version;
    // Leaves two pixels at the right: in an image 1000 wide, a text of 120.3 pixels counts as 121
    // and starts at 877.
    font.draw_text(image, image.width() - text_width_ceil(font, footer) - 2, footer_top + 2, footer, colors::white);
}

}  // namespace brellix
