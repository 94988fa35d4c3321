/*
 * Checks single pixels of the overview images that draw_overview_hires and draw_overview_lowres
 * make from small tables. A channel takes 7 pixels of the x1 image: five for its bar and one
 * separator column on either side, where hour lines and recording marks show. A block start puts a
 * band of 8 * zoom_y lines above its row in the hires images. The small helpers build rows, draw
 * them and read one bar back, so that a test can state the expected colours directly.
 */
#include "view/overview_drawing.h"

#include <gtest/gtest.h>

#include "view/view_fixtures.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::at;

const ColorTable kColors = make_color_table(highlight_threshold(0, 10, 40));
// The threshold lies far above the largest value drawn with this table here, 300, so the bars stay
// grey.
const ColorTable kGrey = make_color_table(1000.0);

ValueRow value_row(UtcTime date, double value, std::size_t channels, bool new_block = false) {
    return ValueRow{date, std::vector<double>(channels, value), new_block};
}

// An empty visible list means that no channel is hidden.
OverviewImages draw(const ValueTable& table, std::size_t channels, int zoom_y, const std::vector<bool>& visible = {},
                    const ColorTable& colors = kColors) {
    return draw_overview_hires(channels, TableRows(table), colors, zoom_y, visible);
}

// Colour of the five bar pixels of channel i on pixel row y, left to right.
std::vector<Color> bar(const Image& image, int i, int y) {
    std::vector<Color> pixels;
    // Pixels 0 and 6 of the slot are the separators and are left out. The arithmetic fits the x1
    // image; the stretched copies have wider slots.
    for (int x = 7 * i + 1; x <= 7 * i + 5; ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

TEST(OverviewDrawing, ImageSizeCountsGapBandsOfEveryLevel) {
    ValueTable table;
    for (int k = 0; k < 300; ++k) table.push_back(value_row(at(1, 0) + k * 1min, 0, 100, k == 100 || k == 200));
    // The height is 300 rows plus two bands of 8 * 4 = 32 lines, together 364. Stretching widens
    // the copies and leaves their height alone.
    const OverviewImages images = draw(table, 100, 4);
    EXPECT_EQ(images.zoom_y, 4);
    ASSERT_EQ(images.images.size(), 3u);
    for (int x = 1; x <= 3; ++x) {
        EXPECT_EQ(images.images[static_cast<std::size_t>(x) - 1].width(), 700 * x);
        EXPECT_EQ(images.images[static_cast<std::size_t>(x) - 1].height(), 364);
    }
    for (const int zoom : {1, 32}) {
        // The very first row is a block start too and gets its band, although nothing comes before
        // it. At level 32 that makes 256 + 1 + 256 + 1 = 514 lines.
        const ValueTable flagged = {value_row(at(1, 0), 0, 2, true), value_row(at(1, 1), 0, 2, true)};
        const Image image = draw(flagged, 2, zoom).images[0].clone();
        const int gap = 8 * zoom;
        ASSERT_EQ(image.height(), 2 * gap + 2);  // band, row, band, row: the last row is the last pixel row
        EXPECT_EQ(test::full_rows(image, kGapBandColor).size(), static_cast<std::size_t>(2 * gap));
        EXPECT_EQ(image.pixel(0, gap - 1), kGapBandColor);
        EXPECT_EQ(image.pixel(0, gap), colors::black);
        EXPECT_EQ(image.pixel(0, 2 * gap + 1), colors::black);
    }
    const OverviewImages one = draw({value_row(at(1, 0), 0, 3)}, 3, 8);
    EXPECT_EQ(one.images[0].height(), 1);
    EXPECT_EQ(one.images[0].width(), 21);
    // Without rows the width still follows from the channels, 3 * 7 * 3 = 63, so an empty image is
    // a valid result.
    const OverviewImages none = draw({}, 3, 1);
    EXPECT_EQ(none.images[2].width(), 63);
    EXPECT_EQ(none.images[2].height(), 0);
}

TEST(OverviewDrawing, HourLinesShowOnlyInTheSeparatorColumns) {
    ValueTable table;
    for (const UtcTime date : {at(3, 56), at(3, 57), at(3, 58), at(3, 59), at(4, 0), at(4, 1)})
        table.push_back(value_row(date, 300, 2));
    table.push_back(value_row(at(5, 10), 300, 2, true));  // a block start in a new hour: its band, no line
    table.push_back(value_row(at(5, 11), 300, 2));
    const Image image = draw(table, 2, 1, {}, kGrey).images[0].clone();
    ASSERT_EQ(image.height(), 16);
    for (int y = 0; y < image.height(); ++y) {
        const bool hour_line = y == 4;
        const bool band = y >= 6 && y < 14;
        const Color separator = hour_line ? kHourLineColor : band ? kGapBandColor : colors::black;
        for (const int x : {0, 6, 7, 13}) EXPECT_EQ(image.pixel(x, y), separator) << x << ", " << y;
        if (band) continue;
        // A grey 300: centre and +-1 white, +-2 at 44.
        const Color w = colors::white;
        const Color f{44, 44, 44};
        EXPECT_EQ(bar(image, 1, y), (std::vector<Color>{f, w, w, w, f})) << y;
    }
}

TEST(OverviewDrawing, HiddenChannelsAreOneAmberColumnAtASixth) {
    // A hidden value is divided by six: 300 gives 50 and 511 gives 85, with the green part at two
    // thirds, 33 and 56, both rounded down. 5.9 stays below one step and is black. The last
    // channel is visible and fills all five pixels.
    const ValueTable table = {ValueRow{at(1, 0), {300, 511, 5.9, 511}, false}};
    const std::vector<bool> visible = {false, false, false, true};
    const Image image = draw(table, 4, 8, visible).images[0].clone();
    const Color k = colors::black;
    EXPECT_EQ(bar(image, 0, 0), (std::vector<Color>{k, k, Color{50, 33, 0}, k, k}));
    EXPECT_EQ(bar(image, 1, 0), (std::vector<Color>{k, k, Color{85, 56, 0}, k, k}));
    EXPECT_EQ(bar(image, 2, 0), (std::vector<Color>{k, k, k, k, k}));  // below 6: entry 0
    const Color g{0, 255, 0};
    EXPECT_EQ(bar(image, 3, 0), (std::vector<Color>{g, g, g, g, g}));

    // A list with every channel visible draws what no list draws.
    ValueTable rows;
    for (int i = 0; i < 5; ++i) rows.push_back(ValueRow{at(1, i), {double(i * 100), 200.5, 7}, i == 2});
    // Compared on the x3 copy and with a block start in the table, so the band and the stretching
    // are covered as well.
    const Image all = draw(rows, 3, 2, {true, true, true}).images[2].clone();
    const Image plain = draw(rows, 3, 2).images[2].clone();
    EXPECT_TRUE(std::equal(all.bytes().begin(), all.bytes().end(), plain.bytes().begin()));
}

TEST(OverviewDrawing, StretchedCopiesKeepFlatRunsAndEveryThirdColumn) {
    const ValueTable table = {value_row(at(1, 0), 300, 3), value_row(at(1, 1), 0, 3)};
    const OverviewImages images = draw(table, 3, 8, {}, kGrey);
    const Image& base = images.images[0];
    const Image& triple = images.images[2];
    for (int x = 0; x < base.width(); ++x) EXPECT_EQ(triple.pixel(3 * x + 1, 0), base.pixel(x, 0)) << x;
    EXPECT_EQ(test::full_rows(triple, colors::black), std::vector<int>{1});
    EXPECT_EQ(test::full_rows(images.images[1], colors::black), std::vector<int>{1});
}

// The legacy analysis: one channel per 10 kHz, a recording per block of rows.
std::shared_ptr<DataContainer> legacy_container(const std::vector<UtcTime>& dates, std::vector<bool> accessible,
                                                std::size_t channels = 2, float snr = 40.0f) {
    test::AnalysisBuilder builder;
    builder.raster(500, 500 + 10 * (static_cast<long long>(channels) - 1), 10);
    for (const UtcTime d : dates) builder.row(d, false, snr);
    auto dc = builder.build("analysis_10k_lowres");
    // The list of flags must not be empty: its first entry goes to the recording the builder has
    // made, the others to recordings added below.
    dc->file_list.front().accessible = accessible.front();
    // Extra recordings, one per further entry of `accessible`, each starting at a row.
    for (std::size_t i = 1; i < accessible.size(); ++i) {
        FileInfo file;
        file.name = "rec" + std::to_string(i) + ".wav";
        // Spreads the starts evenly over the rows. With 8 dates and 2 flags, recording 1 starts at
        // row 8 * 1 / 2 = 4.
        file.date = dates[dates.size() * i / accessible.size()];
        file.accessible = accessible[i];
        // The builder's last entry stays last, and the additions line up before it in order of
        // their dates. end() is asked for anew each time, because an insert can invalidate earlier
        // iterators.
        dc->file_list.insert(dc->file_list.end() - 1, file);
    }
    return dc;
}

TEST(OverviewDrawing, LegacyImagesMarkHoursAndMissingRecordings) {
    const ValueScale scale{0, 40};
    const auto small = legacy_container({at(1, 0), at(1, 1)}, {true}, 1);
    const OverviewImages sizes = draw_overview_lowres(small->analysis_10k, *small, scale, kColors, 3, {true});
    EXPECT_EQ(sizes.images[0].width(), 7);
    EXPECT_EQ(sizes.images[1].width(), 14);
    EXPECT_EQ(sizes.images[2].width(), 21);
    EXPECT_EQ(sizes.images[2].height(), 6);

    // Rows 4 and 5 in different hours; rows 4 to 7 in a recording whose file is missing.
    std::vector<UtcTime> dates;
    for (int k = 0; k < 8; ++k) dates.push_back(at(1, 55) + k * 1min);
    const auto dc = legacy_container(dates, {true, false}, 2);
    EXPECT_EQ(dc->file_list.size(), 3u);
    const Image two = draw_overview_lowres(dc->analysis_10k, *dc, scale, kColors, 2, {true, true}).images[0].clone();
    for (int y = 0; y < two.height(); ++y) {
        const Color expected = (y == 9 || y == 10) ? kHourLineColor : (y == 8 || y == 12 || y == 14) ? kMissingRecordingColor : colors::black;
        EXPECT_EQ(two.pixel(0, y), expected) << y;
        EXPECT_EQ(two.pixel(13, y), expected) << y;
        EXPECT_EQ(two.pixel(3, y), (Color{0, 255, 0})) << y;  // the bars are untouched
    }
    // A new hour inside a missing recording gets only the hour lines.
    const auto both = legacy_container({at(1, 58), at(1, 59), at(2, 0), at(2, 1)}, {true, false}, 1);
    const Image lines = draw_overview_lowres(both->analysis_10k, *both, scale, kColors, 3, {true}).images[0].clone();
    EXPECT_EQ(lines.pixel(0, 5), kHourLineColor);
    EXPECT_EQ(lines.pixel(0, 6), kHourLineColor);
    EXPECT_EQ(lines.pixel(0, 9), kMissingRecordingColor);

    // Hidden: 511 shows as (85, 56, 0) in the centre only.
    const Image hidden = draw_overview_lowres(small->analysis_10k, *small, scale, kColors, 1, {false}).images[0].clone();
    const Color k = colors::black;
    EXPECT_EQ(bar(hidden, 0, 0), (std::vector<Color>{k, k, Color{85, 56, 0}, k, k}));
}

}  // namespace
}  // namespace brellix
