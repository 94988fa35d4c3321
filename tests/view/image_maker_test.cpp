/*
 * Tests the build of overview images from its start to the finished table. create_images_start
 * submits drawing jobs to a pool, and poll then answers with a wait and its fraction, the finished
 * images, or an error. Most of the tests use a pool whose jobs run when the test finishes them by
 * index, which makes every state between start and end reachable without threads. That pool keeps
 * its old jobs, so the indices of a second build go on from those of the first. The last two tests
 * compare built images byte for byte with direct calls of draw_overview_hires.
 */
#include "view/image_maker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "view/manual_overview_pool.h"
#include "view/view_fixtures.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::at;

using FakePool = test::ManualOverviewPool;

// The default raster has (1710 - 500) / 10 + 1 = 122 channels, both ends included, which is where
// the widths of 122 * 7 pixels below come from. The rows lie a minute apart from 12:00 on.
std::shared_ptr<const DataContainer> analysis(int rows, std::string_view name = "analysis_10k", long long last_khz = 1710) {
    test::AnalysisBuilder builder;
    builder.raster(500, last_khz, 10).rows(at(12, 0), rows, 1min);
    return builder.build(name);
}

// The poll result as the kind expected (an empty one, and a failure, otherwise).
template <typename T>
T as(OverviewPollResult result) {
    // An EXPECT, because gtest's ASSERT macros need a function returning void. A result of the
    // wrong kind therefore lets the test run on with an empty T, and an ASSERT on the table size
    // has to come before the first at(), which throws on a missing key.
    EXPECT_TRUE(std::holds_alternative<T>(result)) << "poll result of kind " << result.index();
    return std::holds_alternative<T>(result) ? std::get<T>(std::move(result)) : T{};
}

TEST(OverviewBuild, WaitsThenHandsOverEveryZoomPair) {
    FakePool pool;
    OverviewImageMaker maker;
    int wake_ups = 0;
    ASSERT_TRUE(maker.create_images_start(pool, analysis(149), "analysis_10k", [&] { ++wake_ups; }));
    ASSERT_EQ(pool.jobs.size(), 6u);
    EXPECT_EQ(as<OverviewWait>(maker.poll()).fraction, 0.0);
    pool.finish(0);
    pool.finish(3);
    EXPECT_EQ(wake_ups, 2);  // every finished job tells the owner to poll
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 2.0 / 6.0);
    // Six jobs give 18 images, since one job draws a y level in all three x widths.
    for (const std::size_t i : {1u, 2u, 4u, 5u}) pool.finish(i);
    const auto done = as<OverviewDone>(maker.poll());
    EXPECT_EQ(done.zoom_x_levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(done.zoom_y_levels, (std::vector<int>{1, 2, 4, 8, 16, 32}));
    ASSERT_EQ(done.table.size(), 18u);
    // Level 8 draws one line per row, so level 32 draws four. Level 1 puts eight rows on a line:
    // 149 / 8 = 18, and the 5 rows left over add no line.
    EXPECT_EQ(done.table.at({3, 32})->width(), 122 * 7 * 3);
    EXPECT_EQ(done.table.at({3, 32})->height(), 149 * 4);
    EXPECT_EQ(done.table.at({1, 1})->height(), 149 / 8);
    EXPECT_FALSE(maker.building());
    EXPECT_TRUE(std::holds_alternative<OverviewError>(maker.poll()));  // nothing under way any more

    ASSERT_TRUE(maker.create_images_start(pool, analysis(3, "analysis_10k_lowres"), "analysis_10k_lowres"));
    ASSERT_EQ(pool.jobs.size(), 9u);
    // Job 6 is the first of this build; the six of the build before are still in the pool's list.
    pool.finish(6);
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 1.0 / 3.0);
    pool.finish(7);
    pool.finish(8);
    const auto legacy = as<OverviewDone>(maker.poll());
    EXPECT_EQ(legacy.zoom_y_levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(legacy.table.size(), 9u);
    EXPECT_EQ(legacy.table.at({2, 3})->height(), 9);
}

TEST(OverviewBuild, AFailedJobIsAnErrorResultNeverAThrow) {
    FakePool pool;
    OverviewImageMaker maker;
    ASSERT_TRUE(maker.create_images_start(pool, analysis(400), "analysis_10k"));
    pool.finish(0);
    // Jobs 1, 3 and those after them have not run yet: a single failure ends the build without
    // waiting for the rest.
    pool.fail(2, "out of memory");
    const auto error = as<OverviewError>(maker.poll());
    EXPECT_NE(error.message.find("out of memory"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<OverviewError>(maker.poll()));  // asked again: the same answer
}

TEST(OverviewBuild, ANewStartDropsTheOldBuildsJobs) {
    FakePool pool;
    OverviewImageMaker maker;
    ASSERT_TRUE(maker.create_images_start(pool, analysis(400, "analysis_10k", 600), "analysis_10k"));
    ASSERT_TRUE(maker.create_images_start(pool, analysis(400), "analysis_10k"));
    ASSERT_EQ(pool.jobs.size(), 8u);
    // Jobs 0 to 3 belong to the dropped build and 4 to 7 to the new one, so these two are half of
    // what counts.
    for (const std::size_t i : {4u, 5u}) pool.finish(i);
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 0.5);  // only the new jobs count
    pool.fail(0, "old build");  // a failing job of the old build is never seen
    for (const std::size_t i : {1u, 2u, 3u, 6u, 7u}) pool.finish(i);
    const auto done = as<OverviewDone>(maker.poll());
    ASSERT_EQ(done.table.size(), 12u);
    EXPECT_EQ(done.table.at({1, 8})->width(), 122 * 7);  // the new analysis, not the 11 channels of the old
}

TEST(OverviewBuild, NamesOutsideTheTableStartNothing) {
    FakePool pool;
    OverviewImageMaker maker;
    // This build is under way when the first wrong name comes. The refused start ends it as well,
    // which is why building() is false and poll gives an error below, while its six jobs stay in
    // the pool's list.
    ASSERT_TRUE(maker.create_images_start(pool, analysis(10), "analysis_10k"));
    for (const char* name : {"Analysis_10k", "analysis_10K_lowres", "", "analysis_2k"}) {
        EXPECT_FALSE(maker.create_images_start(pool, analysis(10), name)) << name;
        EXPECT_FALSE(maker.building());
        EXPECT_TRUE(std::holds_alternative<OverviewError>(maker.poll()));
    }
    EXPECT_EQ(pool.jobs.size(), 6u);
}

TEST(OverviewBuild, ShortAnalysesGiveImagesWithFewOrNoRows) {
    for (const int rows : {0, 1, 5}) {
        for (const char* name : {"analysis_10k", "analysis_1k"}) {
            FakePool pool;
            OverviewImageMaker maker;
            ASSERT_TRUE(maker.create_images_start(pool, analysis(rows, name), name));
            // Here the jobs can be run in one sweep, as a poll is not needed to queue further
            // ones.
            for (std::size_t i = 0; i < pool.jobs.size(); ++i) pool.finish(i);
            const auto done = as<OverviewDone>(maker.poll());
            ASSERT_EQ(done.table.size(), 18u) << rows << " " << name;
            // For 0, 1 and 5 rows this gives 0, 4 and 20 lines. Level 1 needs eight rows for a
            // line, so it stays empty in all three cases, yet its images are still in the table.
            EXPECT_EQ(done.table.at({1, 32})->height(), rows * 4);
            EXPECT_EQ(done.table.at({1, 1})->height(), 0);
        }
    }
    // No contrast at all: an error to show, nothing submitted.
    test::AnalysisBuilder builder;
    auto dc = builder.rows(at(1, 0), 20, 1min).build();
    dc->analysis_10k.contrast = {};
    FakePool pool;
    OverviewImageMaker maker;
    // The start succeeds because the name is a known one; the lack of contrast comes out at the
    // poll, as a message.
    ASSERT_TRUE(maker.create_images_start(pool, dc, "analysis_10k"));
    EXPECT_TRUE(pool.jobs.empty());
    EXPECT_NE(as<OverviewError>(maker.poll()).message.find("contrast"), std::string::npos);
}

TEST(OverviewBuild, HiddenChannelsAreReadWhenTheBuildStarts) {
    test::AnalysisBuilder builder;
    builder.raster(531, 1602, 9).hidden({549, 550});
    for (int k = 0; k < 320; ++k) builder.row(at(1, 0) + k * 1min, false, 40.0f);
    auto dc = builder.build("analysis_9k");
    FakePool pool;
    OverviewImageMaker maker;
    ASSERT_TRUE(maker.create_images_start(pool, dc, "analysis_9k"));
    dc->analysis_9k.hidden_channels_khz.clear();  // a later change waits for the next build
    // The drawing happens here, after the list was cleared. A job that looked into the container
    // for hidden channels by now would draw 549 kHz as a full green bar.
    for (std::size_t i = 0; i < pool.jobs.size(); ++i) pool.finish(i);
    const auto done = as<OverviewDone>(maker.poll());
    const Image& image = *done.table.at({1, 8});
    // Slot 2 (549 kHz) is hidden: one amber column; 550 kHz is off the raster.
    EXPECT_EQ(image.pixel(2 * 7 + 2, 0), colors::black);
    EXPECT_EQ(image.pixel(1 * 7 + 2, 0), (Color{0, 255, 0}));
    // The centre of a 7 pixel slot is its pixel 3. The value 511 is shown at a sixth, 85, in
    // amber, and the pixel next to it stays black.
    EXPECT_EQ(image.pixel(2 * 7 + 3, 0), (Color{85, 56, 0}));
}

TEST(OverviewBuild, TheRenderPoolDrawsWhatADirectCallDraws) {
    test::AnalysisBuilder builder;
    builder.raster(500, 600, 10).contrast(0, 30, 40);
    for (int k = 0; k < 40; ++k) builder.row(at(5, 40) + k * 1min, k == 20, static_cast<float>(k));
    const auto dc = std::shared_ptr<const DataContainer>(builder.build());
    RenderPool render_pool(2);
    RenderPoolJobs pool(render_pool);
    OverviewImageMaker maker;
    ASSERT_TRUE(maker.create_images_start(pool, dc, "analysis_10k"));
    OverviewPollResult result = maker.poll();
    // Bounded to 5000 polls with a sleep of 1 ms between them, so a pool that never delivers fails
    // in as() below and does not hang the test run.
    for (int i = 0; i < 5000 && std::holds_alternative<OverviewWait>(result); ++i) {
        std::this_thread::sleep_for(1ms);
        result = maker.poll();
    }
    const auto done = as<OverviewDone>(std::move(result));
    ASSERT_EQ(done.table.size(), 18u);
    const ColorTable colors = make_color_table(highlight_threshold(0, 30, 40));
    for (const int zoom_y : done.zoom_y_levels) {
        // The direct call needs the same inputs as the maker took from the container: 11 channels
        // from 500 to 600, the outer contrast values 0 and 40 as the scale, and an empty
        // visibility list because no channel is hidden.
        const LevelRows rows(dc->analysis_10k.data, 11, ValueScale{0, 40}, zoom_y, CopyDates::half_step_later);
        const OverviewImages direct = draw_overview_hires(11, rows, colors, zoom_y, {});
        for (int zoom_x = 1; zoom_x <= 3; ++zoom_x) {
            const Image& pooled = *done.table.at({zoom_x, zoom_y});
            const Image& expected = direct.images[static_cast<std::size_t>(zoom_x) - 1];
            ASSERT_EQ(pooled.height(), expected.height());
            // This form of std::equal reads as many bytes from the second image as the first one
            // has, so the heights are asserted before.
            EXPECT_TRUE(std::equal(pooled.bytes().begin(), pooled.bytes().end(), expected.bytes().begin()))
                << zoom_x << ", " << zoom_y;
        }
    }
}

TEST(OverviewBuild, TheFirstLevelDrawnInTwoBandsEqualsItsImageDrawnWhole) {
    // 2100 rows a minute apart across several hours, with two block starts
    // (one in each half of level 1's 262 lines).
    test::AnalysisBuilder builder;
    builder.raster(500, 600, 10).contrast(0, 30, 40);
    for (int k = 0; k < 2100; ++k)
        builder.row(at(5, 40) + k * 1min, k == 700 || k == 1500, static_cast<float>(k % 45));
    const auto dc = std::shared_ptr<const DataContainer>(builder.build());
    FakePool pool;
    OverviewImageMaker maker;
    ASSERT_TRUE(maker.create_images_start(pool, dc, "analysis_10k", {}, StretchedCopies::left_out));
    ASSERT_EQ(maker.zoom_y_levels(), (std::vector<int>{1, 2, 4, 8}));
    // Level 1 in two bands; the other levels wait until its stacking job is queued.
    ASSERT_EQ(pool.jobs.size(), 2u);
    // The divisor is already 6 although two jobs are queued: two bands, one stacking job and the
    // levels 2, 4 and 8.
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 0.0);
    pool.finish(0);
    EXPECT_FALSE(maker.ready_images().contains({1, 1}));  // half a level is not shown
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 1.0 / 6.0);
    ASSERT_EQ(pool.jobs.size(), 2u);
    pool.finish(1);
    // Each band is an image of its own; a poll moves both into a job that stacks
    // them, queued before the other levels.
    const int upper = pool.jobs[0].result->value().band->height();
    // Both heights must be read before the next poll. Once the bands have moved into the stacking
    // job, the results held by the pool no longer have them.
    const int lower = pool.jobs[1].result->value().band->height();
    EXPECT_FALSE(maker.ready_images().contains({1, 1}));
    EXPECT_DOUBLE_EQ(as<OverviewWait>(maker.poll()).fraction, 2.0 / 6.0);
    // This poll found both bands ready and queued the stacking job as number 2, followed by the
    // three other levels as 3 to 5. The new jobs do not raise the fraction until they are
    // finished.
    ASSERT_EQ(pool.jobs.size(), 6u);
    pool.finish(2);
    // No poll lies between finishing the job and this look, so ready_images takes in finished
    // results by itself, and level 1 can be shown while the other levels are still open.
    ASSERT_TRUE(maker.ready_images().contains({1, 1}));
    EXPECT_EQ(maker.ready_images().at({1, 1})->height(), upper + lower);
    for (std::size_t i = 3; i < 6; ++i) pool.finish(i);
    const auto done = as<OverviewDone>(maker.poll());
    ASSERT_EQ(done.table.size(), 4u);  // x1 images only
    const ColorTable colors = make_color_table(highlight_threshold(0, 30, 40));
    for (const int zoom_y : done.zoom_y_levels) {
        const LevelRows rows(dc->analysis_10k.data, 11, ValueScale{0, 40}, zoom_y, CopyDates::half_step_later);
        const OverviewImages whole = draw_overview_hires(11, rows, colors, zoom_y, {}, StretchedCopies::left_out);
        const Image& built = *done.table.at({1, zoom_y});
        // For level 1 this is the real check of the seam: hour lines, block bands and row grouping
        // must come out the same as if the level had never been split.
        ASSERT_EQ(built.height(), whole.images[0].height()) << zoom_y;
        EXPECT_TRUE(std::equal(built.bytes().begin(), built.bytes().end(), whole.images[0].bytes().begin())) << zoom_y;
    }
}

}  // namespace
}  // namespace brellix
