// Setup's CAT port in the program's window, against serial lines made of
// pseudo-terminals: a new port name or OFF take effect when the name is committed
// (Enter or Close), a mode button at the next answer; a name that cannot be opened
// is told at once.
#include <QLineEdit>
#include <QSerialPort>

#include "app/widgets/hosted_panel_fixture.h"
#include "app/widgets/program_window_fixture.h"
#include "app/widgets/pty_pair.h"
#include "dialogs/widgets/setup_dialog.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const UtcTime kDate = utc_time(2024, 1, 31, 21, 5, 9);

struct ProgramSetupTest : ProgramWindowTest {
    test::PtyPair first;
    test::PtyPair second;

    // Bytes each line receives while the window's 0.5 s poll runs for a while.
    std::pair<std::string, std::string> received(std::chrono::milliseconds duration = 1200ms) {
        first.received();
        second.received();
        run_for(duration);
        return {first.received(), second.received()};
    }
    dialogs::SetupDialog* open_setup() {
        window().on_button_setup();
        return topmost<dialogs::SetupDialog>();
    }
    static void commit_port(dialogs::SetupDialog* setup, const std::string& name) {
        auto* field = setup->findChild<QLineEdit*>("ti_cat_comport");
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(name));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Whether another program could take the line now: an open port keeps its lock.
    static bool line_free(const std::string& name) {
        QSerialPort probe(QString::fromStdString(name));
        const bool opened = probe.open(QIODevice::ReadWrite);
        probe.close();
        return opened;
    }
};

TEST_F(ProgramSetupTest, ANewPortNameAndOffTakeEffectAtOnce) {
    ASSERT_FALSE(first.slave_name.empty());
    ASSERT_FALSE(second.slave_name.empty());
    ASSERT_TRUE(store->update("cat_serial_port_mode", "RadioLog"));
    ASSERT_TRUE(store->update("cat_serial_port_name", first.slave_name));
    start();
    window().coordinates_player().set(999.0, kDate);
    auto [on_first, on_second] = received();
    EXPECT_EQ(on_first, cat_if_answer(999, "AM") + cat_it_answer(kDate));
    EXPECT_EQ(on_second, "");
    EXPECT_FALSE(line_free(first.slave_name));

    // Another name, committed with Enter: the old line goes quiet, the new one hears the tuning.
    auto* setup = open_setup();
    ASSERT_NE(setup, nullptr);
    commit_port(setup, second.slave_name);
    EXPECT_TRUE(line_free(first.slave_name));
    window().coordinates_player().set(1000.0, kDate);
    std::tie(on_first, on_second) = received();
    EXPECT_EQ(on_first, "");
    EXPECT_EQ(on_second, cat_if_answer(1000, "AM"));

    // OFF, then Close (which commits the name): the port is closed and its lock released.
    press(setup, "button_cat_off");
    press(setup, "dismiss_button");
    EXPECT_EQ(topmost<dialogs::SetupDialog>(), nullptr);
    EXPECT_EQ(window().settings().cat_serial_port_mode, "OFF");
    window().coordinates_player().set(1010.0, kDate);
    std::tie(on_first, on_second) = received();
    EXPECT_EQ(on_first, "");
    EXPECT_EQ(on_second, "");
    EXPECT_TRUE(line_free(second.slave_name));
    EXPECT_EQ(window().message_box_popup(), nullptr);
}

TEST_F(ProgramSetupTest, AModeButtonGovernsTheNextAnswersWithoutClose) {
    ASSERT_FALSE(first.slave_name.empty());
    const fs::path recordings = home / "recordings";
    fs::create_directory(recordings);
    const std::string data_file = imported_stations(recordings);
    ASSERT_FALSE(data_file.empty());
    ASSERT_TRUE(store->update("cat_serial_port_mode", "R-5000"));
    ASSERT_TRUE(store->update("cat_serial_port_name", first.slave_name));
    start();
    load(data_file);
    window().restart_player(1020, kStationsStart + 5s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return receiver->is_radio_playing(); }, 5000));
    const auto has_exact_frequency = [](const std::string& bytes) { return bytes.find("IX") != std::string::npos; };
    std::string answers = received().first;
    EXPECT_NE(answers.find(cat_if_answer(1020, "AM")), std::string::npos) << answers;
    EXPECT_FALSE(has_exact_frequency(answers)) << answers;

    // RadioLog pressed, Setup left open: the exact frequency follows at once.
    auto* setup = open_setup();
    ASSERT_NE(setup, nullptr);
    press(setup, "button_cat_radiolog");
    answers = received().first;
    EXPECT_TRUE(has_exact_frequency(answers)) << answers;

    // Back to R-5000: the peer's AI1 (four ticks to arrive) brings "IF" again, no "IX".
    press(setup, "button_cat_r5000");
    first.send("AI1;");
    answers = received(2700ms).first;
    EXPECT_NE(answers.find(cat_if_answer(1020, "AM")), std::string::npos) << answers;
    EXPECT_FALSE(has_exact_frequency(answers)) << answers;
    EXPECT_EQ(topmost<dialogs::SetupDialog>(), setup);
}

TEST_F(ProgramSetupTest, ANameThatCannotBeOpenedIsToldAtOnce) {
    start();
    auto* setup = open_setup();
    ASSERT_NE(setup, nullptr);
    press(setup, "button_cat_r5000");
    commit_port(setup, "/dev/ttyNOPE1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().message_box_popup() != nullptr; }, 3000));
    EXPECT_EQ(box(), (std::pair<std::string, std::string>{"Serial Port Error",
                                                           "Could not open serial port /dev/ttyNOPE1 (error 1)"}));
}

}  // namespace
}  // namespace brellix::app
