// Setup's CAT port in the program's window: a new port name, a new mode or OFF
// take effect when the name is committed (Enter or Close), against serial lines
// made of pseudo-terminals; a name that cannot be opened is told at once.
#include <QLineEdit>
#include <QSerialPort>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/pty_pair.h"
#include "dialogs/widgets/setup_dialog.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

const UtcTime kDate = utc_time(2024, 1, 31, 21, 5, 9);

struct ProgramSetupTest : ProgramWindowTest {
    test::PtyPair first;
    test::PtyPair second;

    // Bytes each line receives while the window's 0.5 s poll runs for 1.2 s.
    std::pair<std::string, std::string> received() {
        first.received();
        second.received();
        run_for(1200ms);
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
