/*
 * Drives LoadFlow through loads, refusals and a change of analysis with every delay under the
 * test's control. Time passes through scheduler.advance(), drawing jobs end when the test finishes
 * them in the manual pool, and wake-ups wait in a list until deliver() runs them. RecordingHost
 * and its popups write into one list of calls, so the tests can check the order of what the window
 * is asked to do. The data files are real ones, written to a temporary folder.
 */
#include "app/load_flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/fake_window_seams.h"
#include "platform/number_text.h"
#include "support/bench_support.h"
#include "support/fake_scheduler.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"
#include "view/manual_overview_pool.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

UtcTime row_date(int row) { return utc_time(2024, 3, 1, 20, 0) + std::chrono::minutes(row); }

// 40 channels from 500 kHz, one row a minute for 400 minutes.
void write_data_file(const fs::path& path) {
    test::write_synthetic_data_file(path, test::minute_rows_data_file(40, 500, 400, path.parent_path().string()));
}

struct TextPopup : ProgressPopup {
    // The popup writes into the host's own list, which puts its lines in order among the host's
    // calls. The host must therefore outlive the popup.
    explicit TextPopup(Calls& calls) : calls_(calls) {}
    void set_text(const std::string& text) override { calls_.push_back("popup " + text); }
    std::string text() const override { return {}; }
    void close() override {
        // Logged for the first close alone, so a repeated close leaves no second entry.
        if (open_) calls_.push_back("popup closed");
        open_ = false;
    }
    bool is_open() const override { return open_; }

private:
    Calls& calls_;
    bool open_ = true;
};

// Records what the flow asks of the window, in order.
struct RecordingHost : LoadFlowHost {
    Calls calls;
    test::ManualOverviewPool pool;
    std::shared_ptr<const TextRenderer> font = std::make_shared<test::FakeTextRenderer>(12);
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text) override {
        calls.push_back("popup " + text);
        return std::make_unique<TextPopup>(calls);
    }
    void message_box(MessageBoxRequest request) override {
        calls.push_back("box " + request.title + ": " + request.text + " [" + request.button1_text + "]");
    }
    void show_view(bool strips, bool scroll) override {
        calls.push_back(std::string("show") + (strips ? " strips" : "") + (scroll ? " scroll" : ""));
    }
    void clear_view() override { calls.push_back("clear"); }
    void set_title(const std::string& title) override { calls.push_back("title " + title); }
    void set_data_buttons_enabled(bool enabled) override { calls.push_back(enabled ? "buttons on" : "buttons off"); }
    void geometry_changed() override { calls.push_back("geometry"); }
    std::shared_ptr<const TextRenderer> scale_font() override { return font; }
    OverviewJobPool& overview_pool() override { return pool; }
    void loaded() override { calls.push_back("loaded"); }
    void player_data_loaded() override { calls.push_back("player data"); }
    void send_player_parameters(double frequency_khz) override {
        calls.push_back("parameters " + plain_number_text(frequency_khz));
    }
};

struct RecordingPanel : test::FakePlayerPanel {
    std::string analysis;
    int cleared = 0;
    void set_analysis_name(const std::string& name) override { analysis = name; }
    void clear_for_new_file() override { ++cleared; }
};

struct LoadFlowTest : ::testing::Test {
    test::TempDir dir;
    test::FakeScheduler scheduler;
    AnalysisView view;
    std::vector<std::function<void()>> wake_ups;
    // The first callback just queues a wake-up, so a finished job has no effect on the flow until
    // deliver(). The second one names build itself and must not run before build is constructed.
    OverviewBuildFeed build{scheduler, [this](std::function<void()> delivery) { wake_ups.push_back(delivery); },
                            [this] { build.job_ended(); }};
    WindowSettings settings;
    FrequencyHistory history;
    FileAccess access;
    test::FakeWindowSeams fakes;
    RecordingPanel panel;
    RecordingHost host;
    // Declared last and so destroyed first, while the scheduler, view, feed and host it was given
    // still exist.
    std::unique_ptr<LoadFlow> flow;

    void SetUp() override {
        view.set_view_size({1000, 600});
        // Must come before the flow is made, which is handed *fakes.player_panel below.
        fakes.player_panel = &panel;
        flow = std::make_unique<LoadFlow>(LoadFlowParts{scheduler, view, build, settings, history, access,
                                                        *fakes.carrier_views, *fakes.side_panels, *fakes.player_panel,
                                                        true},
                                          host);
    }
    void deliver() {
        // The list is emptied before the first wake-up runs. One that queues another then adds to
        // a fresh list instead of the one being walked; the new one waits for the next deliver().
        for (auto& delivery : std::exchange(wake_ups, {})) delivery();
    }
};

TEST_F(LoadFlowTest, ALoadReadsAfterItsPopupAndShowsTheFirstPairAsSoonAsItIsDrawn) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    flow->load(path.string());
    EXPECT_EQ(host.calls, Calls{"popup Loading... 0%"});
    // The read is due 100 ms after load(), so 99 ms must leave the popup as the single call.
    scheduler.advance(99ms);
    EXPECT_EQ(host.calls.size(), 1u);  // the popup is drawn before the read
    scheduler.advance(1ms);
    EXPECT_EQ(view.data_set()->load_path, path.string());
    EXPECT_EQ(settings.csv_folder, dir.path().string());
    EXPECT_EQ(panel.analysis, "analysis_10k");
    EXPECT_EQ(panel.cleared, 1);  // nothing of the file before stays on the player panel
    // 400 rows: levels 1, 2, 4 and 8 in one job each, smallest first; level 8
    // (400 lines) is the first with enough lines to be shown first.
    ASSERT_EQ(host.pool.jobs.size(), 4u);
    // These three are levels 1, 2 and 4, with 50, 100 and 200 lines. They are ready but too low to
    // be shown first, so the load must not finish yet.
    for (std::size_t i = 0; i < 3; ++i) host.pool.finish(i);
    deliver();
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "loaded"), 0);
    host.pool.finish(3);
    deliver();  // the wake-up runs the waiting poll at once
    EXPECT_EQ(view.zoom().zoom_factor_y(), 8);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.image_size().height, 400);
    const Calls tail(host.calls.end() - 5, host.calls.end());
    EXPECT_EQ(tail, (Calls{"popup closed", "show strips scroll", "title Brellix (" + path.string() + ")", "buttons on",
                           "loaded"}));
    EXPECT_NE(flow->carrier_view_generator(), nullptr);
    // The player heard of the new data set before anything was drawn.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "player data"), host.calls.end());
    scheduler.advance(1s);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "loaded"), 1);  // no second finish
}

TEST_F(LoadFlowTest, AFileThatCannotBeReadLeavesNothingShown) {
    const fs::path broken = dir / "broken.brx";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the load reads it.
    std::ofstream(broken) << "not a data file";
    // Readable, in a writable folder, but not a file.
    fs::create_directory(dir / "folder.brx");
    flow->load((dir / "folder.brx").string());
    // The box is still the last call after the read delay: a refused load goes no further and does
    // not clear the view.
    scheduler.advance(100ms);
    EXPECT_EQ(host.calls.back(), "box Error: File " + (dir / "folder.brx").string() + " is not a regular file. [OK]");
    host.calls.clear();
    flow->load(broken.string());
    scheduler.advance(100ms);
    // This file passes the checks before the load and fails in the read, so the box comes first
    // and the view is cleared after it.
    EXPECT_EQ(host.calls.back(), "clear");
    EXPECT_EQ(host.calls[host.calls.size() - 2],
              "box Error loading " + broken.string() + ": Incompatible or corrupt file [Dismiss]");
    EXPECT_EQ(view.data_set(), nullptr);
    EXPECT_FALSE(view.shown());
}

// 500 to 1710 in steps of 10 makes 122 channels, and 100 rows merged by eight make 12.5 lines,
// taken up to 13. The sum is 122 * 7 * 3 * 788 = 2,018,856 bytes: within the default budget, but
// over 1 << 20, and the message tells it as 2 MB.
TEST(OverviewBudget, CountsEveryLevelsImageAndRefusesWhatDoesNotFit) {
    test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).rows(row_date(0), 100, 1min);
    const auto geometry = create_interface("analysis_10k", builder.build("analysis_10k"), nullptr);
    // 122 channels of 7 RGB pixels; 100 rows give levels 1 .. 32 with 13, 25, 50,
    // 100, 200 and 400 lines.
    EXPECT_EQ(overview_image_bytes(*geometry), 122u * 7 * 3 * (13 + 25 + 50 + 100 + 200 + 400));
    EXPECT_FALSE(overview_budget_refusal(*geometry));
    const auto refusal = overview_budget_refusal(*geometry, 1 << 20);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "The overview images of this analysis would need 2 MB of memory, more than the 1 MB the "
                        "window keeps for them; it cannot be shown.");
}

TEST_F(LoadFlowTest, AFileWhoseImagesWouldNotFitTheBudgetIsRefusedWithItsNeed) {
    LoadFlowParts parts{scheduler, view, build, settings, history, access, *fakes.carrier_views, *fakes.side_panels,
                        *fakes.player_panel, true};
    // Set before the new flow is made from these parts; the flow from SetUp has loaded nothing and
    // is replaced. If a channel takes 7 RGB pixels as in the test above, 40 channels with 50 + 100
    // + 200 + 400 lines need 630,000 bytes.
    parts.overview_budget = 100'000;
    flow = std::make_unique<LoadFlow>(parts, host);
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    flow->load(path.string());
    scheduler.advance(100ms);
    EXPECT_TRUE(host.pool.jobs.empty());  // nothing is drawn
    // rfind with position 0 tests for a beginning, so the size named in the rest of the text is
    // left open.
    EXPECT_EQ(host.calls.back().rfind("box Error loading " + path.string() + ": The overview images of this analysis would need", 0), 0u)
        << host.calls.back();
    EXPECT_FALSE(view.shown());
}

TEST_F(LoadFlowTest, AChangeOfAnalysisStartsAtTheSmallestPairWithItsStoredPlayPosition) {
    test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).rows(row_date(0), 100, 1min);
    auto data_set = builder.build("analysis_10k");
    // Both names share one analysis, so what differs after the change comes from the name and the
    // stored position, not from the data.
    data_set->analysis_9k = data_set->analysis_10k;
    data_set->analysis_list = {"analysis_10k", "analysis_9k"};
    auto info = std::make_unique<InfoData>();
    // Stored under the analysis that is not active yet, so finding 1000 kHz and 20:50 at the end
    // shows that the change looked them up by the new name.
    info->set_player_data(1000.0, row_date(50), "analysis_9k");
    flow->set_loaded_data(data_set, std::move(info), "analysis_10k");
    // Factors other than 1, so that the 1 and 1 checked below prove a reset.
    view.zoom().set_factors(3, 8);

    flow->change_analysis("analysis_9k");
    EXPECT_EQ(view.info()->get_active_analysis(), "analysis_9k");
    // No deliver() follows: the queued wake-ups stay unrun, and the 100 ms on the scheduler are
    // enough for the flow to notice the finished images.
    host.pool.finish_all();
    scheduler.advance(100ms);
    EXPECT_EQ(view.zoom().zoom_factor_x(), 1);
    EXPECT_EQ(view.zoom().zoom_factor_y(), 1);
    EXPECT_EQ(view.player().frequency_khz(), 1000.0);
    EXPECT_EQ(view.player().date(), row_date(50));
    // Unlike a load, a change of analysis ends with the view being shown: no title, button or
    // "loaded" call comes after it.
    EXPECT_EQ(host.calls.back(), "show strips scroll");
}

}  // namespace
}  // namespace brellix::app
