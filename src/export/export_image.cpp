/*
 * Reads a data file back and writes one PNG report for each analysis it lists. _create_image first
 * derives rows, colours and page size from the analysis, then paints in layers, because later
 * drawing replaces the pixels below it: gap bands and hour lines, carriers, header, scales,
 * average columns, footer and legend. The drawing helpers walk the same rows independently, each
 * counting the image_gap_height lines above a row that starts a new block; they have to agree on
 * this or carriers, dates and averages drift apart. Drawing errors are thrown, and start turns
 * them into a failed Status.
 */
#include "export/export_image.h"

#include <algorithm>
#include <stdexcept>

#include "analysis/import_output_file.h"
#include "export/report_averages.h"
#include "export/report_colors.h"
#include "export/report_layout.h"
#include "export/report_rows.h"
#include "platform/constants.h"
#include "platform/number_text.h"
#include "raster/png_io.h"

namespace brellix::export_image {

namespace {

constexpr Color kGapColor{60, 60, 60};
constexpr Color kHourLineColor{100, 100, 255};
constexpr Color kHighlightText{0, 255, 0};



// Gap bands and hour lines, drawn across the data area before the carriers.
void draw_gaps_and_hour_lines(Image& image, const std::vector<ReportRow>& rows, int analysis_width) {
    if (rows.empty()) return;
    const int x0 = kDataStartX;
    const int x1 = kDataStartX + analysis_width;
    int line = 0;
    // Starting from the first row's own hour means that no hour line is drawn at the top of the
    // data area.
    int last_hour = utc_hour(rows.front().date);
    for (const ReportRow& row : rows) {
        const int hour = utc_hour(row.date);
        // The gap band lies above the row that starts the block, so the line counter passes the
        // band before it counts the row. Such a row gets no hour line even when the hour changed
        // over the gap.
        if (row.new_block) {
            for (int k = 0; k < image_gap_height; ++k, ++line)
                image.draw_line(x0, kDataStartY + line, x1, kDataStartY + line, kGapColor);
        } else if (hour != last_hour) {
            image.draw_line(x0, kDataStartY + line, x1, kDataStartY + line, kHourLineColor);
        }
        ++line;
        // Updated for block starts too; otherwise the row after a gap would draw the hour line
        // that the band replaced.
        last_hour = hour;
    }
}

void draw_carriers(Image& image, const std::vector<ReportRow>& rows, const std::vector<bool>& visible,
                   const ColorTable& table) {
    int line = 0;
    for (const ReportRow& row : rows) {
        // Has to skip the same number of lines as the gap bands take, or the carriers would be
        // painted into the band.
        if (row.new_block) line += image_gap_height;
        const int y = kDataStartY + line;
        for (std::size_t c = 0; c < row.data.size(); ++c) {
            const int x = kDataStartX + kChannelWidth * static_cast<int>(c) + kChannelCentre;
            const double value = row.data[c];
            // visible needs an entry for each value of the row, as the index is not checked here.
            if (visible[c]) {
                // The value itself is the table index with its fraction cut off, 57.9 using entry
                // 57. It therefore must not be negative or reach the table's size, which is why
                // values and table are both built from the same contrast.
                const ColorEntry& pc = table[static_cast<std::size_t>(value)];
                image.set_pixel(x, y, pc.centre);
                image.set_pixel(x - 1, y, pc.near);
                image.set_pixel(x + 1, y, pc.near);
                image.set_pixel(x - 2, y, pc.far);
                image.set_pixel(x + 2, y, pc.far);
            } else {
                // A hidden channel keeps a dim amber centre of a sixth of its level.
                const ColorEntry& pc = table[static_cast<std::size_t>(value / 6)];
                image.set_pixel(x, y, hidden_color(pc.centre));
                image.set_pixel(x - 1, y, hidden_color(pc.near));
                image.set_pixel(x + 1, y, hidden_color(pc.near));
                // Painted black rather than left alone, so a hidden channel interrupts an hour
                // line over the same five pixels as a visible one.
                image.set_pixel(x - 2, y, colors::black);
                image.set_pixel(x + 2, y, colors::black);
            }
        }
        ++line;
    }
}

// One date per data-area row: the rows of a gap band repeat the date before it
// (a band at the very top takes the date of the row below it).
std::vector<UtcTime> data_area_dates(const std::vector<ReportRow>& rows) {
    // The result has one date for each line of the data area, gap lines included, so that the time
    // scales can look up a date by line. Its length has to match the analysis height from
    // page_geometry.
    std::vector<UtcTime> dates;
    for (const ReportRow& row : rows) {
        // For row A followed by B, where B starts a block, the list is A, then image_gap_height
        // copies of A, then B.
        if (row.new_block) dates.insert(dates.end(), image_gap_height, dates.empty() ? row.date : dates.back());
        dates.push_back(row.date);
    }
    return dates;
}

// Draws one narrow column for each chosen average, with a coloured line for each report row.
// Record k belongs to row k, so the records are first merged by the zoom_out that the report rows
// carry.
void draw_average_columns(Image& image, const PageGeometry& page, const std::vector<AverageColumn>& columns,
                          const nlohmann::ordered_json& averages, const ReportRows& rows, const TextRenderer& font) {
    const int column_start = page.averages_x();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const AverageColumn& column = columns[i];
        const int area_x = column_start + kAverageColumnWidth * static_cast<int>(i);
        const double offset = (kAverageColumnWidth - font.text_width(column.title)) / 2.0;
        font.draw_text(image, text_x(area_x + offset), 21, column.title, colors::white);

        const std::vector<double> fractions =
            average_fractions(merge_average_values(average_values(averages, column.source), rows.zoom_out), column.title);
        const int x0 = area_x + 1;
        // This column keeps its own line position and starts again at the top of the data area for
        // each average.
        int y = kDataStartY;
        // More records than rows happen when the averages outlast the analysis: the
        // rows decide where the column ends.
        const std::size_t drawn = std::min(fractions.size(), rows.rows.size());
        for (std::size_t k = 0; k < drawn; ++k) {
            // Gap lines are counted here as in the carrier drawing, which keeps an average beside
            // the row it was measured with.
            if (rows.rows[k].new_block)
                for (int g = 0; g < image_gap_height; ++g, ++y) image.draw_line(x0, y, x0 + 9, y, colors::black);
            // The components arrive as int and are narrowed to eight bits below, so they have to
            // lie between 0 and 255.
            const std::array<int, 3> c = average_line_color(column.color, fractions[k]);
            image.draw_line(x0, y, x0 + kAverageColumnWidth - 2, y,
                            Color{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                  static_cast<std::uint8_t>(c[2])});
            ++y;
        }
    }
}

void draw_contrast_legend(Image& image, int footer_top, const ReportContrast& contrast, const ColorTable& table,
                          const TextRenderer& font) {
    const int text_y = footer_top + 4;
    font.draw_text(image, 72, text_y, "Disp: +" + plain_number_text(contrast.db_min) + "dB", colors::white);
    font.draw_text(image, 357, text_y, "+" + plain_number_text(contrast.db_max) + "dB", colors::white);
    font.draw_text(image, 396, text_y, "(+" + plain_number_text(contrast.db_hil) + "dB)", kHighlightText);
    // Clears seven rows for the strip: five carry colour, and the first and last are left for the
    // ticks.
    image.fill_rect(150, footer_top + 8, 350, footer_top + 14, colors::black);
    const int y = footer_top + 11;
    for (int col = 0; col < 200; ++col) {
        const int x = 150 + col;
        // Spreads the colour table over 200 columns at 2.56 entries each: column 100 shows entry
        // 256 and column 199 shows entry 509, so the table needs at least 510 entries.
        const ColorEntry& pc = table[static_cast<std::size_t>(col * 256 / 100)];
        image.set_pixel(x, y, pc.centre);
        image.set_pixel(x, y - 1, pc.near);
        image.set_pixel(x, y + 1, pc.near);
        image.set_pixel(x, y - 2, pc.far);
        image.set_pixel(x, y + 2, pc.far);
    }
    for (int col : contrast_legend_ticks(contrast.db_min, contrast.db_max)) {
        // Three rows from the centre is just outside the colours, so a tick never covers the
        // strip.
        image.set_pixel(150 + col, y - 3, colors::white);
        image.set_pixel(150 + col, y + 3, colors::white);
    }
}

}  // namespace

std::string image_path(std::string_view data_file_path, std::string_view analysis_name) {
    return path_without_extension(data_file_path) + "_" + std::string(analysis_name) + ".png";
}

Image _create_image(const AnalysisInfo10K& dc_analysis, const nlohmann::ordered_json& averages,
                    const nlohmann::ordered_json& import_path, std::string_view analysis_name,
                    const std::string& title_string, const std::string& qth_string,
                    const FrequencyStripMaker& mkimage_scales_tb, const ExportTools& tools) {
    // Checked first because the end date is later taken from the last row with back().
    if (dc_analysis.data.empty()) throw std::runtime_error("the analysis has no rows");
    // One contrast feeds the colour table, the scaling of the values and the legend, so a level
    // means the same colour in all three.
    const ReportContrast contrast = report_contrast(dc_analysis.contrast);
    const ColorTable color_table = report_color_table(contrast);
    const ReportRows rows = report_rows(dc_analysis, DisplayValueScale(contrast));
    const std::vector<bool> visible = visible_channels(dc_analysis);
    const std::vector<AverageColumn> columns =
        choose_average_columns(averages, {kSignalAverage10k, kSignalAverage9k, kNoiseAverage});
    const std::size_t channels = analysis_channel_count(dc_analysis);
    // The page height depends on the number of gaps, so the rows have to be built before the image
    // can be sized.
    const PageGeometry page =
        page_geometry(channels, rows.rows.size(), count_gaps(rows.rows), average_columns_width(columns.size()));

    Image image(page.image_width, page.image_height, colors::black);
    // Has to come before the carriers, which would otherwise be crossed by the hour lines.
    draw_gaps_and_hour_lines(image, rows.rows, page.analysis_width);
    draw_carriers(image, rows.rows, visible, color_table);

    const TextRenderer& head = *tools.fonts.head;
    const TextRenderer& data = *tools.fonts.data;
    const std::string date_end = utc_date_text(dc_analysis.data.back().date);
    draw_header_band(image);
    const std::string info = upper_ascii(analysis_name) + ": " + import_path_text(import_path);
    head.draw_text(image, 2, 1, info, colors::white);
    const std::string title = report_title(title_string, date_end);
    const double title_x =
        title_offset_x(page.analysis_width, text_width_ceil(head, title), text_width_ceil(head, info));
    head.draw_text(image, text_x(title_x), 1, title, colors::white);
    const std::string qth = "QTH: " + qth_string;
    // Right-aligned by its rounded-up text width, with two pixels left at the edge.
    head.draw_text(image, page.image_width - text_width_ceil(head, qth) - 2, 1, qth, colors::white);

    const FrameLayout layout{
        .image_width = page.image_width, .analysis_width = page.analysis_width, .analysis_height = page.analysis_height};
    draw_analysis_scales(image, layout, dc_analysis, mkimage_scales_tb, tools.time_strip, data_area_dates(rows.rows),
                         data);
    draw_average_columns(image, page, columns, averages, rows, data);
    draw_footer(image, page.footer_top(), head, tools.program_version);
    // The strip reaches to column 350 and its captions start further right, so narrow reports go
    // without a legend.
    if (page.image_width > 350) draw_contrast_legend(image, page.footer_top(), contrast, color_table, data);
    return image;
}

Status start(const std::string& data_file_path, const std::string& title_string, const std::string& qth_string,
             const ExportTools& tools, std::vector<std::string>* written) {
    auto loaded = load_for_export(data_file_path, tools.write_access);
    if (!loaded) return failed(loaded.message());
    // Refers to data held by loaded, which therefore has to live until the loop has ended.
    const DataContainer& data = *loaded.value();
    for (const std::string& analysis_name : data.analysis_list) {
        const std::string image_name = image_path(data_file_path, analysis_name);
        const AnalysisInfo10K* analysis = exportable_analysis(data, analysis_name);
        // The strip is asked for only when the analysis exists. A missing analysis and a missing
        // strip end in the same message.
        const auto strip = analysis != nullptr ? tools.frequency_strip(analysis_name) : std::nullopt;
        if (analysis == nullptr || !strip) return failed(ExportMessage::unsupported_analysis(analysis_name));
        try {
            const Image image = _create_image(*analysis, data.averages, data.import_path, analysis_name, title_string,
                                              qth_string, *strip, tools);
            if (Status saved = write_png(image_name, image); !saved)
                return failed(ExportMessage::not_drawn(image_name, saved.message()));
            // Added only after the file was written, so a failed run still lists exactly the
            // images that were finished.
            if (written != nullptr) written->push_back(image_name);
        } catch (const std::exception& error) {
            // Catches what _create_image throws, such as the error for an analysis without rows,
            // so that the caller gets a message naming the image.
            return failed(ExportMessage::not_drawn(image_name, error.what()));
        }
    }
    return succeeded();
}

Status start(const std::string& data_file_path, const std::string& title_string, const std::string& qth_string,
             std::vector<std::string>* written) {
    auto tools = program_export_tools();
    if (!tools) {
        // The data file is checked first, as with any other failure.
        auto loaded = load_for_export(data_file_path, folder_is_writable);
        if (!loaded) return failed(loaded.message());
        return failed(tools.message());
    }
    return start(data_file_path, title_string, qth_string, tools.value(), written);
}

}  // namespace brellix::export_image
