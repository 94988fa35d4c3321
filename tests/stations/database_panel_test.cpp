/*
 * Feeds the station panel with frequencies, times, measured carriers, button presses and clicks,
 * and reads back its rows, detail lines, scroll requests and callback calls. The fixture joins the
 * shipped country table with a small station list and records what the panel stores or proposes. A
 * listing has to exist before times, carriers or clicks have rows to act on, so those tests set
 * the channel first. The functions that decide on-air state, markers and text are also called
 * directly with hand-made stations. The last tests cover the station list kept for the whole run,
 * which needs to be forgotten between cases.
 */
#include "stations/database_panel.h"

#include <gtest/gtest.h>

#include "platform/utc_time.h"
#include "stations/station_listing.h"
#include "stations/table_file.h"
#include "support/station_list_fixture.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

using Names = std::vector<std::string>;

// A failed ASSERT in SetUp keeps the test body from running, so the tests can use both containers
// without checking them.
class StationPanel : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = CountryContainer::load(resources_folder() / kCountryTableFileName);
        ASSERT_TRUE(loaded) << loaded.message();
        countries = std::make_unique<CountryContainer>(std::move(loaded).value());
        store = turtle_container(test::station_list_fixture());
        ASSERT_NE(store, nullptr);
    }
    // The starting regions are captured by value, so reading them gives the same names whatever
    // the panel has written since. The other two callbacks capture the fixture, which must outlive
    // the panel.
    DatabasePanel make_panel(Names active = {"All"}) {
        DatabasePanelCallbacks callbacks;
        callbacks.read_active_locations = [active] { return active; };
        callbacks.write_active_locations = [this](const Names& names) { written.push_back(names); };
        callbacks.add_log = [this](const StationLogProposal& proposal) { proposals.push_back(proposal); };
        return DatabasePanel(store, countries->get_list(), std::move(callbacks));
    }
    static std::vector<std::string> texts(const DatabasePanel& panel) {
        std::vector<std::string> result;
        for (const auto& row : panel.rows()) result.push_back(row.text);
        return result;
    }
    // Gives the button index for a region name. An unknown name gives the number of regions, one
    // past the last valid index.
    std::size_t region(const DatabasePanel& panel, const std::string& name) {
        const auto& names = panel.regions().region_names();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    std::unique_ptr<CountryContainer> countries;
    std::shared_ptr<const TurtleContainer> store;
    std::vector<Names> written;
    std::vector<StationLogProposal> proposals;
};

TEST_F(StationPanel, RegionButtonsOfTheShippedTable) {
    const auto panel = make_panel();
    // The order matters as well as the names, since a button is addressed by its position in this
    // list.
    EXPECT_EQ(panel.regions().region_names(),
              (Names{"Europe", "Africa", "North America", "Central America", "South America", "Pacific", "Oceania",
                     "East Asia", "Central Asia", "West Asia", "Antarctica", "Caribbean"}));
    EXPECT_TRUE(panel.regions().all_down());
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_TRUE(written.empty());  // nothing stored before the first listing
}

TEST_F(StationPanel, ListsTheChannelWithDecimalsFirstInColumns) {
    auto panel = make_panel();
    panel.on_frequency_changed(1395);
    // Rows with decimals come first, by rising frequency, then those without. The longest station
    // name here has 19 characters, so names are padded to 20 and a further blank precedes the
    // location.
    EXPECT_EQ(texts(panel), (Names{
                                "  1395.0    HOL  Radio Seagull        Harlingen",
                                "  1395.0005 USA  WXYZ                 Anytown (NY)",
                                "  1395.004  ARM  Trans World Radio    Gavar",
                                "  1395.02   EGY  ERTU Egyptian Radio  Kom Ombo",
                                "  1395      ALB  Trans World Radio    Fllake (Durres)",
                                "  1395      AUS  2XY                  Sydney (NSW)",
                            }));
    EXPECT_EQ(written, (std::vector<Names>{{"All"}}));
    // Taking the request also removes it from the panel, so a later call reports only what has
    // happened since.
    EXPECT_EQ(panel.take_scroll_request()->kind, ScrollRequest::Kind::Top);

    // The same channel again changes nothing; none clears the listing.
    panel.on_list_clicked(0, false);
    // The row clicked just before stays selected, which a rebuilt listing could not promise.
    panel.on_frequency_changed(1395);
    EXPECT_EQ(panel.selected_index(), 0u);
    EXPECT_EQ(written.size(), 1u);
    // Clearing the channel counts as a change of listing: it stores the regions a second time and
    // drops the selection with its details.
    panel.on_frequency_changed(std::nullopt);
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_EQ(written.size(), 2u);
    EXPECT_FALSE(panel.add_log_enabled());
    EXPECT_EQ(panel.description1(), "");
}

TEST_F(StationPanel, RegionsFilterTheRowsAndAreStored) {
    // Of the six stations on the channel only the Dutch and the Albanian one lie in Europe. They
    // keep the order they have in the full listing.
    auto panel = make_panel({"Europe"});
    panel.on_frequency_changed(1395);
    ASSERT_EQ(panel.rows().size(), 2u);  // HOL and ALB
    EXPECT_EQ(panel.stations()[0]->country_itu, "HOL");
    EXPECT_EQ(panel.stations()[1]->country_itu, "ALB");
    panel.on_location_button(region(panel, "Africa"));  // Egypt through "North Africa"
    EXPECT_EQ(panel.rows().size(), 3u);
    EXPECT_EQ(written.back(), (Names{"Europe", "Africa"}));
    panel.on_all_button();
    EXPECT_EQ(panel.rows().size(), 6u);
    EXPECT_EQ(written.back(), (Names{"All"}));
    // A second press of the All button brings back the choice that was active before the first
    // one.
    panel.on_all_button();
    EXPECT_EQ(written.back(), (Names{"Europe", "Africa"}));
    // Releasing Europe leaves Africa alone. Releasing that too would leave nothing to list, so the
    // panel goes back to all regions.
    panel.on_location_button(region(panel, "Europe"));
    panel.on_location_button(region(panel, "Africa"));
    EXPECT_TRUE(panel.regions().all_down());  // none left down
}

TEST_F(StationPanel, DimsStationsOffAirOncePerMinute) {
    auto panel = make_panel();
    panel.on_frequency_changed(1395);
    for (const auto& row : panel.rows()) EXPECT_TRUE(row.enabled);  // no time yet
    // 21:30 is minute 1290 of the day. Gavar's hours run from minute 1035 to 1230, so its row, the
    // third, is the one dimmed.
    panel.on_time_changed(utc_time(2024, 3, 5, 21, 30, 10));
    std::vector<bool> enabled;
    for (const auto& row : panel.rows()) enabled.push_back(row.enabled);
    // Gavar (1715-2030) is off air at 21:30; 0300-0100 runs across midnight.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true, true}));

    TurtleDataset station;
    // Minute 1080 is 18:00 and 359 is 05:59. An on time later than the off time means the span
    // crosses midnight, and both end minutes belong to it: 359 is on air, 360 is not.
    station.time_on_minutes = 1080;
    station.time_off_minutes = 359;
    for (const int minute : {1080, 1439, 0, 359}) EXPECT_TRUE(on_air(station, minute)) << minute;
    for (const int minute : {360, 1079}) EXPECT_FALSE(on_air(station, minute)) << minute;
    // Equal on and off times mean round the clock, not an empty span, so noon is on air.
    station.time_on_minutes = station.time_off_minutes = 0;
    EXPECT_TRUE(on_air(station, 720));
}

TEST_F(StationPanel, MarkersFollowTheMeasuredCarrier) {
    auto panel = make_panel();
    // The new listing leaves a request to scroll to the top. It is taken and dropped next, so the
    // one examined further down comes from the measured carrier.
    panel.on_frequency_changed(1395);
    (void)panel.take_scroll_request();
    panel.on_frequency_exact(1395.004);
    std::vector<bool> markers;
    for (const auto& row : panel.rows()) markers.push_back(row.marker);
    // 0.004 from "1395.0" (0.1 allowed) and exact on "1395.004"; "1395.0005" needs
    // 0.0006, "1395.02" 0.01; rows without decimals never take part.
    EXPECT_EQ(markers, (std::vector<bool>{true, false, true, false, false, false}));
    auto scroll = panel.take_scroll_request();
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(scroll->kind, ScrollRequest::Kind::IntoView);
    EXPECT_EQ(scroll->row, 2u);  // the last match

    // Less than 0.1 Hz away: nothing happens, no scrolling.
    panel.on_frequency_exact(1395.003995);
    EXPECT_FALSE(panel.take_scroll_request().has_value());
    // After a click the markers change but the list stays.
    panel.on_list_clicked(5, false);
    // Row 3 now matches exactly. Row 2, at 1395.004, is 0.016 away while its three decimals allow
    // 0.001.
    panel.on_frequency_exact(1395.0200);
    EXPECT_TRUE(panel.rows()[3].marker);
    EXPECT_FALSE(panel.rows()[2].marker);
    EXPECT_FALSE(panel.take_scroll_request().has_value());
}

TEST_F(StationPanel, ScrollTargetWithoutMatchIsTheLeastDeviation) {
    const std::vector<const TurtleDataset*> stations(store->get_entries(1395).begin(), store->get_entries(1395).end());
    // Store order: 1395, 1395, 1395.0, 1395.0005, 1395.004, 1395.02.
    const auto update = marker_update(stations, 1396.5);
    EXPECT_EQ(update.scroll_target, 5u);
    // A marker has three states: no value for a station without decimals, false for one that was
    // compared and missed, true for a match.
    EXPECT_FALSE(update.markers[0].has_value());
    EXPECT_EQ(update.markers[2], false);
    const std::vector<const TurtleDataset*> none_take_part = {stations[0], stations[1]};
    // With no station to compare, the target falls back to the first row.
    EXPECT_EQ(marker_update(none_take_part, 1395.0).scroll_target, 0u);

    TurtleDataset two_decimals;
    // The tolerance is one unit of the last decimal given. Two decimals allow 0.01, so 0.009 away
    // matches and 0.011 does not.
    two_decimals.frequency_precision = 2;
    two_decimals.frequency_exact = 1000.0;
    EXPECT_EQ(marker_update({&two_decimals}, 1000.009).markers[0], true);
    EXPECT_EQ(marker_update({&two_decimals}, 1000.011).markers[0], false);
}

TEST_F(StationPanel, ClickShowsDetailsAndDoubleClickProposesALog) {
    auto panel = make_panel();
    panel.on_frequency_changed(1395);
    panel.on_list_clicked(4, false);
    // Differing day and night powers are listed separately; a single power, as in the row clicked
    // next, stands without a letter.
    EXPECT_EQ(panel.description1(), "  D=500.0kW N=1000.0kW  1800-2300");
    EXPECT_EQ(panel.description2(), "  Sat-Sun");
    EXPECT_TRUE(panel.rows()[4].selected);
    EXPECT_TRUE(panel.add_log_enabled());
    EXPECT_FALSE(panel.auto_scroll());
    EXPECT_TRUE(proposals.empty());

    // The single click only moves the selection; the double click on the same row then adds
    // exactly one proposal.
    panel.on_list_clicked(0, false);
    panel.on_list_clicked(0, true);
    EXPECT_FALSE(panel.rows()[4].selected);
    EXPECT_EQ(panel.description1(), "  1.0kW  0000-2400 [1390-1400]");
    EXPECT_EQ(panel.description2(), "  Lighthouse");
    ASSERT_EQ(proposals.size(), 1u);
    // The proposal carries the whole-number channel, although the row shows the frequency as
    // 1395.0.
    EXPECT_EQ(proposals[0].frequency_khz, 1395);
    EXPECT_EQ(proposals[0].station, "Radio Seagull");
    EXPECT_EQ(proposals[0].itu_country, "HOL");
    EXPECT_EQ(proposals[0].fmlist_id, "10000029");
}

TEST(StationRows, TextWidthsAndDetails) {
    TurtleDataset a, b;
    a.station = "Abcde";
    b.station = "Abcdefghij";
    // The column is one wider than the longest name: 10 characters give 11, and the single letter
    // below gives 2.
    EXPECT_EQ(station_column_width({&a, &b}), 11u);
    TurtleDataset one;
    one.station = "X";
    EXPECT_EQ(station_column_width({&one}), 2u);
    // The exact frequency is shown as written, including the trailing letter. Its 11 characters
    // exceed the column of nine, so the text stays whole and the columns after it shift right by
    // two.
    one.frequency_exact_str = "1395.00001x";
    one.country_itu = "D";
    one.location = "Town";
    EXPECT_EQ(row_text(one, 2), "  1395.00001x D    X  Town");

    TurtleDataset night_only;
    // A night power alone is not shown. Once a day power is set as well, both appear.
    night_only.power_kw_night = 10;
    night_only.time_on = "0000";
    night_only.time_off = "2400";
    EXPECT_EQ(detail_text(night_only), "0000-2400");
    night_only.power_kw_day = 0.5;
    EXPECT_EQ(detail_text(night_only), "D=0.5kW N=10.0kW  0000-2400");
}

TEST(StationListOfTheRun, LoadedOnceAndTriedAgainAfterAFailure) {
    // The list belongs to the process, not to a test. It is forgotten at both ends, so neither an
    // earlier nor a later test shares it.
    forget_station_list_of_the_run_for_testing();
    EXPECT_EQ(station_list_of_the_run("/nonexistent/turtle.txt").store, nullptr);
    // The failure before this was not kept, so another path can load. From then on the path is
    // ignored, and even one that does not exist returns the list already held.
    const auto first = station_list_of_the_run(test::station_list_fixture()).store;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(station_list_of_the_run("/nonexistent/turtle.txt").store, first);
    forget_station_list_of_the_run_for_testing();
}

// One bad row refuses the whole list; the panel then says which
// line and why in place of the list.
TEST(StationListOfTheRun, AListThatCannotBeReadSaysWhichLineAndWhy) {
    test::TempDir folder;
    const std::string header = std::string(kTurtleHeader) + "\n";
    const std::string good = "MW 531  D  Radio Nord\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {header + good + std::string(30, '\0') + "\n", "line 3: channel is no integer"},
        {header + "\n" + good + "MW      D  Radio Sud\n", "line 4: channel is no integer"},
        {header + good + std::string("MW 531  D  Radio Nord").append(35, ' ') + "531.x\n",
         "line 3: exact frequency is no number"},
        {"Tag kHz.\n" + good, "line 1 is not the station list's header"},
        {"", "the file is empty"},
    };
    for (const auto& [bytes, reason] : cases) {
        forget_station_list_of_the_run_for_testing();
        test::write_file(folder / "turtle.txt", bytes);
        const RunStationList list = station_list_of_the_run(folder / "turtle.txt");
        EXPECT_EQ(list.store, nullptr) << reason;
        EXPECT_EQ(list.problem, reason);
        // A panel can be built without a store; it then wraps the given reason in its own
        // sentence.
        const DatabasePanel panel(list.store, {}, {}, list.problem);
        EXPECT_EQ(panel.list_problem(), "The station list could not be read (" + reason + ").");
    }
    forget_station_list_of_the_run_for_testing();
    const RunStationList loaded = station_list_of_the_run(test::station_list_fixture());
    ASSERT_NE(loaded.store, nullptr);
    EXPECT_TRUE(loaded.problem.empty());
    EXPECT_TRUE(DatabasePanel(loaded.store, {}, {}).list_problem().empty());
    forget_station_list_of_the_run_for_testing();
}

}  // namespace
}  // namespace brellix::stations
