/*
 * Drives the station list panel as a user would, with tuned frequencies, times and mouse clicks on
 * real Qt widgets, and checks rows, buttons and callbacks. The fixture records what the panel
 * hands to its callbacks. The list once read is kept for the whole run, so it is dropped before
 * and after each test. Two further tests give the panel a missing and an unreadable list file.
 */
#include "stations/widgets/database_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "stations/widgets/clickable_database_label.h"
#include "stations/turtle_container.h"
#include "support/station_list_fixture.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

class DatabaseWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { forget_station_list_of_the_run_for_testing(); }
    void TearDown() override { forget_station_list_of_the_run_for_testing(); }

    // The callbacks capture the fixture, so the widget must not outlive it; the tests hold it in a
    // local variable. It is shown because a child widget counts as visible only once its window
    // is.
    std::unique_ptr<DatabaseWidget> make_widget() {
        DatabaseWidgetCallbacks callbacks;
        callbacks.read_active_locations = [] { return std::vector<std::string>{"All"}; };
        callbacks.write_active_locations = [this](const std::vector<std::string>& names) { stored = names; };
        callbacks.add_log = [this](const StationLogProposal& proposal) { proposals.push_back(proposal); };
        callbacks.message = [this](const std::string& title, const std::string& text) { messages.push_back(title + ": " + text); };
        auto widget = std::make_unique<DatabaseWidget>(std::move(callbacks), test::station_list_fixture());
        widget->resize(900, 250);
        widget->show();
        return widget;
    }

    std::vector<std::string> stored;
    std::vector<StationLogProposal> proposals;
    std::vector<std::string> messages;
};

TEST_F(DatabaseWidgetTest, TunedChannelRowsDimmingMarkersAndAddLog) {
    auto widget = make_widget();
    EXPECT_TRUE(messages.empty());
    auto* add_log = widget->findChild<QPushButton*>("btn_add_log");
    ASSERT_NE(add_log, nullptr);
    EXPECT_EQ(add_log->text(), "Add Log for Station");
    EXPECT_FALSE(add_log->isEnabled());

    widget->on_frequency_changed(1395);
    // A Tuesday. The row clicked below has "Sat-Sun" in its remarks and is still not dimmed, since
    // 21:30 lies within its 1800-2300.
    widget->on_time_changed(utc_time(2024, 3, 5, 21, 30, 10));
    widget->on_frequency_exact(1395.004);
    const auto rows = widget->row_labels();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0]->text().toStdString(), "  1395.0    HOL  Radio Seagull        Harlingen");
    // The selection is written back without any button having been pressed.
    EXPECT_EQ(stored, std::vector<std::string>{"All"});
    std::vector<bool> on_air, markers;
    for (auto* row : rows) {
        on_air.push_back(row->text_enabled());
        markers.push_back(row->marker_visible());
    }
    EXPECT_EQ(on_air, (std::vector<bool>{true, true, false, true, true, true}));
    // Markers and dimming are independent: the third row is off the air but marked. The first row
    // is marked although 1395.0 is 0.004 away from the tuned value.
    EXPECT_EQ(markers, (std::vector<bool>{true, false, true, false, false, false}));

    QTest::mouseClick(rows[4], Qt::LeftButton);
    EXPECT_TRUE(rows[4]->selection_marked());
    EXPECT_TRUE(add_log->isEnabled());
    EXPECT_EQ(widget->findChild<QLabel*>("description1")->text().toStdString(), "  D=500.0kW N=1000.0kW  1800-2300");
    EXPECT_EQ(widget->findChild<QLabel*>("description2")->text().toStdString(), "  Sat-Sun");
    // Picking a row by hand turns automatic scrolling off.
    EXPECT_FALSE(widget->panel().auto_scroll());

    // Lets pending layout and paint events run before the picture is taken. The picture is for
    // people to look at; nothing compares it.
    QApplication::processEvents();
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    widget->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/database_widget_1395.png");

    QTest::mouseClick(add_log, Qt::LeftButton);
    // The button adds the selected fifth row, while a double click adds the row under the mouse.
    // It must do so once, although it also contains single clicks.
    QTest::mouseDClick(rows[0], Qt::LeftButton);
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[0].station, "Trans World Radio");
    EXPECT_EQ(proposals[0].itu_country, "ALB");
    EXPECT_EQ(proposals[1].frequency_khz, 1395);
    EXPECT_EQ(proposals[1].station, "Radio Seagull");
    EXPECT_EQ(proposals[1].fmlist_id, "10000029");
}

TEST_F(DatabaseWidgetTest, RegionButtonsFilterAndTheAllButtonRestores) {
    auto widget = make_widget();
    widget->on_frequency_changed(1395);
    const auto buttons = widget->findChildren<QPushButton*>("location_button");
    auto* all = widget->findChild<QPushButton*>("location_all");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isChecked());
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons[0]->text(), "Europe");
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(all->isChecked());
    // Europe leaves two of the six rows of this channel.
    EXPECT_EQ(widget->row_labels().size(), 2u);
    EXPECT_EQ(stored, std::vector<std::string>{"Europe"});
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_EQ(widget->row_labels().size(), 6u);
    // Pressing "All" stored the selection and raised the region buttons; releasing it brings
    // Europe and its two rows back.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_EQ(widget->row_labels().size(), 2u);
}

TEST_F(DatabaseWidgetTest, WithoutAStationListTheListIsEmpty) {
    // No callback is set, so building the panel and tuning it have to work without them.
    DatabaseWidgetCallbacks callbacks;
    DatabaseWidget widget(std::move(callbacks), "/nonexistent/turtle.txt");
    widget.on_frequency_changed(1395);
    EXPECT_TRUE(widget.row_labels().empty());
    EXPECT_FALSE(widget.findChild<QPushButton*>("btn_add_log")->isEnabled());
}

// A list refused for one bad line: the panel says so in the list's place, with
// the line, and offers the download.
TEST_F(DatabaseWidgetTest, AListThatCannotBeReadIsToldAndTheDownloadOffered) {
    test::TempDir folder;
    test::write_file(folder / "turtle.txt",
                     std::string(kTurtleHeader) + "\nMW 531  D  Radio Nord\n" + std::string(30, '\0') + "\n");
    // Declared before the widget, whose callback refers to it.
    int downloads = 0;
    DatabaseWidgetCallbacks callbacks;
    callbacks.download_station_list = [&downloads] { ++downloads; };
    DatabaseWidget widget(std::move(callbacks), folder / "turtle.txt");
    widget.resize(900, 250);
    widget.show();
    widget.on_frequency_changed(531);
    EXPECT_TRUE(widget.row_labels().empty());
    auto* text = widget.findChild<QLabel*>("list_problem");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text().toStdString(), "The station list could not be read (line 3: channel is no integer).");
    auto* download = widget.findChild<QPushButton*>("btn_download_list");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text().toStdString(), "Download Station List");
    EXPECT_FALSE(widget.findChild<QWidget*>("scrlv")->isVisible());
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(downloads, 1);
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    widget.grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/database_widget_unreadable_list.png");

    // A readable list shows no such text.
    auto listed = make_widget();
    // The label is not even created, rather than hidden. The refused file read earlier in the same
    // run has no effect on this widget.
    EXPECT_EQ(listed->findChild<QLabel*>("list_problem"), nullptr);
}

}  // namespace
}  // namespace brellix::stations
