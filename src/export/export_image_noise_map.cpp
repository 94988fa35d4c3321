/*
 * Draws one analysis's noise levels as grey pixels and saves the picture as a PNG beside the data
 * file. The longer start loads the data, settles whether the named analysis can be drawn and hands
 * it to _create_image, which paints the data area first and the frame, average column and legend
 * after it. A single NoiseRange, taken from the drawn rows, feeds both the data area and the
 * legend, so a grey in the map can be read off as dB. The average column is scaled by its own
 * values instead. Drawing code reports trouble by throwing, and start turns that into a message.
 */
#include "export/export_image_noise_map.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/import_output_file.h"
#include "export/report_averages.h"
#include "export/report_layout.h"
#include "export/report_rows.h"
#include "platform/number_text.h"
#include "raster/png_io.h"

namespace brellix::export_image_noise_map {

namespace {

// Both ends are in dB. Once noise_range has returned one, both are finite and min is not above
// max.
struct NoiseRange {
    double min = 0.0;
    double max = 0.0;
};

// Lowest and highest level of the whole table, every channel counted; levels
// that are not numbers take no part.
NoiseRange noise_range(const std::vector<NoiseRow>& rows) {
    bool found = false;
    NoiseRange range;
    for (const NoiseRow& row : rows)
        for (float level : row.noise) {
            if (!std::isfinite(level)) continue;
            // The first finite level replaces the initial zeros. Otherwise a table from -95 to -60
            // dB would keep 0 as its maximum, and its loudest level would not come out white.
            if (!found) range = {level, level};
            found = true;
            range.min = std::min<double>(range.min, level);
            range.max = std::max<double>(range.max, level);
        }
    // Also reached when rows exist but hold nothing except NaN or infinite levels.
    if (!found) throw std::runtime_error("the analysis holds no noise levels");
    return range;
}

// Grey of a level; a table of one single level is all black.
std::uint8_t noise_grey(double level, const NoiseRange& range) {
    const double span = range.max - range.min;
    // A zero span would divide by zero. NaN has to leave here because clamp lets it through, and
    // converting it to an integer is undefined; infinite levels may pass, since clamp brings them
    // to 0 or 255.
    if (!(span > 0.0) || std::isnan(level)) return 0;
    // With a range of -100 to -50 dB, a level of -75 gives 25 * 255 / 50 = 127.5, cut to 127.
    const double grey = std::trunc((level - range.min) * 255.0 / span);
    return static_cast<std::uint8_t>(std::clamp(grey, 0.0, 255.0));
}

// The averages are merged by the same zoom_out that noise_rows reported for the table, so that an
// entry and the image row beside it stand for the same stretch of time.
void draw_noise_column(Image& image, const PageGeometry& page, const nlohmann::ordered_json& averages, int zoom_out,
                       const TextRenderer& font) {
    const int area_x = page.averages_x();
    const double offset = (kAverageColumnWidth - font.text_width(kNoiseAverage.title)) / 2.0;
    font.draw_text(image, text_x(area_x + offset), 21, kNoiseAverage.title, colors::white);
    const std::vector<double> fractions = average_fractions(
        merge_average_values(average_values(averages, kNoiseAverage.source), zoom_out), kNoiseAverage.title);
    // Entry k lies on row 40 + k whatever the number of image rows: the image
    // clips what reaches beyond it.
    int y = kDataStartY;
    for (double fraction : fractions) {
        if (y >= image.height()) break;
        const std::array<int, 3> c = average_line_color(kNoiseAverage.color, fraction);
        // Only the first colour component is used, for all three channels; average_line_color has
        // already capped it at 255.
        const auto grey = static_cast<std::uint8_t>(c[0]);
        image.draw_line(area_x + 1, y, area_x + kAverageColumnWidth - 1, y, Color{grey, grey, grey});
        ++y;
    }
}

void draw_grey_legend(Image& image, int footer_top, const NoiseRange& range, const TextRenderer& font) {
    font.draw_text(image, 130, footer_top + 5, fixed_text(range.min, 1) + " dB", colors::white);
    font.draw_text(image, 490, footer_top + 5, fixed_text(range.max, 1) + " dB", colors::white);
    // The bar has 256 columns, 210 to 465 inclusive, one for each grey value, so column 210 + g
    // shows grey g.
    image.fill_rect(210, footer_top + 9, 465, footer_top + 15, colors::black);
    const int y = footer_top + 9;
    for (int col = 0; col < 256; ++col) {
        const auto grey = static_cast<std::uint8_t>(col);
        image.draw_line(210 + col, y, 210 + col, y + 6, Color{grey, grey, grey});
    }
    // The ticks are column offsets within the bar. They start two rows above it and are drawn
    // last, as the grey columns would otherwise paint over them.
    for (int col : noise_legend_ticks(range.min, range.max)) image.draw_line(210 + col, y - 2, 210 + col, y + 6, colors::white);
}


}  // namespace

std::string image_path(std::string_view data_file_path, std::string_view analysis_name) {
    return path_without_extension(data_file_path) + "_" + std::string(analysis_name) + "_noise_map.png";
}

Image _create_image(const AnalysisInfo10K& dc_analysis, const nlohmann::ordered_json& averages,
                    const std::string& title_string, const FrequencyStripMaker& mkimage_scales_tb,
                    const ExportTools& tools) {
    // Checked before anything is drawn because draw_analysis_scales reads the first and last entry
    // of data, which must exist.
    if (dc_analysis.data.empty()) throw std::runtime_error("the analysis has no rows");
    const NoiseRows rows = noise_rows(dc_analysis);
    // With one candidate the result holds either one column or none. None makes the extra page
    // width 0, and the column is skipped further down.
    const std::vector<AverageColumn> columns = choose_average_columns(averages, {kNoiseAverage});
    const std::size_t channels = analysis_channel_count(dc_analysis);
    const PageGeometry page = page_geometry(channels, rows.rows.size(), 0, average_columns_width(columns.size()));
    Image image(page.image_width, page.image_height, colors::black);

    const NoiseRange range = noise_range(rows.rows);
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const int y = kDataStartY + static_cast<int>(i);
        const std::vector<float>& noise = rows.rows[i].noise;
        for (std::size_t j = 0; j < noise.size(); ++j) {
            // Channel j covers kChannelWidth pixels starting here, and the line below ends one
            // pixel before channel j + 1 begins, so runs neither overlap nor leave gaps.
            const int x = kDataStartX + kChannelWidth * static_cast<int>(j);
            const std::uint8_t grey = noise_grey(noise[j], range);
            image.draw_line(x, y, x + kChannelWidth - 1, y, Color{grey, grey, grey});
        }
    }

    const TextRenderer& head = *tools.fonts.head;
    const TextRenderer& data = *tools.fonts.data;
    draw_header_band(image);
    head.draw_text(image, 2, 1, title_string, colors::white);
    std::vector<UtcTime> dates;
    dates.reserve(rows.rows.size());
    // One date per drawn row, not per source row: the time strips are made with zoom 1 and must
    // line up with the rows of the data area.
    for (const NoiseRow& row : rows.rows) dates.push_back(row.date);
    const FrameLayout layout{
        .image_width = page.image_width, .analysis_width = page.analysis_width, .analysis_height = page.analysis_height};
    // The scales go before the average column, because their upper right corner box fills the area
    // from row 20 to the right edge and would cover the column's title at row 21.
    draw_analysis_scales(image, layout, dc_analysis, mkimage_scales_tb, tools.time_strip, dates, data);
    if (!columns.empty()) draw_noise_column(image, page, averages, rows.zoom_out, data);
    draw_footer(image, page.footer_top(), head, tools.program_version);
    // The legend lies inside the footer band, so it has to follow draw_footer, whose fill would
    // erase it.
    draw_grey_legend(image, page.footer_top(), range, data);
    return image;
}

Outcome<std::string> start(const std::string& data_file_path, const std::string& analysis_name,
                           const ExportTools& tools) {
    using Result = Outcome<std::string>;
    auto loaded = load_for_export(data_file_path, tools.write_access);
    if (!loaded) return Result::failure(loaded.message());
    const DataContainer& data = *loaded.value();
    const auto& names = data.analysis_list;
    // An analysis the data file does not list ends here with the general message, even if its kind
    // could be drawn. A listed name of a kind that cannot be drawn gets the more precise message
    // below.
    if (std::find(names.begin(), names.end(), analysis_name) == names.end())
        return Result::failure(std::string(ExportMessage::UNEXPECTED));
    const std::string image_name = image_path(data_file_path, analysis_name);
    // The pointer leads into the container that `loaded` owns, so `loaded` must stay alive until
    // the image is finished.
    const AnalysisInfo10K* analysis = exportable_analysis(data, analysis_name);
    const auto strip = analysis != nullptr ? tools.frequency_strip(analysis_name) : std::nullopt;
    if (analysis == nullptr || !strip) return Result::failure(ExportMessage::unsupported_analysis(analysis_name));
    const std::string title = "Noise Map " + upper_ascii(analysis_name) + ": " + import_path_text(data.import_path);
    // Covers the exceptions of _create_image, such as missing rows, no finite level or an average
    // record without a number. write_png reports through its Status instead; both ways end in the
    // same kind of message.
    try {
        const Image image = _create_image(*analysis, data.averages, title, *strip, tools);
        if (Status written = write_png(image_name, image); !written)
            return Result::failure(ExportMessage::not_drawn(image_name, written.message()));
    } catch (const std::exception& error) {
        return Result::failure(ExportMessage::not_drawn(image_name, error.what()));
    }
    return Result::success(image_name);
}

Outcome<std::string> start(const std::string& data_file_path, const std::string& analysis_name) {
    auto tools = program_export_tools();
    if (!tools) return Outcome<std::string>::failure(tools.message());
    return start(data_file_path, analysis_name, tools.value());
}

}  // namespace brellix::export_image_noise_map
