/*
 * Runs the opening of the station list panel with its surroundings replaced by functions that
 * write to one shared log, so the tests see the order across boxes, popups, downloads and the
 * panel. A click opens the panel at once if the list is fresh; otherwise it starts a download
 * behind the wait popup, and the test plays the end by calling on_download_finished or
 * on_download_cancelled. Credentials matter when a download is due, not when a fresh list is
 * opened.
 */
#include "app/database_hosting.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DatabaseHostingTest : public ::testing::Test {
protected:
    DatabaseHostingSeams seams() {
        DatabaseHostingSeams s;
        // The path, time and credential functions read the fixture's members when called, so a
        // test can change the email after the hosting object is built and the next click sees it.
        s.turtle_path = [this] { return folder / "turtle.txt"; };
        s.now = [this] { return now; };
        s.mwlist_email = [this] { return email; };
        s.mwlist_omid = [this] { return omid; };
        s.service = HttpService{"https://mwlist.test", 1s, 1s};
        s.message_box = [this](const std::string& title, const std::string& text) { log.push_back(title + ": " + text); };
        s.open_wait_popup = [this] { log.push_back("wait"); };
        s.close_wait_popup = [this] { log.push_back("wait closed"); };
        s.start_download = [this](const std::string& url, const fs::path& dest) {
            // Nothing is fetched. The file name alone is logged, since the temporary folder is not
            // fixed.
            log.push_back("download " + url + " -> " + dest.filename().string());
        };
        s.open_panel = [this](const fs::path&) { log.push_back("panel"); };
        s.close_panel = [this] { log.push_back("panel closed"); };
        return s;
    }
    // A list written `age` before now (file times are set in UTC).
    void list_aged(std::chrono::hours age) {
        // The write comes first because it sets the file's time to the present, which would undo
        // an older one.
        test::write_file(folder / "turtle.txt", "list");
        // File times may count from another epoch than the system clock, hence the conversion.
        const auto when = std::chrono::file_clock::from_sys(now - age);
        fs::last_write_time(folder / "turtle.txt", when);
    }

    test::TempDir folder;
    UtcTime now = utc_time(2024, 6, 20, 12, 0, 0);
    // The plus and the at sign must be escaped in the query, where they appear as %2B and %40; a
    // bare plus could be read as a space.
    std::string email = "dx+mw@example.org";
    std::string omid = "42";
    std::vector<std::string> log;
};

TEST_F(DatabaseHostingTest, SevenDaysOldIsFreshEightIsStale) {
    EXPECT_TRUE(station_list_needs_download(folder / "turtle.txt", now));
    list_aged(24h * 7);
    EXPECT_FALSE(station_list_needs_download(folder / "turtle.txt", now));
    // 168 hours passed as fresh above; one hour more makes the list stale.
    list_aged(24h * 7 + 1h);
    EXPECT_TRUE(station_list_needs_download(folder / "turtle.txt", now));
    EXPECT_TRUE(have_mwlist_access("a", "1"));
    EXPECT_FALSE(have_mwlist_access("", "1"));
    EXPECT_FALSE(have_mwlist_access("a", ""));
}

TEST_F(DatabaseHostingTest, MissingListDownloadsBehindTheWaitPopupThenOpens) {
    DatabaseHosting hosting(seams());
    hosting.on_show_database_widget();
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Downloading);
    EXPECT_FALSE(hosting.toggle_down());
    hosting.on_show_database_widget();  // nothing while the download runs
    hosting.on_download_finished(true);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "wait", "download https://mwlist.test/get_turtle.php?omid=42&email=dx%2Bmw%40example.org -> turtle.txt",
                       "wait closed", "panel"}));
    EXPECT_TRUE(hosting.toggle_down());
    hosting.on_show_database_widget();
    EXPECT_EQ(log.back(), "panel closed");
    EXPECT_FALSE(hosting.toggle_down());
}

TEST_F(DatabaseHostingTest, FreshListOpensAtOnceEvenWithoutCredentials) {
    list_aged(24h * 6);
    email.clear();
    DatabaseHosting hosting(seams());
    hosting.on_show_database_widget();
    EXPECT_EQ(log, std::vector<std::string>{"panel"});
}

TEST_F(DatabaseHostingTest, StaleListWithoutCredentialsOrAFailedDownloadOpensNothing) {
    list_aged(24h * 8);
    email.clear();
    DatabaseHosting hosting(seams());
    hosting.on_show_database_widget();
    // The old list is still on disk, but it is not opened in place of the one that cannot be
    // fetched.
    EXPECT_EQ(log, std::vector<std::string>{"Error: MWLIST access not defined (go to Setup)"});
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Closed);

    log.clear();
    email = "a@b";
    hosting.on_show_database_widget();
    hosting.on_download_finished(false);
    EXPECT_EQ(log.back(), "Error: Failed to download MWLIST database");
    // The wait popup goes before the error box appears, so the two are not open together.
    EXPECT_EQ(log[log.size() - 2], "wait closed");
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Closed);
}

TEST(ActiveLocations, StoredValueReadSafely) {
    // Array entries that are not strings are skipped, here the 3. A value that is no array at all
    // falls back to "All".
    EXPECT_EQ(active_locations_from(nlohmann::ordered_json::array({"Europe", 3, "Africa"})),
              (std::vector<std::string>{"Europe", "Africa"}));
    EXPECT_EQ(active_locations_from("Europe"), std::vector<std::string>{"All"});
    EXPECT_EQ(active_locations_value({"Europe"}).dump(), "[\"Europe\"]");
}

// The open panel offers the download when its list could not be read: the panel
// goes, the list is fetched whatever its age, and a new panel reads it.
TEST_F(DatabaseHostingTest, TheDownloadAskedForByTheOpenPanelReplacesItsList) {
    // One day old is fresh, so the download below comes from the request and not from the list's
    // age.
    list_aged(24h);
    DatabaseHosting hosting(seams());
    hosting.on_download_requested();  // no panel, no offer
    EXPECT_TRUE(log.empty());
    hosting.on_show_database_widget();
    hosting.on_download_requested();
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Downloading);
    hosting.on_download_finished(true);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "panel", "panel closed", "wait",
                       "download https://mwlist.test/get_turtle.php?omid=42&email=dx%2Bmw%40example.org -> turtle.txt",
                       "wait closed", "panel"}));
    EXPECT_TRUE(hosting.toggle_down());

    // Without MWLIST access the panel stays and says why nothing happens.
    log.clear();
    email.clear();
    hosting.on_download_requested();
    EXPECT_EQ(log, std::vector<std::string>{"Error: MWLIST access not defined (go to Setup)"});
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Open);
}

TEST_F(DatabaseHostingTest, CancellingTheWaitOpensNothingAndALateResultIsIgnored) {
    DatabaseHosting hosting(seams());
    hosting.on_show_database_widget();
    hosting.on_download_cancelled();
    EXPECT_EQ(hosting.state(), DatabaseHosting::State::Closed);
    // The state is already Closed, and a result counts just while downloading; otherwise the panel
    // would open after the user gave up waiting.
    hosting.on_download_finished(true);
    EXPECT_EQ(log.back(), "wait closed");
    EXPECT_EQ(std::count(log.begin(), log.end(), "panel"), 0);
    EXPECT_FALSE(hosting.toggle_down());
}

}  // namespace
}  // namespace brellix::app
