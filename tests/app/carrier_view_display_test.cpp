/*
 * Opens carrier views over an overview and closes them again, checking that zoom, levels and
 * position return and that the pictures are released. The display changes the AnalysisView it is
 * handed: open() puts the view's own zoom levels in place, close() restores the overview's and
 * returns its position, and the caller then passes that position to show().
 */
#include "app/carrier_view_display.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::at;

// Makes a view with one row a minute from 18:00. At least one line is needed, since front() and
// back() are undefined on an empty list.
carrierview::StoredView stored_view(double khz, int lines) {
    carrierview::StoredView view;
    view.key = "view of " + std::to_string(khz);
    view.norm_frequency_khz = khz;
    view.resolution_hz = 1;
    view.bandwidth_hz = 400;
    view.resolution_seconds = 60;
    for (int k = 0; k < lines; ++k) view.date_list.push_back(at(18, 0) + k * 1min);
    view.time_begin = view.date_list.front();
    // The end lies one row after the last date: 30 lines have dates from 18:00 to 18:29 and end at
    // 18:30.
    view.time_end = view.date_list.back() + 1min;
    view.image_size = {400, lines};
    return view;
}

// The dates come from stored_view() with the same line count, so there is one for each image row;
// the 999 has no influence on them.
std::shared_ptr<carrierview::CarrierViewPictures> pictures(int lines) {
    return std::make_shared<carrierview::CarrierViewPictures>(
        Image(400, lines, Color{255, 144, 63, 0}, PixelFormat::rgba), stored_view(999, lines).date_list, 2);
}

struct CarrierViewDisplayTest : ::testing::Test {
    AnalysisView view;
    CarrierViewDisplay display;
    std::shared_ptr<const TextRenderer> font = std::make_shared<test::FakeTextRenderer>(12);

    void SetUp() override {
        test::AnalysisBuilder builder;
        builder.raster(500, 1710, 10).rows(at(18, 0), 300, 1min);
        view.set_view_size({1000, 600});
        view.set_loaded_data(builder.build("analysis_10k"), std::make_unique<InfoData>(), "analysis_10k", font);
        OverviewImageTable images;
        for (const int y : {1, 2, 4}) images[{1, y}] = std::make_shared<const Image>(854, 100 * y);
        view.take_overview_table(OverviewTable(images, {1, 2, 3}, {1, 2, 4}));
        // Zoom (2, 4) and place (-30, 40) differ from what a carrier view opens with, so a restore
        // that did nothing would be noticed.
        view.zoom().set_factors(2, 4);
        view.show(false, ImagePosition{-30, 40});
    }
};

TEST_F(CarrierViewDisplayTest, AViewOpensAtItsLowestZoomAndTheOverviewComesBackAsItWas) {
    display.open(view, stored_view(999, 30), pictures(30), font);
    EXPECT_TRUE(view.carrier_view_open());
    EXPECT_EQ(view.zoom().zoom_factor_x(), 1);
    EXPECT_EQ(view.zoom().zoom_factor_y(), 1);
    EXPECT_EQ(view.zoom().levels_y(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(view.show());
    // The 400 px picture is shown 800 px wide at factor 1, hence 2400 px at factor 3 below. The
    // height is 30 rows times the vertical factor.
    EXPECT_EQ(view.image_size().width, 800);
    EXPECT_EQ(view.image_size().height, 30);
    // Another vertical level is made when it is shown; across, the level is stretched.
    view.zoom().set_factors(3, 2);
    ASSERT_TRUE(view.show());
    EXPECT_EQ(view.image_size().width, 2400);
    EXPECT_EQ(view.image_size().height, 60);

    // A second view over the first, then back: the overview of before the first.
    display.open(view, stored_view(1008, 10), pictures(10), font);
    EXPECT_EQ(view.channel_parameters()->norm_frequency_khz, 1008);
    const ImagePosition position = display.close(view, font);
    EXPECT_FALSE(view.carrier_view_open());
    EXPECT_EQ(view.zoom().zoom_factor_x(), 2);
    EXPECT_EQ(view.zoom().zoom_factor_y(), 4);
    EXPECT_EQ(view.zoom().levels_y(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(position, (ImagePosition{-30, 40}));
    ASSERT_TRUE(view.show(false, position));
    EXPECT_EQ(view.image_size().height, 400);
}

TEST_F(CarrierViewDisplayTest, AClosedViewsPicturesGoWithIt) {
    auto kept = pictures(30);
    const std::weak_ptr<carrierview::CarrierViewPictures> view_pictures = kept;
    // Moved in so that the test keeps no owner of its own; otherwise the weak pointer could never
    // expire.
    display.open(view, stored_view(999, 30), std::move(kept), font);
    ASSERT_TRUE(view.show());
    view.zoom().set_factors(1, 2);  // a second level: the first may stand in while it is drawn
    ASSERT_TRUE(view.show());
    const std::weak_ptr<const Image> level_image = view.shown()->image;
    ASSERT_TRUE(view.previous());

    const ImagePosition position = display.close(view, font);
    ASSERT_TRUE(view.show(false, position));
    EXPECT_TRUE(view_pictures.expired());
    EXPECT_TRUE(level_image.expired());
    EXPECT_FALSE(view.previous());
}

}  // namespace
}  // namespace brellix::app
