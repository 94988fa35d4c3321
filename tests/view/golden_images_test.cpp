// Whole drawn images against small golden PNGs, compared by decoded pixels. Run
// with UPDATE_GOLDEN=1 to write the goldens anew; on a mismatch the actual image
// and a difference image (red where pixels differ) are written to the test's
// working folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "raster/png_io.h"
#include "support/fake_text_renderer.h"
#include "view/analysis_interface.h"
#include "view/carrier_view_interface.h"
#include "view/overview_drawing.h"
#include "view/view_fixtures.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::at;

std::filesystem::path golden_path(const std::string& name) {
    return std::filesystem::path(BRELLIX_SOURCE_TEST_DATA) / "view" / (name + ".png");
}

// A failed ASSERT in here returns from this helper and not from the test, so one unreadable golden
// still lets the test compare its remaining images.
void expect_matches_golden(const Image& actual, const std::string& name) {
    const auto path = golden_path(name);
    // The mere presence of the variable switches to writing, so UPDATE_GOLDEN=0 does so too.
    // Nothing is compared in such a run.
    if (std::getenv("UPDATE_GOLDEN")) {
        ASSERT_TRUE(write_png(path, actual).ok()) << path;
        return;
    }
    const auto golden = read_png(path);
    ASSERT_TRUE(golden.ok()) << golden.message();
    const Image& expected = golden.value();
    // Size and format count as well as pixels: an image whose pixels all agree still fails if its
    // format is another.
    bool same = expected.width() == actual.width() && expected.height() == actual.height() &&
                expected.format() == actual.format();
    Image difference(actual.width(), actual.height(), colors::black);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                difference.set_pixel(x, y, colors::red);
                same = false;
            }
    if (!same) {
        (void)write_png(name + ".actual.png", actual);
        (void)write_png(name + ".difference.png", difference);
    }
    EXPECT_TRUE(same) << name << " differs from " << path << "; see " << name << ".actual.png";
}

const auto kFont = std::make_shared<test::FakeTextRenderer>();

TEST(GoldenImages, ScaleStripsOfASmallAnalysis) {
    test::AnalysisBuilder builder;
    builder.raster(580, 770, 10);
    // The rows run from 9:48 to 10:27, with the hour changing at k = 12 and a new block starting
    // at k = 25, which is 10:13.
    for (int k = 0; k < 40; ++k) builder.row(at(9, 48) + k * 1min, k == 25);
    const auto geometry = create_interface("analysis_10k", builder.build(), kFont);
    const std::vector<double> bookmarks = {600, 650};
    expect_matches_golden(geometry->get_scale_top_bottom(StripSide::top, 30, 1, bookmarks), "strip_f10k_top");
    expect_matches_golden(geometry->get_scale_top_bottom(StripSide::bottom, 20, 2, bookmarks), "strip_f10k_bottom_zoom2");
    // Both marks lie in the first block, one on either side of ten o'clock.
    const TimeMarks marks{at(9, 55), at(10, 2)};
    expect_matches_golden(geometry->get_scale_left_right(StripSide::left, 50, 8, marks), "strip_time_left");

    CarrierViewEntry entry;
    entry.bandwidth_hz = 100;
    entry.resolution_hz = 1;
    // 70 dates from 11:47:30 to 12:56:30, so noon falls between two entries (k = 12 and 13) and
    // not on one. The resolution of 60 seconds set below equals this step.
    for (int k = 0; k < 70; ++k) entry.date_list.push_back(at(11, 47, 30) + k * 1min);
    entry.resolution_seconds = 60;
    const CarrierViewInterface carrier(nullptr, entry, kFont);
    expect_matches_golden(carrier.get_scale_top_bottom(StripSide::top, 30, 1, {}), "strip_carrier_top");
    expect_matches_golden(carrier.get_scale_left_right(StripSide::right, 50, 1, {}), "strip_carrier_time");
}

TEST(GoldenImages, OverviewWithGapHourLineAndHiddenChannel) {
    ValueTable table;
    for (int k = 0; k < 24; ++k) {
        std::vector<double> values;
        // The modulo keeps the values in 0 to 511: the last channel of the last row gives 19 * 27
        // + 23 * 13 = 812, which wraps to 300.
        for (int i = 0; i < 20; ++i) values.push_back((i * 27 + k * 13) % 512);
        // Row 10 falls on 10:00, an hour line inside the first block. Row 16 would be 10:06 and
        // moves to 10:26 as a block start, so its gap band of 8 * 2 lines makes the image 24 + 16
        // = 40 lines high.
        table.push_back(ValueRow{at(9, 50) + k * 1min + (k >= 16 ? 20min : 0min), std::move(values), k == 16});
    }
    std::vector<bool> visible(20, true);
    visible[4] = false;
    const ColorTable colors = make_color_table(highlight_threshold(4, 18, 24));
    const OverviewImages images = draw_overview_hires(20, TableRows(table), colors, 2, visible);
    expect_matches_golden(images.images[0], "overview_level2");
    expect_matches_golden(images.images[2], "overview_level2_x3");
}

}  // namespace
}  // namespace brellix
