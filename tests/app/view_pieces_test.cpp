#include <gtest/gtest.h>

#include <chrono>

#include "app/overview_tiles.h"
#include "app/strip_pieces.h"
#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::at;

// Runs nothing by itself: the test runs the jobs asked for, in order.
class ManualPieceJobs final : public PieceJobs {
public:
    PoolResultHandle<SharedPixels> submit(std::function<SharedPixels()> job, WakeUp on_ready) override {
        jobs.push_back({std::move(job), std::make_shared<PoolResult<SharedPixels>>(), std::move(on_ready)});
        return jobs.back().result;
    }
    // Runs every job not run yet; returns how many made a piece.
    int run_all() {
        int made = 0;
        for (; next < jobs.size(); ++next) {
            SharedPixels pixels = jobs[next].job();
            made += pixels != nullptr;
            jobs[next].result->set_value(std::move(pixels));
            if (jobs[next].on_ready) jobs[next].on_ready();
        }
        return made;
    }
    struct Job {
        std::function<SharedPixels()> job;
        PoolResultHandle<SharedPixels> result;
        WakeUp on_ready;
    };
    std::vector<Job> jobs;
    std::size_t next = 0;
};

SharedImage coloured(int width, int height, Color color) { return std::make_shared<const Image>(width, height, color); }

TEST(ScreenPixels, AreTheImagesColoursInTheScreensWords) {
    Image image(2, 1);
    image.set_pixel(0, 0, {1, 2, 3});
    image.set_pixel(1, 0, {255, 128, 0});
    const SharedPixels pixels = screen_pixels(image);
    EXPECT_EQ(pixels->words, (std::vector<std::uint32_t>{0xff010203u, 0xffff8000u}));
}

TEST(PieceCache, APieceOfASourceThatHasGoneIsNeverShownEvenAtTheSameAddress) {
    ManualPieceJobs jobs;
    int wake_ups = 0;
    PieceCache<int> cache(jobs, [&] { ++wake_ups; }, 1 << 20);
    static const int address = 0;  // two sources at one address, as a reused one would be
    auto first = std::shared_ptr<const void>(std::make_shared<int>(1), &address);
    const auto make = [] { return [] { return screen_pixels(Image(4, 4)); }; };
    cache.want({{{&address, 7}, first, make}});
    EXPECT_EQ(jobs.run_all(), 1);
    EXPECT_EQ(wake_ups, 1);
    EXPECT_EQ(cache.ready({&address, 7}), nullptr);  // not taken in yet
    EXPECT_TRUE(cache.collect());
    EXPECT_NE(cache.ready({&address, 7}), nullptr);
    first.reset();
    auto second = std::shared_ptr<const void>(std::make_shared<int>(2), &address);
    EXPECT_EQ(cache.ready({&address, 7}), nullptr);
    cache.want({{{&address, 7}, second, make}});
    EXPECT_EQ(jobs.jobs.size(), 2u);  // asked for anew
}

TEST(PieceCache, ThePiecesOfASourceThatHasGoneAreLetGoWellBelowTheLimit) {
    ManualPieceJobs jobs;
    PieceCache<int> cache(jobs, {}, 1 << 20);
    const auto make = [] { return [] { return screen_pixels(Image(4, 4)); }; };
    auto old_load = std::make_shared<int>(1);
    cache.want({{{old_load.get(), 1}, old_load, make}, {{old_load.get(), 2}, old_load, make}});
    jobs.run_all();
    cache.collect();
    ASSERT_EQ(cache.bytes(), 2u * 64);
    // The same file loaded again: the old source goes, the new one's piece comes.
    old_load.reset();
    auto new_load = std::make_shared<int>(2);
    cache.want({{{new_load.get(), 1}, new_load, make}});
    EXPECT_EQ(cache.bytes(), 0u);
    jobs.run_all();
    cache.collect();
    EXPECT_EQ(cache.bytes(), 64u);
    // Taking in lets go as well, with nothing asked for in between.
    new_load.reset();
    cache.collect();
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(PieceCache, PiecesNoLongerWantedAreDroppedBeforeTheirJobsRun) {
    ManualPieceJobs jobs;
    PieceCache<int> cache(jobs, {}, 1 << 20);
    auto source = std::make_shared<int>(0);
    const auto make = [] { return [] { return screen_pixels(Image(4, 4)); }; };
    cache.want({{{source.get(), 1}, source, make}, {{source.get(), 2}, source, make}});
    cache.want({{{source.get(), 2}, source, make}});  // 1 goes, 2 stays asked for
    EXPECT_EQ(jobs.jobs.size(), 2u);
    EXPECT_EQ(jobs.run_all(), 1);
    cache.collect();
    EXPECT_EQ(cache.ready({source.get(), 1}), nullptr);
    EXPECT_NE(cache.ready({source.get(), 2}), nullptr);
    EXPECT_FALSE(cache.pending());
}

TEST(PieceCache, TheLeastRecentlyPaintedGoFirstAtTheByteLimit) {
    ManualPieceJobs jobs;
    PieceCache<int> cache(jobs, {}, 3 * 64);  // three pieces of 4 x 4 words
    auto source = std::make_shared<int>(0);
    const auto make = [] { return [] { return screen_pixels(Image(4, 4)); }; };
    for (int k = 0; k < 3; ++k) {
        cache.want({{{source.get(), k}, source, make}});
        jobs.run_all();
        cache.collect();
    }
    cache.ready({source.get(), 0});  // painted: now the most recent
    cache.want({{{source.get(), 3}, source, make}});
    jobs.run_all();
    cache.collect();
    EXPECT_NE(cache.ready({source.get(), 0}), nullptr);
    EXPECT_EQ(cache.ready({source.get(), 1}), nullptr);
    EXPECT_EQ(cache.bytes(), 3u * 64);
}

struct TilesTest : ::testing::Test {
    ManualPieceJobs jobs;
    OverviewTiles tiles{jobs, {}};
    AnalysisView view;
    void SetUp() override {
        test::AnalysisBuilder builder;
        builder.raster(500, 1710, 10).rows(at(18, 0), 800, 1min);
        view.set_view_size({600, 400});
        view.set_loaded_data(builder.build("analysis_10k"), std::make_unique<InfoData>(), "analysis_10k", nullptr);
    }
};

TEST_F(TilesTest, APaintDrawsReadyTilesAndLeavesPlaceholdersForTheRest) {
    // A 1000 x 700 image, its top-left corner at view (-100, -50).
    const SharedImage image = coloured(1000, 700, {10, 20, 30});
    view.take_overview_table(OverviewTable({{{1, 1}, image}}, {1}, {1}));
    view.show(false, ImagePosition{-100, 400 - 700 + 50});
    const auto wanted = tiles_wanted(view);
    ASSERT_EQ(wanted.size(), 1u);  // no other pair
    EXPECT_EQ(wanted[0].area, (PixelRect{100, 50, 600, 400}));
    // Columns 0 .. 2 and rows 0 .. 1 are in view.
    EXPECT_EQ(tiles_of(wanted[0].source, wanted[0].area).size(), 6u);

    OverviewPaint paint = plan_overview_paint(tiles, view, {0, 0, 600, 400});
    EXPECT_EQ(paint.placeholders.size(), 6u);
    EXPECT_TRUE(paint.draws.empty());
    EXPECT_EQ(paint.placeholders[0], (PixelRect{-100, -50, 256, 256}));

    tiles.want(wanted);
    EXPECT_EQ(jobs.run_all(), 6);
    EXPECT_TRUE(tiles.collect());
    paint = plan_overview_paint(tiles, view, {0, 0, 600, 400});
    EXPECT_TRUE(paint.placeholders.empty());
    ASSERT_EQ(paint.draws.size(), 6u);
    // The tile of column 2, row 1: image pixels 512 .. 767 across, 256 .. 511 down.
    const PieceDraw& last = paint.draws.back();
    EXPECT_EQ(last.x, -100 + 512);
    EXPECT_EQ(last.y, -50 + 256);
    EXPECT_EQ(last.pixels->words[0], 0xff0a141eu);
    // Nothing is made by a paint.
    EXPECT_EQ(jobs.jobs.size(), 6u);
}

TEST_F(TilesTest, AMissingTileIsStretchedFromTheImageShownBefore) {
    const SharedImage small = coloured(500, 350, {200, 0, 0});
    const SharedImage large = coloured(1000, 700, {0, 0, 200});
    view.take_overview_table(OverviewTable({{{1, 1}, small}, {{1, 2}, large}}, {1}, {1, 2}));
    view.show(false, ImagePosition{0, 400 - 350});
    // The small image's tiles alone (the view would ask for the large one's too).
    tiles.want({{*view.shown(), {0, 0, 500, 350}}});
    jobs.run_all();
    tiles.collect();
    view.zoom().set_factors(1, 2);
    view.show(false, ImagePosition{0, 400 - 700});
    const OverviewPaint paint = plan_overview_paint(tiles, view, {0, 0, 256, 256});
    ASSERT_EQ(paint.placeholders, (std::vector<PixelRect>{{0, 0, 256, 256}}));
    ASSERT_EQ(paint.draws.size(), 1u);
    // The first 128 x 128 pixels of the small image's first tile, twice as large.
    const PieceDraw& draw = paint.draws[0];
    EXPECT_EQ(draw.source, (PixelRect{0, 0, 128, 128}));
    EXPECT_EQ(draw.x, 0.0);
    EXPECT_EQ(draw.y, 0.0);
    EXPECT_EQ(draw.width, 256.0);
    EXPECT_EQ(draw.height, 256.0);
    EXPECT_EQ(draw.pixels->words[0], 0xffc80000u);
}

TEST(StripPieces, AStripOfAMillionChannelsIsAskedForOnlyWhereItIsSeen) {
    test::AnalysisBuilder builder;
    builder.raster(100, 10'000'090, 10).rows(at(18, 0), 2, 1min);
    AnalysisView view;
    view.set_view_size({1600, 900});
    view.set_loaded_data(builder.build("analysis_10k"), std::make_unique<InfoData>(), "analysis_10k",
                         std::make_shared<test::FakeTextRenderer>(12));
    ASSERT_EQ(view.data_set()->analysis_10k.num_channels, 1'000'000);
    const SharedImage image = coloured(7'000'000, 2, {0, 0, 0});
    view.take_overview_table(OverviewTable({{{1, 1}, image}}, {1, 2, 3}, {1}));
    view.show(false, ImagePosition{-3'500'000, 0});

    ManualPieceJobs jobs;
    StripPieces pieces(jobs, {});
    pieces.set_content(view.geometry(), {}, {});
    EXPECT_EQ(pieces.length(StripSide::top, 1), 7'000'070);
    const auto wanted = strip_pieces_wanted(view, pieces);
    // The view's 1600 px: two or three pieces of 1024 per frequency strip at each
    // of zoom 1 and 2; the time strips are short.
    EXPECT_LE(wanted.size(), 16u);
    pieces.want(wanted);
    jobs.run_all();
    pieces.collect();
    const StripPaint paint = plan_strip_paint(pieces, view, StripSide::top, {0, 0, 1600, 30});
    ASSERT_FALSE(paint.draws.empty());
    // Strip column c stands at view column c - 3 500 000, so piece 3417 (columns
    // 3 499 008 ..) starts at view column -992.
    EXPECT_EQ(paint.draws.front().x, 3417.0 * 1024 - 3'500'000);
    EXPECT_LE(pieces.bytes(), 16u * 50 * 1024 * 4);
}

}  // namespace
}  // namespace brellix::app
