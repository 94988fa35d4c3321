// The logbook in the program's window: a log keeps the phasing of two-antenna
// data, and its "Set Player" plays the log's point with the player panel's
// phasing controls set to the log's phasing.
#include <QLineEdit>
#include <QSlider>
#include <fstream>

#include "app/load_choices.h"
#include "app/widgets/hosted_panel_fixture.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/program_window_fixture.h"
#include "dialogs/widgets/text_input_dialog.h"
#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
#include "platform/helpers.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The phase slider runs from -180° in steps of 2°.
int phase_position(int degrees) { return (degrees + 180) / 2; }

struct ProgramLogbookTest : ProgramWindowTest {
    // The stations as recorded with two antennas at the location "Home".
    std::string two_antenna_stations() {
        const fs::path recordings = home / "recordings";
        fs::create_directory(recordings);
        const std::string imported = imported_stations(recordings);
        if (imported.empty()) return {};
        nlohmann::ordered_json content;
        {
            std::ifstream in(imported);
            content = nlohmann::ordered_json::parse(in);
        }
        content["general"]["num_iq_channels"] = 2;
        content["general"]["qth_name"] = "Home";
        const std::string two_channels = (recordings / "two_antennas.brx").string();
        std::ofstream(two_channels) << content.dump();
        return two_channels;
    }
    QSlider* phase_slider() const {
        return program->player_panel().widget()->findChild<QSlider*>("slider_phase");
    }
    QPushButton* panel_button(const char* id_or_text) const {
        LogbookWidget* panel = window().logbook().panel();
        if (panel == nullptr) return nullptr;
        for (QPushButton* button : panel->findChildren<QPushButton*>())
            if (button->objectName() == id_or_text || button->text() == id_or_text) return button;
        return nullptr;
    }
    // Opens the logbook and presses "Add new Log": the frequency question it asks.
    dialogs::TextInputDialog* ask_for_a_new_log() {
        QTest::mouseClick(window().widgets().button_logbook, Qt::LeftButton);
        if (window().logbook().panel() == nullptr) return nullptr;
        QPushButton* add = panel_button("Add new Log");
        if (add == nullptr) return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        return topmost<dialogs::TextInputDialog>();
    }
    // Takes the frequency the question offers and saves the log with the player's
    // phasing taken in.
    void save_the_new_log_with_its_phasing(dialogs::TextInputDialog* ask) {
        press(ask, "btn_commit");
        LogWidget* editor = window().logbook().editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->findChild<QLineEdit*>("ti_station"), "Radio 1020");
        press(editor, "btn_phasing_update");
        press(editor, "btn_save");
        EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
    }
};

TEST_F(ProgramLogbookTest, SetPlayerSetsThePhasingControlsToTheLogsPhase) {
    const std::string data_file = two_antenna_stations();
    ASSERT_FALSE(data_file.empty());
    start();
    load(data_file);
    window().restart_player(1020, kStationsStart + 5s);
    QSlider* phase = phase_slider();
    ASSERT_NE(phase, nullptr);
    ASSERT_TRUE(phase->isEnabled());
    phase->setValue(phase_position(-40));

    // A new log of the played point, with its phasing taken in.
    auto* ask = ask_for_a_new_log();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLineEdit*>("ti_string")->text(), "1020");
    save_the_new_log_with_its_phasing(ask);
    EXPECT_NE(test::read_file(get_logbook_path()).find(R"("phasing": {"phase": -40)"), std::string::npos)
        << test::read_file(get_logbook_path());

    // Elsewhere in the phase, then the log's "Set Player".
    phase->setValue(phase_position(40));
    window().restart_player(1020, kStationsStart + 20s);
    EXPECT_EQ(phase->value(), phase_position(40));
    LogRowList& list = *window().logbook().panel()->list();
    ASSERT_EQ(list.rows().size(), 1u);
    QTest::mouseClick(list.widget(), Qt::LeftButton, {}, QPoint(40, list.row_height() / 2));
    QPushButton* set_player = panel_button("btn_set_player");
    ASSERT_NE(set_player, nullptr);
    ASSERT_TRUE(set_player->isEnabled());
    QTest::mouseClick(set_player, Qt::LeftButton);

    EXPECT_EQ(window().coordinates_player().date(), kStationsStart);  // the log's minute
    EXPECT_EQ(window().coordinates_player().frequency_khz(), 1020.0);
    EXPECT_EQ(phase->value(), phase_position(-40));
}

// A viewing state holding a phase that no player can set (1e300 degrees): it is
// refused when read, so the panel and a new log take the default phasing. Before,
// it loaded, and the log editor cast it to an integer, which it does not fit.
TEST_F(ProgramLogbookTest, APhaseThatNoPlayerCanSetIsRefusedWhenTheViewingStateIsRead) {
    const std::string data_file = two_antenna_stations();
    ASSERT_FALSE(data_file.empty());
    test::write_file(sidecar_path(data_file),
                     R"({"analysis_list": [], "phasing_data": {"1020": {"phase": 1e300, "balance": "B"}}})");
    start();
    load(data_file);
    window().restart_player(1020, kStationsStart + 5s);
    QSlider* phase = phase_slider();
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->value(), phase_position(0));

    auto* ask = ask_for_a_new_log();
    ASSERT_NE(ask, nullptr);
    save_the_new_log_with_its_phasing(ask);
    EXPECT_NE(test::read_file(get_logbook_path()).find(R"("phasing": {"phase": 0, "balance": "A"})"), std::string::npos)
        << test::read_file(get_logbook_path());
}

}  // namespace
}  // namespace brellix::app
