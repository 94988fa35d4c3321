// The logbook in the main window: the "Logbook" toggle, a new log written at the
// played point, listed in the panel of the tuned channel and read back from the
// logbook file after a restart; keys stay with the open log editor.
#include <QLineEdit>
#include <QPushButton>

#include "analysis_window_fixture.h"
#include "app/widgets/logbook_window_part.h"
#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
#include "platform/helpers.h"
#include "platform/osapi_directories.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

struct MainWindowLogbook : AnalysisWindowTest {
    test::TempDir home;

    void add_services(MainWindowServices&) override {
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        (void)get_qth_container().add_qth_entry("Home", "");
    }
    void TearDown() override {
        window.reset();
        reset_logbook_container_for_testing();
        reset_qth_container_for_testing();
        set_user_folder_environment_for_testing(std::nullopt);
    }
};

TEST_F(MainWindowLogbook, ANewLogFromThePlayedPointIsListedAndKeptAcrossARestart) {
    auto analysis = carriers_analysis(60);
    // The span a loaded file has: its first and last recording's dates.
    analysis->date_begin = at(18, 0);
    analysis->date_end = at(19, 0);
    show_analysis(analysis);
    window->restart_player(700, at(18, 10, 20));
    QPushButton* toggle = window->findChild<QPushButton*>("button_logbook");
    QTest::mouseClick(toggle, Qt::LeftButton);
    LogbookWindowPart& logbook = window->logbook();
    ASSERT_NE(logbook.panel(), nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(logbook.panel()->list()->rows().empty());

    logbook.editor_hosting().log_rx_qth_name("Home");
    logbook.editor_hosting().show_log_widget(std::nullopt);
    LogWidget* editor = logbook.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLineEdit*>("ti_date")->text().toStdString(), date_to_string_m(at(18, 10)));
    EXPECT_EQ(editor->findChild<QLineEdit*>("ti_snr")->text(), "60");
    QTest::keyClicks(editor->findChild<QLineEdit*>("ti_station"), "Radio 700");
    // The window's own keys pause while the editor is open.
    const auto position = window->coordinates_player().frequency_khz();
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(window->coordinates_player().frequency_khz(), position);
    QTest::mouseClick(editor->findChild<QPushButton*>("btn_save"), Qt::LeftButton);
    EXPECT_EQ(window->message_box_popup(), nullptr);
    EXPECT_FALSE(logbook.is_open());
    const auto& rows = logbook.panel()->list()->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].text.toStdString().find("Radio 700"), std::string::npos);
    EXPECT_EQ(rows[0].text_color, QColor(255, 255, 0));

    // A restart reads the logbook file again.
    reset_logbook_container_for_testing();
    LogbookContainer reread(get_logbook_path(), get_logbook_path(true));
    ASSERT_EQ(reread.log_list().size(), 1u);
    const LogEntry& saved = *reread.log_list().front();
    EXPECT_EQ(saved.station.text(), "Radio 700");
    EXPECT_EQ(saved.date, at(18, 10));
    EXPECT_EQ(saved.frequency_khz, 700.0);
    EXPECT_EQ(saved.snr.text(), "60");
    EXPECT_EQ(saved.qth.text(), "Home");
}

TEST_F(MainWindowLogbook, AnUnreadableLogbookLeavesTheToggleUp) {
    test::write_file(get_logbook_path(), "[{\"date\": 1}]");
    QPushButton* toggle = window->findChild<QPushButton*>("button_logbook");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(window->logbook().panel(), nullptr);
    EXPECT_NE(window->message_box_popup(), nullptr);
}

}  // namespace
}  // namespace brellix::app
