// The station database panel in the main window: the "Database" toggle fetches
// a missing station list and opens the panel on the played channel, a station
// begins a log in the window's log editor, the player's reports reach the panel,
// and the panel comes back at start beside the logbook panel in a wide window.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "database_window_fixture.h"
#include "app/widgets/database_panel_host.h"
#include "app/widgets/window_side_panels.h"
#include "app/widgets/logbook_window_part.h"
#include "logbook/logbook_container.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
#include "platform/helpers.h"
#include "platform/http_client.h"
#include "platform/osapi_directories.h"
#include "stations/database_panel.h"
#include "stations/qth_container.h"
#include "stations/widgets/clickable_database_label.h"
#include "stations/widgets/database_widget.h"
#include "support/loopback_https_server.h"
#include "support/station_list_fixture.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::LoopbackHttpsServer;

struct MainWindowDatabase : DatabaseWindowTest {
    // The MWLIST stand-in: the first request gets the station list, any later one
    // (a log upload) no answer at all.
    LoopbackHttpsServer server{{LoopbackHttpsServer::Step::answer(test::read_file(test::station_list_fixture())),
                                LoopbackHttpsServer::Step::hang()}};

    void add_database_services(MainWindowServices& s) override {
        (void)get_qth_container().add_qth_entry("Home", "");
        // The silence limit is long: only a cancel ends a silent upload soon.
        s.mwlist_service = HttpService{server.base_url(), 2s, 30s};
        prepare(s);
    }
    // What a test sets before the window is made.
    virtual void prepare(MainWindowServices&) {}

    QPushButton* toggle() const { return window->findChild<QPushButton*>("button_database"); }
    QWidget* row(const char* id) const { return window->findChild<QWidget*>(id); }
    stations::DatabaseWidget* panel() const { return window->database().panel(); }
    std::vector<bool> on_air() const {
        std::vector<bool> rows;
        for (const auto& station : panel()->panel().rows()) rows.push_back(station.enabled);
        return rows;
    }
    // A station list written `age` ago.
    static void write_list(std::chrono::hours age) {
        const fs::path path = get_turtle_path();
        test::write_file(path, test::read_file(test::station_list_fixture()));
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }
};

TEST_F(MainWindowDatabase, TheToggleFetchesTheListThenTheStationsOfThePlayedChannelBeginLogs) {
    show_analysis(carriers_analysis(600));
    window->restart_player(1395, at(18, 10));
    QTest::mouseClick(toggle(), Qt::LeftButton);
    // The list is fetched on a worker behind the wait popup.
    EXPECT_FALSE(toggle()->isChecked());
    ASSERT_FALSE(window->popups().empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->database().is_open(); }, 10000));
    EXPECT_TRUE(window->popups().empty());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target(), "/get_turtle.php?omid=42&email=dx%40example.org");
    EXPECT_TRUE(fs::exists(get_turtle_path()));
    EXPECT_TRUE(toggle()->isChecked());
    EXPECT_EQ(row("database_widget_space")->height(), 250);
    EXPECT_EQ(panel()->panel().frequency_khz(), 1395);
    ASSERT_EQ(panel()->row_labels().size(), 6u);

    // The play time dims what is off the air; the carrier heard marks its station.
    link.database_time_changed(at(18, 10));
    const std::vector<bool> evening = on_air();
    link.database_time_changed(at(21, 0));
    EXPECT_NE(on_air(), evening);
    window->database().on_frequency_exact(1395.004);
    std::size_t marked = 0;
    for (const auto& station : panel()->panel().rows()) marked += station.marker ? 1 : 0;
    EXPECT_GE(marked, 1u);

    // A station begins a log in the window's log editor.
    QTest::mouseClick(panel()->row_labels()[0], Qt::LeftButton);
    const std::string station = panel()->panel().stations()[0]->station;
    QTest::mouseClick(panel()->findChild<QPushButton*>("btn_add_log"), Qt::LeftButton);
    LogWidget* editor = window->logbook().editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLineEdit*>("ti_station")->text().toStdString(), station);
    EXPECT_EQ(editor->findChild<QLineEdit*>("ti_date")->text().toStdString(), date_to_string_m(at(18, 10)));

    // A click on another channel of the image lists that channel.
    const QPoint on_1440(static_cast<int>(*window->conv_frequency_to_x(1440)), view()->height() / 2);
    QTest::mouseClick(editor->findChild<QPushButton*>("btn_discard"), Qt::LeftButton);
    QTest::mouseClick(view(), Qt::LeftButton, {}, on_1440);
    EXPECT_EQ(panel()->panel().frequency_khz(), 1440);
    EXPECT_EQ(panel()->row_labels().size(), 1u);

    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_EQ(row("database_widget_space")->height(), 0);
}

TEST_F(MainWindowDatabase, AStaleListWithoutMwlistAccessIsToldAndNothingOpens) {
    write_list(8 * 24h);
    window->settings().mwlist_email.clear();
    QTest::mouseClick(toggle(), Qt::LeftButton);
    ASSERT_NE(window->message_box_popup(), nullptr);
    EXPECT_EQ(window->message_box_popup()->options().title, "Error");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text(),
              "MWLIST access not defined (go to Setup)");
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

// A fresh list that the reader refuses (a line of NUL bytes): the panel says
// why in place of the list and offers the download, which brings a list that
// a new panel lists.
TEST_F(MainWindowDatabase, AListThatCannotBeReadIsToldAndDownloadedAgain) {
    show_analysis(carriers_analysis(600));
    window->restart_player(1395, at(18, 10));
    write_list(24h);
    const std::string good = test::read_file(get_turtle_path());
    const std::string header = good.substr(0, good.find('\n') + 1);
    test::write_file(get_turtle_path(), header + std::string(30, '\0') + "\n" + good.substr(header.size()));
    QTest::mouseClick(toggle(), Qt::LeftButton);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(panel()->row_labels().empty());
    auto* problem = panel()->findChild<QLabel*>("list_problem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text().toStdString(), "The station list could not be read (line 2: channel is no integer).");

    QTest::mouseClick(panel()->findChild<QPushButton*>("btn_download_list"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel() != nullptr && !panel()->row_labels().empty(); }, 10000));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(stations::turtle_container(get_turtle_path()), nullptr);
    EXPECT_EQ(panel()->findChild<QLabel*>("list_problem"), nullptr);
    EXPECT_EQ(panel()->row_labels().size(), 6u);
    EXPECT_TRUE(toggle()->isChecked());
    EXPECT_TRUE(window->popups().empty());
}

// A log from a station, published to MWLIST: the server never answers, and the
// wait popup's "Cancel" ends the wait at once with the upload's failure box.
TEST_F(MainWindowDatabase, TheUploadsWaitPopupCancelsAServerThatNeverAnswers) {
    window->settings().log_enable_mwlist_upload = true;
    ASSERT_TRUE(get_qth_container().add_qth_entry("MW Home", "4711"));
    show_analysis(carriers_analysis(600));
    window->restart_player(1395, at(18, 10));
    QTest::mouseClick(toggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->database().is_open(); }, 10000));
    window->logbook().editor_hosting().log_rx_qth_name("MW Home");
    QTest::mouseClick(panel()->row_labels()[0], Qt::LeftButton);
    QTest::mouseClick(panel()->findChild<QPushButton*>("btn_add_log"), Qt::LeftButton);
    LogWidget* editor = window->logbook().editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->findChild<QCheckBox*>("sw_mwlist")->isChecked());
    // The analysis gives this channel an SNR of -20, which the form refuses as no number.
    auto* snr = editor->findChild<QLineEdit*>("ti_snr");
    snr->selectAll();
    QTest::keyClicks(snr, "20");
    QTest::mouseClick(editor->findChild<QPushButton*>("btn_save"), Qt::LeftButton);
    ASSERT_EQ(window->message_box_popup(), nullptr)
        << window->message_box_popup()->findChild<QLabel*>("message_box_text")->text().toStdString();

    // The form reached the server, which keeps silent.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests().size() == 2; }, 10000));
    EXPECT_EQ(server.requests()[1].target(), "/logpost5.php");
    auto* cancel = window->findChild<QPushButton*>("upload_cancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    const auto started = std::chrono::steady_clock::now();
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->message_box_popup() != nullptr; }, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(window->message_box_popup()->options().title, "Error while uploading log");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text(),
              "Uploading the log to MWLIST failed. Try again?");
}

// Both panels were open at the last close and the window is wide.
struct MainWindowDatabaseAtStart : MainWindowDatabase {
    void prepare(MainWindowServices&) override {
        write_list(6 * 24h);  // fresh enough: no request, credentials or not
        store.entries["mwlist_email"] = "";
        store.entries["show_database"] = true;
        store.entries["show_logbook"] = true;
        store.entries["win_size"] = {1920, 1000};
    }
    QWidget* logbook_panel() const { return window->logbook().panel(); }
};

TEST_F(MainWindowDatabaseAtStart, BothPanelsComeBackSideBySideAndStackBelow1920Pixels) {
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(logbook_panel(), nullptr);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(window->message_box_popup(), nullptr);
    EXPECT_TRUE(toggle()->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(logbook_panel()->parentWidget(), row("database_widget_space"));
    EXPECT_EQ(row("logbook_widget_space")->height(), 0);
    EXPECT_EQ(row("database_widget_space")->height(), 250);
    EXPECT_NEAR(panel()->width(), logbook_panel()->width(), 1);
    EXPECT_TRUE(logbook_panel()->isVisible());
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_database.png");

    window->resize(1919, 1000);
    QApplication::processEvents();
    EXPECT_EQ(logbook_panel()->parentWidget(), row("logbook_widget_space"));
    EXPECT_EQ(row("logbook_widget_space")->height(), 250);
    EXPECT_TRUE(logbook_panel()->isVisible());
    window->resize(1920, 1000);
    QApplication::processEvents();
    EXPECT_EQ(logbook_panel()->parentWidget(), row("database_widget_space"));

    // Closing the database panel gives the logbook panel its own row again.
    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(logbook_panel()->parentWidget(), row("logbook_widget_space"));
    EXPECT_EQ(row("logbook_widget_space")->height(), 250);
    EXPECT_EQ(row("database_widget_space")->height(), 0);

    // The close stores which panels were open.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(store.entries["show_database"], false);
    EXPECT_EQ(store.entries["show_logbook"], true);
}

}  // namespace
}  // namespace brellix::app
