// The clip's name input in the program's window: a name already taken brings the
// input back under the "Recording already exists" box; while the box is up it has
// the keyboard, and once it is closed the input's line has it again, so typing
// goes into it without a click. On a share without links the clip is renamed at
// once, and what killed clips left in the clip folder is gone after the start.
#include <QLineEdit>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/stations_import.h"
#include "player/widgets/panel_buttons.h"
#include "support/links_refused.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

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

// On a share that takes neither the no-replace rename nor links, the clip is
// renamed, not copied: the name is taken at once, with no saving popup.
TEST_F(ProgramClipNameTest, OnAShareWithoutLinksTheClipIsRenamedAtOnce) {
    const brellix::test::NeitherNoReplaceRenameNorLinks share;
    ASSERT_NO_FATAL_FAILURE(record_a_clip());
    const ClipRecorder& clips = window().player().clips();
    const fs::path recorded = *clips.recording_filepath();
    struct stat before {};
    ASSERT_EQ(::stat(recorded.c_str(), &before), 0);
    line()->setText("night");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(clips.state(), ClipRecorder::State::idle);
    EXPECT_EQ(progress_text(), "");
    EXPECT_EQ(clips.recording_last_filename(), "night.wav");
    struct stat after {};
    ASSERT_EQ(::stat((home / "night.wav").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "copied, not renamed";
    EXPECT_FALSE(fs::exists(recorded));
}

// A clip cut short by a kill leaves its hidden temporary file in the clip folder;
// the next start removes it, as it does in the folder of the stores.
TEST_F(ProgramClipNameTest, WhatAKilledClipLeftInTheClipFolderIsGoneAfterTheStart) {
    const fs::path clips = home / "clips";
    fs::create_directory(clips);
    ASSERT_TRUE(store->update("csv_folder", clips.string()));
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path left = clips / (".brellix-" + std::to_string(gone) + "-Kil1ed.tmp");
    brellix::test::write_file(left, "half a clip");
    brellix::test::write_file(clips / "kept.wav", "a clip");
    start();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(clips / "kept.wav"));
}

}  // namespace
}  // namespace brellix::app
