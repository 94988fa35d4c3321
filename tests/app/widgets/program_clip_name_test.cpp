// The clip's name input in the program's window: a name already taken brings the
// input back under the "Recording already exists" box; while the box is up it has
// the keyboard, and once it is closed the input's line has it again, so typing
// goes into it without a click. Where the clip can only be copied to its name, the
// window goes on while the copy runs.
#include <QLineEdit>
#include <atomic>
#include <fstream>
#include <semaphore>
#include <thread>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/stations_import.h"
#include "player/widgets/panel_buttons.h"
#include "support/links_refused.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A share that refuses the no-replace rename and links. Its refusal of a link to
// "night.wav" off the window's thread, where the copy to that name follows, waits
// until the test lets it go on.
std::thread::id window_thread;
std::atomic<int> held_off_the_window{0};
std::counting_semaphore<> go_on{0};
int refuse_link_holding_workers(const char* from, const char* to) {
    if (std::string_view(to).ends_with("/night.wav") && std::this_thread::get_id() != window_thread) {
        ++held_off_the_window;
        go_on.acquire();
    }
    return brellix::test::refuse_link(from, to);
}
struct HeldShare : brellix::test::NoReplaceMoveCallsFor {
    HeldShare()
        : brellix::test::NoReplaceMoveCallsFor({brellix::test::refuse_no_replace_rename, refuse_link_holding_workers}) {
        window_thread = std::this_thread::get_id();
        held_off_the_window = 0;
        while (go_on.try_acquire()) {
        }
    }
    ~HeldShare() { go_on.release(100); }  // nothing stays held should the test end early
    static void let_go() { go_on.release(); }
};

struct ProgramClipNameTest : ProgramWindowTest {
    // The line of the name input, covered or not.
    QLineEdit* line() const {
        const std::vector<Popup*> inputs = open_popups_of(window().popups(), "string_input");
        return inputs.empty() ? nullptr : inputs.back()->findChild<QLineEdit*>("ti_string");
    }
    // The name input brought back under "Recording already exists", the taken
    // name entered with Enter as a user does.
    void enter_a_taken_name() {
        std::ofstream(home.path() / "taken.wav") << "someone else's clip";
        ASSERT_NO_FATAL_FAILURE(record_a_clip());
        line()->setText("taken");
        QTest::keyClick(line(), Qt::Key_Return);
        ASSERT_EQ(box().first, "Recording already exists");
    }
    // A clip recorded with the recorder's switch, up to its name input.
    void record_a_clip() {
        const std::string data_file = imported_stations(home.path());
        ASSERT_FALSE(data_file.empty());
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
        ASSERT_NE(line(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == line(); }, 5000));
    }
    // The text of the progress popup on top; empty without one.
    std::string progress_text() const {
        Popup* top = window().popups().topmost();
        const auto* label = top != nullptr ? top->findChild<QLabel*>("label") : nullptr;
        return label != nullptr ? label->text().toStdString() : std::string();
    }
    // Keys as the user types them: to whatever has the keyboard.
    static void type(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
    static void type(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
};

TEST_F(ProgramClipNameTest, TheNameInputBackAfterATakenNameHasTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(enter_a_taken_name());
    run_for(200ms);
    press(window().message_box_popup(), "message_box_button1");
    run_for(200ms);
    ASSERT_EQ(box().first, "");
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), line());
    QTest::keyClicks(QApplication::focusWidget(), "_x");
    EXPECT_EQ(line()->text().right(2), "_x");
}

// The input's focus retries run out while the box is up; the keys typed then
// belong to the box, and Enter closes it as its "OK" does.
TEST_F(ProgramClipNameTest, KeysTypedWhileTheBoxIsUpReachTheBoxNotTheInputBeneath) {
    ASSERT_NO_FATAL_FAILURE(enter_a_taken_name());
    const QString name_beneath = line()->text();
    run_for(1200ms);
    Popup* box_popup = window().message_box_popup();
    ASSERT_NE(box_popup, nullptr);
    EXPECT_TRUE(box_popup->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), line());
    ASSERT_NO_FATAL_FAILURE(type("zz"));
    EXPECT_EQ(line()->text(), name_beneath);

    ASSERT_NO_FATAL_FAILURE(type(Qt::Key_Return));
    run_for(200ms);
    EXPECT_EQ(box().first, "");
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(line()->text(), name_beneath);
    EXPECT_EQ(window().player().clips().state(), ClipRecorder::State::naming);
    EXPECT_EQ(QApplication::focusWidget(), line());
    ASSERT_NO_FATAL_FAILURE(type("_x"));
    EXPECT_EQ(line()->text().right(2), "_x");
}

// An hour's clip takes as long to copy as some 700 MB take to write: the window
// goes on meanwhile, under the saving popup, and the clip takes its name when the
// copy is whole.
TEST_F(ProgramClipNameTest, WhereOnlyACopyMovesTheClipTheWindowGoesOnWhileItIsCopied) {
    const HeldShare share;
    ASSERT_NO_FATAL_FAILURE(record_a_clip());
    const ClipRecorder& clips = window().player().clips();
    const fs::path recorded = *clips.recording_filepath();
    const std::string content = brellix::test::read_file(recorded);
    line()->setText("night");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(clips.state(), ClipRecorder::State::saving);
    ASSERT_TRUE(QTest::qWaitFor([] { return held_off_the_window.load() == 1; }, 5000))
        << "the copy runs on the window's thread";
    run_for(300ms);  // the window's events and timers go on while the copy waits
    EXPECT_EQ(progress_text(), "Saving the recording...");
    EXPECT_EQ(clips.state(), ClipRecorder::State::saving);
    EXPECT_FALSE(fs::exists(home / "night.wav"));

    HeldShare::let_go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clips.state() == ClipRecorder::State::idle; }, 10000));
    EXPECT_EQ(progress_text(), "");
    EXPECT_EQ(box().first, "");
    EXPECT_EQ(clips.recording_last_filename(), "night.wav");
    EXPECT_FALSE(fs::exists(recorded));
    EXPECT_TRUE(brellix::test::read_file(home / "night.wav") == content);
}

// The window closed while a copy runs: the copy goes on to its end, which the
// program's end waits for as for every worker that holds the user's data.
TEST_F(ProgramClipNameTest, AClipCopyUnderWayWhenTheWindowGoesIsFinished) {
    const HeldShare share;
    ASSERT_NO_FATAL_FAILURE(record_a_clip());
    const fs::path recorded = *window().player().clips().recording_filepath();
    const std::string content = brellix::test::read_file(recorded);
    line()->setText("night");
    QTest::keyClick(line(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return held_off_the_window.load() == 1; }, 5000));
    program.reset();
    HeldShare::let_go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(recorded); }, 10000));
    EXPECT_TRUE(brellix::test::read_file(home / "night.wav") == content);
}

}  // namespace
}  // namespace brellix::app
