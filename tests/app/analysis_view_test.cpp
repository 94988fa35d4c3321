#include "app/analysis_view.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::at;

SharedImage image(int width, int height) { return std::make_shared<const Image>(width, height); }

// 500 .. 1710 kHz in 10 kHz slots (122 channels), one row a minute.
std::shared_ptr<DataContainer> analysis(int rows) {
    test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).rows(at(18, 0), rows, 1min);
    return builder.build("analysis_10k");
}

struct AnalysisViewTest : ::testing::Test {
    AnalysisView view;
    std::shared_ptr<const TextRenderer> font = std::make_shared<test::FakeTextRenderer>(12);

    void SetUp() override {
        view.set_view_size({1000, 600});
        view.set_loaded_data(analysis(800), std::make_unique<InfoData>(), "analysis_10k", font);
    }
    // Images of the real widths (122 channels of 7 px) and some height per level.
    void take_levels(std::initializer_list<int> levels_y, std::vector<int> all_levels_y) {
        OverviewImageTable images;
        for (const int y : levels_y) images[{1, y}] = image(854, 100 * y);
        view.take_overview_table(OverviewTable(images, {1, 2, 3}, std::move(all_levels_y)));
    }
};

TEST_F(AnalysisViewTest, TheImageGoesHomeOrKeepsItsPlaceOrTakesTheOneGiven) {
    take_levels({1}, {1});
    // Nothing was on show: keep_pos keeps (0, 0), not the home position.
    ASSERT_TRUE(view.show(true));
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 0}));
    view.show(false, ImagePosition{30, 40});
    EXPECT_EQ(view.image_position(), (ImagePosition{30, 40}));
    view.show(true, ImagePosition{5, 5});  // the old place wins
    EXPECT_EQ(view.image_position(), (ImagePosition{30, 40}));
    // Home: the top edge (earliest line) at the top of the 600 px view.
    view.show();
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 500}));
    EXPECT_EQ(view.image_size().width, 854);
}

TEST_F(AnalysisViewTest, ClampKeepsAHundredPixelsOfTheImageInView) {
    take_levels({1}, {1});
    view.show();
    const struct {
        ImagePosition to, expected;
    } cases[] = {
        {{5000, 0}, {900, 0}},    // 1000 - 100
        {{-5000, 0}, {-754, 0}},  // 100 - 854
        {{0, 5000}, {0, 500}},    // 600 - 100
        {{0, -5000}, {0, 0}},     // 100 - the image's 100
        {{-10, 20}, {-10, 20}},
    };
    for (const auto& c : cases) {
        view.set_image_position(c.to);
        EXPECT_EQ(view.clamp(), c.expected);
    }
}

// The view grows and shrinks at its lower edge (a panel below it, the window's
// size): the image keeps its place under the upper edge, as far as clamp allows.
TEST_F(AnalysisViewTest, AResizedViewKeepsTheImageUnderItsUpperEdge) {
    take_levels({1}, {1});
    view.show();  // home: the image's top at the view's top, its lower edge at 500
    EXPECT_TRUE(view.resize_view({1000, 350}));
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 250}));  // still 0 px below the top
    EXPECT_TRUE(view.resize_view({1000, 600}));
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 500}));
    // Narrower: the left edge stays; nothing moves.
    EXPECT_FALSE(view.resize_view({700, 600}));
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 500}));
    // An image at the lower edge would leave the view: 100 pixels of it stay.
    view.set_image_position({0, 0});
    EXPECT_FALSE(view.resize_view({700, 150}));
    EXPECT_EQ(view.image_position(), (ImagePosition{0, 0}));  // 0 - 450, clamped to 100 - 100
    EXPECT_EQ(view.view_size().height, 150);
}

TEST_F(AnalysisViewTest, AZoomStepToALevelStillBeingDrawnShowsItAtItsPlaceWhenItArrives) {
    take_levels({1}, {1, 2});
    view.show(false, ImagePosition{0, 0});
    const SharedImage first = view.shown()->image;
    // The pointer 100 px right of the image's left edge and 50 px above its lower one.
    view.wheel_step(WheelTarget::image, WheelTurn::down, {100.0, 50.0});
    EXPECT_EQ(view.zoom().zoom_factor_x(), 2);
    EXPECT_EQ(view.zoom().zoom_factor_y(), 2);
    EXPECT_FALSE(view.shown());
    EXPECT_EQ(view.previous()->image, first);  // what a paint may stretch meanwhile

    view.overview_table()->add({{{1, 2}, image(854, 200)}});
    ASSERT_TRUE(view.show_arrived());
    // The unzoomed point under the pointer stays under it: 100 -> 200, 50 -> 100.
    EXPECT_EQ(view.image_position(), (ImagePosition{-100, -50}));
    EXPECT_EQ(view.shown()->stretch, 2);
    EXPECT_FALSE(view.show_arrived());  // once
}

TEST_F(AnalysisViewTest, ConversionsPutASlotOnItsCentreColumn) {
    take_levels({1}, {1});
    EXPECT_FALSE(view.frequency_to_x(700.0));  // nothing on show
    view.show(false, ImagePosition{-30, 0});
    // Slot 20 (700 kHz) owns columns 140 .. 146; its centre column is 143.
    EXPECT_EQ(view.frequency_to_x(700.0), -30 + 143.5);
    EXPECT_EQ(view.x_to_frequency(-30 + 140.0), 700.0);
    EXPECT_EQ(view.x_to_frequency(-30 + 147.0), 710.0);
    EXPECT_FALSE(view.x_to_frequency(-31.0));
    view.zoom().set_factors(3, 1);
    view.show(true);
    EXPECT_EQ(view.frequency_to_x(700.0), -30 + 3 * 143.5);
}

TEST_F(AnalysisViewTest, ThePlayMarkerComesIntoViewByMovingTheImage) {
    take_levels({8}, {8});
    view.zoom().set_factors(1, 8);
    view.show();
    EXPECT_FALSE(view.player_marker());  // no play position
    view.player().set(1500.0, at(18, 0) + 790min);
    const auto marker = view.player_marker();
    ASSERT_TRUE(marker);
    // Line 790 of 800 is near the bottom of the 800 px image, below the view.
    EXPECT_LT(marker->y, 0);
    ASSERT_TRUE(view.keep_in_view(*marker));
    const auto moved = view.player_marker();
    ASSERT_TRUE(moved);
    // Moved by what was missing: the marker stands 4 pixels inside, not in the middle.
    EXPECT_GE(moved->y, 4.0);
    EXPECT_LT(moved->y, 5.0);
    EXPECT_EQ(view.x_to_frequency(moved->x), 1500.0);
    EXPECT_FALSE(view.keep_in_view(*moved));  // in view: nothing moves
}

TEST_F(AnalysisViewTest, BookmarksAreTheNumbersOfTheAnalysisList) {
    view.info()->get_bookmark_list("analysis_10k") = nlohmann::ordered_json::array({700, "x", 1500.0});
    EXPECT_EQ(view.bookmarks(), (std::vector<double>{700.0, 1500.0}));
    view.change_analysis("analysis_9k", font);
    EXPECT_TRUE(view.bookmarks().empty());
}

}  // namespace
}  // namespace brellix::app
