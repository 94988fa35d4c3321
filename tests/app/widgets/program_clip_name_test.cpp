// The clip's name input in the program's window: a name already taken brings the
// input back under the "Recording already exists" box; once the box is closed the
// input's line has the keyboard again, so typing goes into it without a click.
#include <QLineEdit>
#include <fstream>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/stations_import.h"
#include "player/widgets/panel_buttons.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

using ProgramClipNameTest = ProgramWindowTest;

TEST_F(ProgramClipNameTest, TheNameInputBackAfterATakenNameHasTheKeyboard) {
    const std::string data_file = imported_stations(home.path());
    ASSERT_FALSE(data_file.empty());
    std::ofstream(home.path() / "taken.wav") << "someone else's clip";
    start();
    load(data_file);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    window().restart_player(kStations[1].khz, kStationsStart + 5s);
    auto* recorder = program->player_panel().widget()->findChild<player::SwitchButton*>("switch_recorder");
    ASSERT_NE(recorder, nullptr);
    QTest::mouseClick(recorder, Qt::LeftButton);
    run_for(500ms);
    QTest::mouseClick(recorder, Qt::LeftButton);
    const ClipRecorder& clips = window().player().clips();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (capture) capture->pump(1);
            return clips.state() == ClipRecorder::State::naming && topmost<QWidget>() != nullptr;
        },
        10000));
    const auto line = [this] { return topmost<QWidget>()->findChild<QLineEdit*>("ti_string"); };
    ASSERT_NE(line(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == line(); }, 5000));

    line()->setText("taken");
    QTest::keyClick(line(), Qt::Key_Return);
    ASSERT_EQ(box().first, "Recording already exists");
    run_for(200ms);
    press(window().message_box_popup(), "message_box_button1");
    run_for(200ms);
    ASSERT_EQ(box().first, "");
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), line());
    QTest::keyClicks(QApplication::focusWidget(), "_x");
    EXPECT_EQ(line()->text().right(2), "_x");
}

}  // namespace
}  // namespace brellix::app
