/*
 * Draws the clock calibration of a data file as a single PNG: time runs downwards, and each series
 * has its own block with title, scale and dots. The arithmetic comes from the clock_plot_layout
 * functions, and this code only places and paints their results. start loads the file, turns away
 * an empty calibration before _create_image asks for a first and last entry, and reports drawing
 * errors as a failed Outcome. Backgrounds and lines are painted before the blocks, so texts and
 * dots stay on top.
 */
#include "export/export_image_clock_compensation.h"

#include <cmath>

#include "analysis/import_output_file.h"
#include "export/clock_plot_layout.h"
#include "platform/number_text.h"
#include "raster/png_io.h"

namespace brellix::export_image_clock_compensation {

namespace {

constexpr Color kHourLineColor{100, 100, 255};
constexpr Color kBlockHeadColor{80, 80, 80};
constexpr double kDotRadius = 1.5;

void draw_block(Image& image, int x, const ClockPage& page, const TextRenderer& font, const ClockBlock& block,
                const std::vector<bool>& corrected) {
    const int y = kClockHeadHeight;
    const int width = kClockBlockWidth;
    // The offset is 40 / 2 + 4 = 24, which puts the scale labels 20 rows below the title.
    const int line2 = kClockScaleHeight / 2 + 4;
    const double title_width = font.text_width(block.title);
    font.draw_text(image, x + static_cast<int>(std::trunc(width / 2.0 - title_width / 2.0)), y + 4, block.title,
                   colors::white);

    const ClockBlockScale scale = clock_block_scale(block);
    font.draw_text(image, x, y + line2, scale.text_min, colors::white);
    font.draw_text(image, text_x(x + width - font.text_width(scale.text_max)), y + line2,
                   scale.text_max, colors::white);
    // The two extra pixels move the centred label one pixel to the left.
    const double mid_width = font.text_width(scale.text_mid) + 2.0;
    font.draw_text(image, x + static_cast<int>(round_half_even(width / 2.0 - mid_width / 2.0)), y + line2,
                   scale.text_mid, colors::white);

    for (std::size_t i = 0; i < block.values.size(); ++i) {
        const double value = block.values[i];
        // Has to be skipped before clock_dot_x, whose clamping does not remove not-a-number.
        // Infinite values do get a dot, on the block's edge.
        if (std::isnan(value)) continue;  // a measurement this entry does not have
        const int point_x = clock_dot_x(scale, value, x, width);
        // The fixed parts add up to kClockDataTop, so a dot sits on the first pixel row of its
        // entry: entry 3 at zoom_y 8 is on row 70 + 24 = 94.
        const int point_y = y + kClockScaleHeight + static_cast<int>(i) * page.zoom_y + kClockSpacer;
        // Pixel centres lie at +0.5: the dot is centred on pixel (point_x, point_y).
        image.fill_disc(point_x + 0.5, point_y + 0.5, kDotRadius, i < corrected.size() && corrected[i] ? colors::red : colors::white);
    }
}

}  // namespace

std::string image_path(std::string_view data_file_path) {
    return path_without_extension(data_file_path) + "_sdr_clock_compensation_analysis.png";
}

Image _create_image(const CalibrationInfo& calibration, const nlohmann::ordered_json& import_path,
                    const ExportTools& tools) {
    const std::vector<ClockBlock> blocks = clock_blocks(calibration);
    const ClockPage page = clock_page(calibration.data.size(), static_cast<int>(blocks.size()));
    // Takes the page's own zoom_y, which gives exactly one date for each row of the analysis
    // height.
    const std::vector<UtcTime> dates = clock_row_dates(calibration, page.zoom_y);
    Image image(page.image_width, page.image_height, colors::black);

    for (std::size_t i = 1; i < dates.size(); ++i) {
        // A line marks the first row of a new hour. Row 0 has no row before it and never gets one.
        if (utc_hour(dates[i]) == utc_hour(dates[i - 1])) continue;
        const int y = kClockDataTop + static_cast<int>(i);
        image.draw_line(70, y, 70 + page.analysis_width, y, kHourLineColor);
    }

    const TextRenderer& head = *tools.fonts.head;
    const TextRenderer& data = *tools.fonts.data;
    draw_header_band(image);
    head.draw_text(image, 2, 1, "SDR Sampling Rate Offset Analysis: " + import_path_text(import_path), colors::white);
    const FrameLayout layout{.image_width = page.image_width,
                             .analysis_width = page.analysis_width,
                             .analysis_height = page.analysis_height,
                             .data_top = kClockDataTop,
                             .bottom_box_height = 40};
    draw_right_corner_boxes(image, layout);
    draw_time_strips(image, layout, tools.time_strip, dates);
    // front() and back() need at least one entry, so a caller other than start has to check that
    // itself.
    draw_left_corner_boxes(image, layout, data, utc_date_text(calibration.data.front().date),
                           utc_date_text(calibration.data.back().date));
    draw_footer(image, page.footer_top, head, tools.program_version);
    // The grey head has to be filled before draw_block writes titles and labels on it.
    image.fill_rect(70, 20, 69 + page.analysis_width, 59, kBlockHeadColor);
    for (int index = 1; index < page.block_count; ++index) {
        // The first separator covers columns 221 to 225, between the end of block 0 and column
        // 226, where clock_block_x(1) starts the next one.
        const int x = 70 + index * kClockBlockWidth + (index - 1) * kClockSeparatorWidth;
        image.fill_rect(x, 20, x + kClockSeparatorWidth - 1, page.footer_top - 1, kFrameBoxColor);
    }

    const std::vector<bool> corrected = clock_corrected_entries(calibration);
    for (std::size_t place = 0; place < blocks.size(); ++place) {
        const int x = clock_block_x(static_cast<int>(place));
        const int centre_x = x + kClockBlockWidth / 2;
        // A guide line one pixel wide, 75 columns into the block; drawn before the dots so that
        // they cover it.
        image.fill_rect(centre_x, kClockHeadHeight + kClockScaleHeight, centre_x, page.footer_top - 1, kFrameBoxColor);
        draw_block(image, x, page, data, blocks[place], corrected);
    }
    return image;
}

Outcome<std::string> start(const std::string& data_file_path, const ExportTools& tools) {
    using Result = Outcome<std::string>;
    auto loaded = load_for_export(data_file_path, tools.write_access);
    if (!loaded) return Result::failure(loaded.message());
    const DataContainer& data = *loaded.value();
    const std::string image_name = image_path(data_file_path);
    // Tested separately so that a file without calibration gets its own message instead of a
    // drawing error.
    if (data.calibration.data.empty())
        return Result::failure("The data file holds no clock calibration: " + data_file_path);
    try {
        const Image image = _create_image(data.calibration, data.import_path, tools);
        if (Status written = write_png(image_name, image); !written)
            return Result::failure(ExportMessage::not_drawn(image_name, written.message()));
    } catch (const std::exception& error) {
        return Result::failure(ExportMessage::not_drawn(image_name, error.what()));
    }
    // On success the caller receives the path of the image just written.
    return Result::success(image_name);
}

Outcome<std::string> start(const std::string& data_file_path) {
    auto tools = program_export_tools();
    // Without the tools the call ends here, before the data file is opened.
    if (!tools) return Outcome<std::string>::failure(tools.message());
    return start(data_file_path, tools.value());
}

}  // namespace brellix::export_image_clock_compensation
