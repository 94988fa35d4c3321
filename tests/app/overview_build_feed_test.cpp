/*
 * Drives the feed that turns a pool's finished image jobs into an overview table. start() puts one
 * job per level into the pool, poll() answers with a wait until the wanted pair is ready, and
 * feed() then adds later levels to the table the caller holds. Nothing here runs by itself: a job
 * ends when a test finishes it, time moves through advance(), and wake-ups pile up in a vector
 * until deliver() runs them. The last tests cover the step that waits behind a progress popup and
 * the level chosen after a load.
 */
#include "app/overview_build_feed.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_scheduler.h"
#include "view/manual_overview_pool.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::at;

// A progress popup that is open until closed.
struct OpenPopup : ProgressPopup {
    bool open = true;
    std::string shown;
    void set_text(const std::string& text) override { shown = text; }
    std::string text() const override { return shown; }
    void close() override { open = false; }
    bool is_open() const override { return open; }
};

std::shared_ptr<const DataContainer> analysis(int rows) {
    test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).rows(at(12, 0), rows, 1min);
    return builder.build("analysis_10k");
}

struct BuildFeedTest : ::testing::Test {
    test::FakeScheduler scheduler;
    test::ManualOverviewPool pool;
    int job_ends = 0;
    // Wake-ups wait here until the test delivers them, as the GUI thread would.
    std::vector<std::function<void()>> deliveries;
    // Declared last because its callbacks capture the fixture: members are destroyed in reverse
    // order, so the feed goes while the scheduler, the pool and the vector still exist.
    OverviewBuildFeed feed{scheduler, [this](std::function<void()> delivery) { deliveries.push_back(delivery); },
                           [this] { ++job_ends; }};

    void deliver() {
        // The vector is emptied before the loop, so a wake-up posted during a delivery lands in
        // the new vector and cannot invalidate the iteration.
        for (auto& delivery : std::exchange(deliveries, {})) delivery();
    }
};

TEST_F(BuildFeedTest, TheLoadWaitsForItsFirstPairOnlyAndTheRestIsFedLater) {
    // 149 rows: levels 1, 2, 4, 8, 16, 32, one job each, smallest first.
    ASSERT_TRUE(feed.start(pool, analysis(149), "analysis_10k"));
    ASSERT_EQ(pool.jobs.size(), 6u);
    // Pairs are x zoom, then y level. Level 4 is job 2, so ending jobs 0 and 1 must still leave
    // the poll waiting.
    const std::pair first{1, 4};
    EXPECT_TRUE(std::holds_alternative<OverviewWait>(feed.poll(first)));
    pool.finish(0);
    pool.finish(1);
    deliver();
    EXPECT_EQ(job_ends, 1);  // one call for a burst of wake-ups
    EXPECT_TRUE(std::holds_alternative<OverviewWait>(feed.poll(first)));
    pool.finish(2);  // level 4
    // No deliver() comes before this: poll() finds the finished job without its wake-up.
    OverviewPollResult result = feed.poll(first);
    ASSERT_TRUE(std::holds_alternative<OverviewDone>(result));
    EXPECT_TRUE(feed.feeding());
    auto& done = std::get<OverviewDone>(result);
    // The result names all six levels although three have ended, which is how the table knows that
    // it is not complete.
    EXPECT_EQ(done.zoom_y_levels, (std::vector<int>{1, 2, 4, 8, 16, 32}));
    OverviewTable table(std::move(done.table), done.zoom_x_levels, done.zoom_y_levels);
    EXPECT_TRUE(table.at(3, 4));
    EXPECT_FALSE(table.at(1, 8));

    pool.finish(3);
    EXPECT_EQ(feed.feed(table).kind, ArrivalKind::levels);
    EXPECT_TRUE(table.at(2, 8));
    pool.finish(4);
    pool.finish(5);
    // Two jobs ended since the last call. One feed() takes both and reports finished instead of
    // levels, as nothing is left to come.
    EXPECT_EQ(feed.feed(table).kind, ArrivalKind::finished);
    EXPECT_TRUE(table.complete());
    EXPECT_FALSE(feed.feeding());
    EXPECT_EQ(feed.feed(table).kind, ArrivalKind::nothing);
}

TEST_F(BuildFeedTest, AFailedLevelWhileFeedingIsTold) {
    ASSERT_TRUE(feed.start(pool, analysis(149), "analysis_10k"));
    pool.finish(0);
    // The pair {1, 1} needs job 0 alone, so the failure of job 1 falls into the feeding phase and
    // comes back as an arrival, not as a poll result.
    OverviewPollResult result = feed.poll({1, 1});
    ASSERT_TRUE(std::holds_alternative<OverviewDone>(result));
    OverviewTable table(std::get<OverviewDone>(result).table, {1, 2, 3}, {1, 2, 4, 8, 16, 32});
    pool.fail(1, "no memory");
    const Arrival arrival = feed.feed(table);
    EXPECT_EQ(arrival.kind, ArrivalKind::failed);
    EXPECT_NE(arrival.message.find("no memory"), std::string::npos);
}

TEST_F(BuildFeedTest, AWaitingStepRunsOnceAtTheNextJobsEndOrAtItsTimer) {
    ASSERT_TRUE(feed.start(pool, analysis(149), "analysis_10k"));
    auto popup = std::make_shared<OpenPopup>();
    ScheduledTimer timer;
    int steps = 0;
    feed.poll_later(timer, popup, [&] { ++steps; });
    pool.finish(0);
    feed.job_ended();
    EXPECT_EQ(steps, 1);
    scheduler.advance(OverviewBuildFeed::poll_interval);
    EXPECT_EQ(steps, 1);  // the timer went with the early run

    feed.poll_later(timer, popup, [&] { ++steps; });
    scheduler.advance(OverviewBuildFeed::poll_interval);
    EXPECT_EQ(steps, 2);
    feed.job_ended();  // the step has run: nothing waits
    EXPECT_EQ(steps, 2);

    // A closed popup's step waits for its timer; a new build drops it.
    popup->open = false;
    feed.poll_later(timer, popup, [&] { ++steps; });
    feed.job_ended();
    EXPECT_EQ(steps, 2);
    // The popup is open again, so the new start() is what keeps the next job's end from running
    // this step.
    feed.poll_later(timer, std::make_shared<OpenPopup>(), [&] { ++steps; });
    ASSERT_TRUE(feed.start(pool, analysis(20), "analysis_10k"));
    feed.job_ended();
    EXPECT_EQ(steps, 2);
}

TEST_F(BuildFeedTest, ALoadStartsAtTheFirstLevelWithEnoughLines) {
    const auto data_set = analysis(2000);
    ASSERT_TRUE(feed.start(pool, data_set, "analysis_10k"));
    const auto geometry = create_interface("analysis_10k", std::const_pointer_cast<DataContainer>(data_set), nullptr);
    // 2000 rows at level 8 are 2000 lines: level 2 has 500, the first above 364.
    EXPECT_EQ(feed.zoom_after_load(geometry.get()), (std::pair{1, 2}));
    EXPECT_EQ(feed.smallest_pair(), (std::pair{1, 1}));
    EXPECT_FALSE(feed.start(pool, data_set, "analysis_unknown"));
}

}  // namespace
}  // namespace brellix::app
