/*
 * Checks the conversions between view pixels and frequencies or dates, in both directions, for an
 * analysis raster and for a carrier view. ViewCoordinates combines a geometry, the position of the
 * image in the view and the zoom factors; the offset functions work on a CarrierViewEntry alone.
 * View y counts upward while the lines run down in time, so the first line has the highest y. The
 * two geometries differ at the edges: the raster clamps dates outside it, the carrier view gives
 * none.
 */
#include "app/view_coordinates.h"

#include <gtest/gtest.h>

#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::at;

const auto kFont = std::make_shared<test::FakeTextRenderer>();

// 122 channels of 500 .. 1710 kHz, ten rows from 12:00:30 one minute apart.
std::unique_ptr<AnalysisInterface10kLowRes> ten_rows() {
    test::AnalysisBuilder builder;
    builder.rows(at(12, 0, 30), 10, 1min);
    return create_interface("analysis_10k_lowres", builder.build("analysis_10k_lowres"), kFont);
}

TEST(ViewCoordinates, FrequencyAcrossTheImageEndsWithTheSlotColumns) {
    const auto geometry = ten_rows();
    for (int zoom : {1, 2, 3}) {
        SCOPED_TRACE(zoom);
        const ViewCoordinates view(*geometry, {30, 20, 100}, zoom, 1);
        // A slot is 7 pixels wide per zoom step. At zoom 1 the image covers 30 to 883, so 883
        // still gives 1710 kHz and 884 gives nothing.
        const double right_edge = 30 + 7 * zoom * 122;
        EXPECT_EQ(view.x_to_frequency(30), 500);
        EXPECT_EQ(view.x_to_frequency(29), std::nullopt);
        EXPECT_EQ(view.x_to_frequency(30 + 7 * zoom), 510);
        EXPECT_EQ(view.x_to_frequency(right_edge - 1), 1710);
        EXPECT_EQ(view.x_to_frequency(right_edge), std::nullopt);

        // The centre of the slot's column, also for a frequency between two slots.
        const auto centre = view.frequency_to_x(1000);
        ASSERT_TRUE(centre);
        // 1000 kHz is slot 50, since (1000 - 500) / 10 = 50. At zoom 1 its columns are 380 to 386,
        // and the result must lie strictly between the two.
        EXPECT_GT(*centre, 30 + 7 * zoom * 50);
        EXPECT_LT(*centre, 30 + 7 * zoom * 51 - 1);
        EXPECT_EQ(view.frequency_to_x(1005), centre);
        EXPECT_EQ(view.x_to_frequency(*centre), 1000);
    }
    // The image position moves the whole raster.
    EXPECT_EQ(ViewCoordinates(*geometry, {-70, 0, 100}, 1, 1).x_to_frequency(0), 600);
}

TEST(ViewCoordinates, DatesRunDownWhileTheViewCountsUp) {
    const auto geometry = ten_rows();
    const double height = static_cast<double>(geometry->get_num_lines(1));
    // Ten lines in ten pixels make one pixel per line, which the expected values below rely on.
    ASSERT_EQ(height, 10);
    const ViewCoordinates view(*geometry, {30, 20, height}, 1, 1);

    struct Case {
        double y;
        std::optional<UtcTime> date;
    };
    const Case cases[] = {
        {20 + height - 1, at(12, 0, 30)},  // top row: the first line
        {20 + height - 2, at(12, 1, 30)},
        {20, at(12, 9, 30)},  // bottom row: the last line
        {20 + height, std::nullopt},
        {19, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(view.y_to_date(c.y), c.date) << c.y;

    // Dates outside the analysis clamp to its first and last lines.
    EXPECT_EQ(view.date_to_y(at(12, 0, 30)), 20 + height - 1);
    // Three lines after the first: 29 - 3 = 26, which is 20 + 10 - 4.
    EXPECT_EQ(view.date_to_y(at(12, 3, 30)), 20 + height - 4);
    EXPECT_EQ(view.date_to_y(at(11, 0)), 20 + height - 1);
    EXPECT_EQ(view.date_to_y(at(13, 0)), 20);
}

CarrierViewEntry two_hundred_bins() {
    CarrierViewEntry entry;
    entry.norm_frequency_khz = 1000;
    entry.bandwidth_hz = 200;
    entry.resolution_hz = 1;
    // Five lines from 12:00 to 12:04, one minute apart.
    for (int k = 0; k < 5; ++k) entry.date_list.push_back(at(12, k));
    return entry;
}

TEST(ViewCoordinates, CarrierViewOffsetsTruncateTowardTheCarrier) {
    const auto entry = two_hundred_bins();
    struct Case {
        double offset_hz;
        int zoom;
        double image_x;
        double x;
    };
    // A bin is two pixels wide per zoom step and the carrier sits at bin 100 of 200. -5.5 Hz
    // truncates to -5, so x is 2 * (100 - 5) = 190; at zoom 3 with the image at 10, offset 0 gives
    // 10 + 6 * 100 = 610.
    const Case to_x[] = {
        {0, 1, 0, 200}, {-5.5, 1, 0, 190}, {0.9, 1, 0, 200}, {-0.9, 1, 0, 200},
        {5.5, 1, 0, 210}, {0, 3, 10, 610}, {-100, 1, 0, 0}, {150, 1, 0, 500},  // no range test
    };
    for (const auto& c : to_x)
        EXPECT_EQ(frequency_offset_to_x(c.offset_hz, entry, c.zoom, c.image_x), c.x) << c.offset_hz << " zoom " << c.zoom;

    // The way back keeps fractions: 191 / 2 - 100 = -4.5. Going there and back can therefore lose
    // part of a bin: -5.5 gives 190, and 190 gives -5.
    const Case to_offset[] = {{-4.5, 1, 0, 191}, {0.5, 1, 0, 201}, {0, 1, 0, 200}, {0.25, 2, 10, 411}, {-100, 1, 0, 0}};
    for (const auto& c : to_offset)
        EXPECT_EQ(x_to_frequency_offset(c.x, entry, c.zoom, c.image_x), c.offset_hz) << c.x << " zoom " << c.zoom;

    auto odd = entry;
    odd.bandwidth_hz = 2500;
    odd.resolution_hz = 10;  // 250 bins, centre column 125
    // The offset is divided by the resolution before it is truncated: -15 / 10 = -1.5 becomes -1,
    // and 2 * (125 - 1) = 248.
    EXPECT_EQ(frequency_offset_to_x(-15, odd, 1, 0), 248);
    EXPECT_EQ(x_to_frequency_offset(250, odd, 1, 0), 0);
}

TEST(ViewCoordinates, CarrierViewGivesNoDateOutsideItsLinesAndNoSlotColumns) {
    const CarrierViewInterface geometry(nullptr, two_hundred_bins(), kFont);
    const double height = static_cast<double>(geometry.get_num_lines(1));
    const ViewCoordinates view(geometry, {0, 0, height}, 1, 1);
    // A carrier view has a single frequency, returned even for an x left of the image.
    EXPECT_EQ(view.x_to_frequency(-50), 1000);
    EXPECT_EQ(view.frequency_to_x(1000), std::nullopt);
    EXPECT_EQ(view.date_to_y(at(11, 59)), std::nullopt);
    // 12:04 is the date of the last line itself, and it already gives no position; 12:00, the
    // first, gives the top row.
    EXPECT_EQ(view.date_to_y(at(12, 4)), std::nullopt);
    EXPECT_EQ(view.date_to_y(at(12, 0)), height - 1);
}

}  // namespace
}  // namespace brellix::app
