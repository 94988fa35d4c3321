// A new log published to MWLIST from the window, against a loopback stand-in of
// the service: an upload that fails (an error reply, a refused connection, a
// silent server) leaves the log in the logbook unpublished, "Abort" shows it in
// the logbook panel at once, and "Try again" that succeeds marks it published.
// Another log of the logbook keeps its stored text byte for byte throughout.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "database_window_fixture.h"
#include "app/widgets/database_panel_host.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/window_side_panels.h"
#include "logbook/logbook_container.h"
#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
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
using Step = LoopbackHttpsServer::Step;

// A log of another channel, with a member this version does not know.
constexpr const char* kOtherLog =
    R"({"date": "2024-03-01 20:00", "frequency_khz": 999.0, "station": "Other", "country": "D", "language": "", )"
    R"("qth": "Home", "upload": ["MWLIST"], "zeta": {"b": [1, 2.5], "a": null}})";

// What stands where the MWLIST host is: a script of replies, or a port where
// nothing listens.
struct UploadServer {
    const char* name;
    std::vector<Step> script;
    bool refusing = false;
    std::chrono::milliseconds read_timeout = 2s;
};

void PrintTo(const UploadServer& server, std::ostream* out) { *out << server.name; }

struct MainWindowLogUpload : DatabaseWindowTest {
    std::unique_ptr<LoopbackHttpsServer> server;

    virtual UploadServer upload_server() const { return {"500, then OK", {Step::answer("no", 500), Step::answer("OK")}}; }

    void add_database_services(MainWindowServices& s) override {
        (void)get_qth_container().add_qth_entry("MW Home", "4711");
        // A fresh station list: the panel opens without a request.
        test::write_file(get_turtle_path(), test::read_file(test::station_list_fixture()));
        test::write_file(get_logbook_path(), std::string("[") + kOtherLog + "]");

        const UploadServer stand_in = upload_server();
        server = std::make_unique<LoopbackHttpsServer>(stand_in.script);
        const std::string base_url = server->base_url();
        if (stand_in.refusing) server.reset();
        s.mwlist_service = HttpService{base_url, 2s, stand_in.read_timeout};
    }

    static std::string logbook() { return test::read_file(get_logbook_path()); }
    stations::DatabaseWidget* database() const { return window->database().panel(); }
    LogbookWidget* logbook_panel() const { return window->logbook().panel(); }
    std::string box_text() const {
        Popup* popup = window->message_box_popup();
        return popup == nullptr ? std::string() : popup->findChild<QLabel*>("message_box_text")->text().toStdString();
    }
    void press_box_button(const char* id) {
        auto* button = window->message_box_popup()->findChild<QPushButton*>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The logs the logbook panel lists, by their row texts.
    std::vector<std::string> panel_rows() const {
        std::vector<std::string> rows;
        for (const LogRowView& row : logbook_panel()->list()->rows())
            if (!row.plain) rows.push_back(row.text.toStdString());
        return rows;
    }

    // Both panels open at 1395 kHz, then a log of the first station saved with
    // publishing on: what the first upload ends with is on show.
    std::string save_a_published_log() {
        window->settings().log_enable_mwlist_upload = true;
        show_analysis(carriers_analysis(600));
        window->restart_player(1395, at(18, 10));
        QTest::mouseClick(window->findChild<QPushButton*>("button_database"), Qt::LeftButton);
        if (database() == nullptr) return {};
        QTest::mouseClick(window->findChild<QPushButton*>("button_logbook"), Qt::LeftButton);
        if (logbook_panel() == nullptr || !panel_rows().empty()) return {};
        window->logbook().editor_hosting().log_rx_qth_name("MW Home");
        QTest::mouseClick(database()->row_labels()[0], Qt::LeftButton);
        QTest::mouseClick(database()->findChild<QPushButton*>("btn_add_log"), Qt::LeftButton);
        LogWidget* editor = window->logbook().editor();
        if (editor == nullptr || !editor->findChild<QCheckBox*>("sw_mwlist")->isChecked()) return {};
        // The analysis gives this channel an SNR of -20, which the form refuses as no number.
        auto* snr = editor->findChild<QLineEdit*>("ti_snr");
        snr->selectAll();
        QTest::keyClicks(snr, "20");
        QTest::mouseClick(editor->findChild<QPushButton*>("btn_save"), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return window->message_box_popup() != nullptr || window->logbook().editor() == nullptr; },
                             15000))
            return {};
        return database()->panel().stations()[0]->station;
    }
    // The log's "View/Edit Log" from the panel: the editor's publishing line.
    std::string view_log_publish_text() {
        LogRowList& list = *logbook_panel()->list();
        QTest::mouseClick(list.widget(), Qt::LeftButton, {}, QPoint(40, list.row_height() / 2));
        QTest::mouseClick(logbook_panel()->findChild<QPushButton*>("btn_view_edit_log"), Qt::LeftButton);
        LogWidget* editor = window->logbook().editor();
        if (editor == nullptr) return "no editor";
        const std::string text = editor->findChild<QLabel*>("label_publish")->text().toStdString();
        QTest::mouseClick(editor->findChild<QPushButton*>("btn_discard"), Qt::LeftButton);
        return text;
    }
    // The stored text of the new log (the logbook's second one, by date).
    static std::string new_log_text() {
        const std::string text = logbook();
        const std::size_t start = text.find(kOtherLog) + std::string(kOtherLog).size();
        return start > text.size() ? std::string() : text.substr(start);
    }
};

struct MainWindowFailedUpload : MainWindowLogUpload, ::testing::WithParamInterface<UploadServer> {
    UploadServer upload_server() const override { return GetParam(); }
};

TEST_P(MainWindowFailedUpload, LeavesTheLogUnpublishedAndAbortShowsItInThePanel) {
    const std::string station = save_a_published_log();
    ASSERT_FALSE(station.empty()) << box_text();
    ASSERT_EQ(box_text(), "Uploading the log to MWLIST failed. Try again?");
    if (server) {
        EXPECT_EQ(server->requests().at(0).target(), "/logpost5.php");
    }

    // The log is in the logbook from the save on, not marked as published.
    EXPECT_NE(logbook().find(std::string("[") + kOtherLog + ", {"), std::string::npos) << logbook();
    EXPECT_NE(new_log_text().find("\"station\": \"" + station + "\""), std::string::npos) << logbook();
    EXPECT_EQ(new_log_text().find("\"upload\""), std::string::npos) << logbook();

    press_box_button("message_box_button1");  // "Abort"
    EXPECT_EQ(window->logbook().editor(), nullptr);
    ASSERT_EQ(panel_rows().size(), 1u);
    EXPECT_NE(panel_rows()[0].find(station), std::string::npos) << panel_rows()[0];
    EXPECT_EQ(view_log_publish_text(), "Log was not published");
    EXPECT_EQ(new_log_text().find("\"upload\""), std::string::npos) << logbook();
    EXPECT_EQ(logbook().rfind(std::string("[") + kOtherLog + ", {", 0), 0u) << logbook();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MainWindowFailedUpload,
    ::testing::Values(UploadServer{"ErrorReply", {Step::answer("Server Error", 500)}},
                      UploadServer{"RefusedConnection", {Step::answer("OK")}, true},
                      UploadServer{"TimeOut", {Step::hang()}, false, 300ms}),
    [](const ::testing::TestParamInfo<UploadServer>& param) { return std::string(param.param.name); });

TEST_F(MainWindowLogUpload, TryAgainThatSucceedsMarksTheLogPublished) {
    const std::string station = save_a_published_log();
    ASSERT_FALSE(station.empty()) << box_text();
    ASSERT_EQ(box_text(), "Uploading the log to MWLIST failed. Try again?");
    EXPECT_EQ(new_log_text().find("\"upload\""), std::string::npos) << logbook();

    press_box_button("message_box_button2");  // "Try again"
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->logbook().editor() == nullptr; }, 10000)) << box_text();
    EXPECT_EQ(window->message_box_popup(), nullptr) << box_text();
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_NE(new_log_text().find("\"upload\": [\"MWLIST\"]"), std::string::npos) << logbook();
    ASSERT_EQ(panel_rows().size(), 1u);
    EXPECT_EQ(view_log_publish_text(), "Log published to MWLIST ");
    EXPECT_EQ(logbook().rfind(std::string("[") + kOtherLog + ", {", 0), 0u) << logbook();
}

}  // namespace
}  // namespace brellix::app
