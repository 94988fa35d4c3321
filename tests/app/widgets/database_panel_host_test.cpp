/*
 * Drives the host of the station database panel against a local HTTPS server, from the request to
 * show the panel to the finished download, a failure or a cancel. The host reaches its window
 * through callbacks, which here write popups and messages into one shared log, so the tests can
 * compare their order. The download ends on a worker and its result arrives through the event
 * loop, so a test has to wait with wait_until before it looks at the outcome.
 */
#include "app/widgets/database_panel_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/worker.h"
#include "stations/database_panel.h"
#include "stations/widgets/clickable_database_label.h"
#include "stations/widgets/database_widget.h"
#include "support/loopback_https_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsServer;
using Step = LoopbackHttpsServer::Step;

// Stands in for the wait popup and writes to the fixture's log, which must outlive it.
class FakeProgressPopup : public ProgressPopup {
public:
    explicit FakeProgressPopup(std::vector<std::string>& log, std::string text) : log_(log), text_(std::move(text)) {}
    void set_text(const std::string& text) override { text_ = text; }
    std::string text() const override { return text_; }
    void close() override {
        // Logs the first close and ignores later ones, so closing twice still gives one entry.
        if (open_) log_.push_back("popup closed");
        open_ = false;
    }
    bool is_open() const override { return open_; }

private:
    std::vector<std::string>& log_;
    std::string text_;
    bool open_ = true;
};

class DatabasePanelHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string());
        // The station list is kept for the whole process. Without this, a list fetched by an
        // earlier test would spare the next one its download.
        stations::forget_station_list_of_the_run_for_testing();
        new QVBoxLayout(&space);
        // Height 0 is the closed state; the panel raises it to 250 and closing brings it back to
        // 0.
        space.setFixedHeight(0);
    }
    void TearDown() override {
        set_extra_trusted_certificates_for_testing(std::nullopt);
        stations::forget_station_list_of_the_run_for_testing();
    }
    // The callbacks hold this and a plain pointer to space, so the host must go before the
    // fixture; as a local of the test body it does.
    std::unique_ptr<DatabasePanelHost> make_host(const std::string& base_url) {
        DatabasePanelWindow window;
        window.database_widget_space = &space;
        // Points into a fresh temporary folder, so there is no list on disk at the start.
        window.turtle_path = [this] { return folder / "turtle.txt"; };
        // The two time-outs of 2 s are what the cancel test measures against.
        window.service = HttpService{base_url, 2s, 2s};
        window.now = [] { return std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now()); };
        window.load_popup = [this](const std::string& text, std::function<void()> cancel) {
            log.push_back("popup " + text);
            // Kept so that a test can press "Cancel" by calling it.
            cancel_popup = std::move(cancel);
            return std::make_unique<FakeProgressPopup>(log, text);
        };
        window.message_box = [this](const std::string& title, const std::string& text) {
            log.push_back(title + ": " + text);
        };
        window.mwlist_email = [] { return std::string("dx@example.org"); };
        window.mwlist_omid = [] { return std::string("42"); };
        window.read_active_locations = [] { return std::vector<std::string>{"All"}; };
        window.write_active_locations = [](const std::vector<std::string>&) {};
        window.show_log_editor = [this](const stations::StationLogProposal& proposal) { logs.push_back(proposal); };
        // The panel is filled for this channel, which gives the six rows and the frequency of the
        // log proposal.
        window.player_frequency_khz = [] { return std::optional<int>(1395); };
        window.set_toggle = [this](bool down) { toggle = down; };
        return std::make_unique<DatabasePanelHost>(std::move(window));
    }
    // Runs the event loop in steps of 10 ms, since a blocked GUI thread would never receive the
    // worker's result. It also returns, without failing, after 10 s, so the caller has to check
    // the condition again.
    void wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
    }

    test::TempDir folder;
    QWidget space;
    std::vector<std::string> log;
    std::vector<stations::StationLogProposal> logs;
    bool toggle = false;
    std::function<void()> cancel_popup;  // the wait popup's "Cancel"
};

std::string fixture_list() {
    // The environment variable takes precedence over the folder set at build time.
    const char* data = std::getenv("BRELLIX_TEST_DATA");
    return test::read_file(std::filesystem::path(data ? data : BRELLIX_SOURCE_TEST_DATA) / "stations" / "turtle.txt");
}

TEST_F(DatabasePanelHostTest, MissingListIsDownloadedOffTheGuiThreadThenThePanelOpens) {
    LoopbackHttpsServer server({Step::answer(fixture_list())});
    auto host = make_host(server.base_url());
    host->on_show_database_widget();
    EXPECT_EQ(log, std::vector<std::string>{"popup Updating MWLIST database..."});
    // Still closed here because the event loop has not run since the call.
    EXPECT_FALSE(host->is_open());
    wait_until([&] { return host->is_open(); });
    ASSERT_TRUE(host->is_open());
    EXPECT_EQ(log.back(), "popup closed");
    ASSERT_EQ(server.requests().size(), 1u);
    // The @ of the account's address must be sent as %40 in the query.
    EXPECT_EQ(server.requests()[0].target(), "/get_turtle.php?omid=42&email=dx%40example.org");
    EXPECT_EQ(space.height(), 250);
    EXPECT_TRUE(toggle);

    // The panel lists the player's channel; a double click starts a log.
    auto rows = host->panel()->row_labels();
    ASSERT_EQ(rows.size(), 6u);
    QTest::mouseDClick(rows[0], Qt::LeftButton);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].station, "Radio Seagull");
    EXPECT_EQ(logs[0].frequency_khz, 1395);

    // The same call closes a panel that is open.
    host->on_show_database_widget();
    EXPECT_FALSE(host->is_open());
    EXPECT_EQ(space.height(), 0);
    EXPECT_FALSE(toggle);
}

TEST_F(DatabasePanelHostTest, FailedDownloadReportsAndOpensNothing) {
    LoopbackHttpsServer server({Step::answer("Server Error", 500)});
    auto host = make_host(server.base_url());
    host->on_show_database_widget();
    // Waits for the third entry, the error, which comes after the popup has closed.
    wait_until([&] { return log.size() >= 3; });
    EXPECT_EQ(log, (std::vector<std::string>{"popup Updating MWLIST database...", "popup closed",
                                             "Error: Failed to download MWLIST database"}));
    EXPECT_FALSE(host->is_open());
    // A server error is followed by a second attempt before the failure is reported.
    EXPECT_EQ(server.connections(), 2);
    EXPECT_FALSE(toggle);
}

// The wait popup's "Cancel" against a server that never answers: the popup
// closes at once, nothing opens and no message comes; the request ends with it.
TEST_F(DatabasePanelHostTest, CancellingTheWaitEndsTheDownloadAtOnce) {
    LoopbackHttpsServer server({Step::hang()});
    auto host = make_host(server.base_url());
    // Workers an earlier test of this process left to end by themselves count too.
    const std::size_t workers_before = running_worker_count();
    host->on_show_database_widget();
    // Cancelling is of interest once the request has reached the server, when the worker is
    // waiting for an answer.
    wait_until([&] { return !server.requests().empty(); });
    ASSERT_EQ(server.requests().size(), 1u);
    ASSERT_TRUE(cancel_popup);
    const auto started = std::chrono::steady_clock::now();
    cancel_popup();
    EXPECT_EQ(log, (std::vector<std::string>{"popup Updating MWLIST database...", "popup closed"}));
    EXPECT_FALSE(host->is_open());
    EXPECT_FALSE(toggle);
    // The dropped download's worker ends with its request, long before any time-out.
    wait_until([&] { return running_worker_count() <= workers_before; });
    EXPECT_LE(running_worker_count(), workers_before);
    // Under 1 s shows that the worker was stopped by the cancel; running into the 2 s time-out
    // would take longer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // Gives a late message or a second attempt time to show up before the last two checks.
    QTest::qWait(50);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace brellix::app
