// The window's share of the logbook on the offscreen platform: a new log made at
// the played point appears in the panel of the tuned channel and, after a
// restart, is read back from the logbook file with the player's values.
#include "app/widgets/logbook_window_part.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
#include "platform/osapi_directories.h"
#include "stations/database_panel.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"
#include "support/test_dialog_host.h"

namespace brellix::app {
namespace {

using Json = nlohmann::ordered_json;

// Holds what a LogbookWindowPart needs from its window, with plain widgets for the window's areas
// and fixed answers for the player. The logbook container outlives a single part, so it is reset
// before and after a test; a part must not outlive the fixture, as the facts point to its members.
class LogbookWindowPartTest : public ::testing::Test {
protected:
    LogbookWindowPartTest() {
        // The user folder is moved into the temporary directory before the container is reset, so
        // the next use of the logbook reads and writes there.
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
        reset_logbook_container_for_testing();
        (void)qth.add_qth_entry("Home", "123");
        auto* layout = new QVBoxLayout(&host.window());
        layout->setContentsMargins(0, 0, 0, 0);
        editor_area = new QWidget(&host.window());
        layout->addWidget(editor_area, 1);
        logbook_row = new QWidget(&host.window());
        new QHBoxLayout(logbook_row);
        // The row starts closed; opening the logbook panel is expected to give it a height of 250.
        logbook_row->setFixedHeight(0);
        layout->addWidget(logbook_row);
        button = new QPushButton("Logbook", &host.window());
        button->setCheckable(true);
        host.window().resize(1200, 900);
    }
    ~LogbookWindowPartTest() override {
        // The container is dropped while the test's folder is still in force, so that a later test
        // does not find this one's logs.
        reset_logbook_container_for_testing();
        set_user_folder_environment_for_testing(std::nullopt);
    }

    // Builds a new set of facts at each call, over the same widgets, settings and locations. A
    // test can therefore make a second part to stand for the program after a restart.
    LogbookWindowFacts facts() {
        LogbookWindowFacts f;
        f.logbook_widget_space = logbook_row;
        f.editor_area = editor_area;
        f.button_logbook = button;
        f.dialog_host = &host;
        f.scheduler = &host.clock();
        f.settings = &settings;
        f.qth_container = [this]() -> QthContainer& { return qth; };
        // Boxes are recorded as "title: text" in place of being shown, so a test can compare their
        // wording and order without a click.
        f.message_box = [this](MessageBoxRequest request) { boxes.push_back(request.title + ": " + request.text); };
        f.set_status_bar_info_text = [](const std::string&, bool) {};
        // The played point lies inside the data span of 21:00 to 22:00. Its 30 seconds show
        // whether the log's date is cut to the minute.
        f.player_position = [] { return std::optional(std::pair{1422.0, utc_time(2024, 3, 5, 21, 7, 30)}); };
        f.data_span = [] {
            return std::pair<std::optional<UtcTime>, std::optional<UtcTime>>(utc_time(2024, 3, 5, 21), utc_time(2024, 3, 5, 22));
        };
        f.restart_player = [](double, UtcTime) {};
        f.set_player_phasing = [](const Json&, const Json&) {};
        f.calibration_method = [] { return std::optional<std::string>("Known_1"); };
        f.num_iq_channels = [] { return std::optional<std::int64_t>(2); };
        f.data_qth_name = [] { return std::optional<std::string>("Home"); };
        f.set_data_qth_name = [](const std::string&) {};
        f.phasing_data = [](double) { return std::pair<Json, Json>(-20, "A"); };
        f.snr_db = [] { return std::optional<double>(18.3); };
        // 4.2 Hz on the played 1422.0 kHz gives 1422.0 + 0.0042 = 1422.0042, the exact frequency
        // the tests look for.
        f.carrier_offset_hz = [] { return std::optional<double>(4.2); };
        f.last_recording = [] { return LastRecording{}; };
        f.do_layout_database_logbook = [](int) {};
        f.window_width = [] { return 1200; };
        f.now = [] { return utc_time(2025, 1, 1); };
        f.clip_folder = [this] { return home / "clips"; };
        // Both code tables accept whatever they are asked, so a log's country or language cannot
        // stop a save here.
        f.code_tables.has_country = [](const std::string&) { return Outcome<bool>::success(true); };
        f.code_tables.has_language = [](const std::string&) { return Outcome<bool>::success(true); };
        return f;
    }

    test::TempDir home;
    test::TestDialogHost host;
    // Declared after home, since its path is made from it.
    QthContainer qth{home / "qth.json"};
    WindowSettings settings;
    QWidget* editor_area = nullptr;
    QWidget* logbook_row = nullptr;
    QPushButton* button = nullptr;
    std::vector<std::string> boxes;
};

// Runs a log through its whole life: begun at the played point, completed by hand, saved, listed,
// and read back by a second part that shares nothing with the first but the fixture and the file.
TEST_F(LogbookWindowPartTest, ANewLogFromThePlayedPointIsListedAndKeptAcrossARestart) {
    {
        // The inner scope destroys the first part before the container is reset, so no live panel
        // is left holding on to the old store.
        LogbookWindowPart part(facts());
        part.panel_hosting().on_show_logbook_widget();
        ASSERT_NE(part.panel(), nullptr);
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(logbook_row->height(), 250);
        EXPECT_TRUE(part.panel()->list()->rows().empty());

        // No log entry is given, so the editor begins a new one and fills it from the player's
        // facts.
        part.editor_hosting().show_log_widget(std::nullopt);
        LogWidget* editor = part.editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(part.is_open());
        EXPECT_EQ(editor->findChild<QLineEdit*>("ti_exact_frequency")->text(), "1422.0042");
        // The 18.3 dB of the facts appears as a whole number.
        EXPECT_EQ(editor->findChild<QLineEdit*>("ti_snr")->text(), "18");
        QTest::keyClicks(editor->findChild<QLineEdit*>("ti_station"), "R Tirana");
        QTest::mouseClick(editor->findChild<QPushButton*>("btn_save"), Qt::LeftButton);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_FALSE(part.is_open());

        const auto& rows = part.panel()->list()->rows();
        ASSERT_EQ(rows.size(), 1u);
        // Two spaces of indent and the nine characters of "1422.0042" make the 11 compared.
        EXPECT_EQ(rows[0].text.toStdString().substr(0, 11), "  1422.0042");
        EXPECT_EQ(rows[0].text_color, QColor(255, 255, 0));
        QTest::qWait(0);  // the editor's deferred deletion
    }
    // A restart: the store is read again from the file.
    reset_logbook_container_for_testing();
    const std::string file = test::read_file(get_logbook_path());
    // 21:07:30 is stored as 21:07. The search text spans three fields, so it also pins their order
    // and the spacing of the file.
    EXPECT_NE(file.find(R"("date": "2024-03-05 21:07", "frequency_khz": 1422.0, "station": "R Tirana")"), std::string::npos)
        << file;
    EXPECT_NE(file.find(R"("frequency_khz_exact": "1422.0042")"), std::string::npos);
    EXPECT_NE(file.find(R"("phasing": {"phase": -20, "balance": "A"})"), std::string::npos);
    LogbookWindowPart part(facts());
    part.panel_hosting().on_show_logbook_widget();
    ASSERT_NE(part.panel(), nullptr);
    ASSERT_EQ(part.panel()->list()->rows().size(), 1u);
    EXPECT_NE(part.panel()->list()->rows()[0].text.toStdString().find("R Tirana"), std::string::npos);
}

// The MWLIST settings are filled in before the log begins, and the station's own id travels into
// the entry; together with the location's id the log is then allowed to be published.
TEST_F(LogbookWindowPartTest, AStationRowBeginsALogThatMayBePublished) {
    settings.mwlist_email = "dx@example.org";
    settings.mwlist_omid = "7";
    LogbookWindowPart part(facts());
    part.show_log_for_station(stations::StationLogProposal{1422, "R Tirana", "ALB", "98765"});
    ASSERT_NE(part.editor(), nullptr);
    const LogEditorState& state = part.editor()->editor().state();
    EXPECT_EQ(state.log_entry->station.text(), "R Tirana");
    EXPECT_EQ(state.log_entry->fmlist_id, "98765");
    EXPECT_EQ(state.log_entry->frequency_khz_exact.text(), "1422.0042");
    EXPECT_TRUE(state.allow_mwlist);
}

// "{}" is well-formed JSON but no logbook, so the refusal comes from the reader's own checks on
// the content.
TEST_F(LogbookWindowPartTest, AnUnreadableLogbookOpensNoPanelAndNoEditor) {
    test::write_file(get_logbook_path(), "{}");
    LogbookWindowPart part(facts());
    part.panel_hosting().on_show_logbook_widget();
    EXPECT_EQ(part.panel(), nullptr);
    EXPECT_FALSE(button->isChecked());
    part.editor_hosting().show_log_widget(std::nullopt);
    EXPECT_FALSE(part.is_open());
    // Each of the two ways in reports the failure with its own wording, in the order they were
    // tried.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Failed to load logbook: Failed to read " + get_logbook_path(),
                                               "Error loading logbook - Log entry not possible: Failed to read " +
                                                   get_logbook_path()}));
    // A failed load must leave the file as it was; writing an empty logbook over it would lose
    // what the user might still rescue.
    EXPECT_EQ(test::read_file(get_logbook_path()), "{}");
}

}  // namespace
}  // namespace brellix::app
