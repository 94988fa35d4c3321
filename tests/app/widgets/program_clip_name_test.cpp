// The clip's name input in the program's window: a name already taken brings the
// input back under the "Recording already exists" box; while the box is up it has
// the keyboard, and once it is closed the input's line has it again, so typing
// goes into it without a click; it holds the name typed, and so it does after a
// name the folder refuses. On a share without links the clip is renamed at once,
// and clips that a kill cut short are kept under visible names at the next start.
#include <QLineEdit>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/widgets/program_window_fixture.h"
#include "app/widgets/stations_import.h"
#include "player/widgets/panel_buttons.h"
#include "support/child_process.h"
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
    EXPECT_EQ(line()->text(), "taken");
    EXPECT_EQ(QApplication::focusWidget(), line());
    QTest::keyClicks(QApplication::focusWidget(), "_x");
    EXPECT_EQ(line()->text(), "taken_x");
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

// The output stage's recorder in a child process of its own, killed (SIGKILL)
// while it records ("midway") or as its closed clip takes its name
// ("before-name"); the frames it wrote.
long frames_of_a_killed_clip(const std::string& mode, const fs::path& folder, int channels) {
    const auto child = brellix::test::run_child_to_end(
        {brellix::test::own_program_folder() + "/clip_kill_probe", mode, folder.string(), std::to_string(channels)}, {});
    EXPECT_EQ(child.exit_code, -1) << "not killed: " << child.standard_output;
    const auto at = child.standard_output.find("frames ");
    return at == std::string::npos ? 0 : std::stol(child.standard_output.substr(at + 7));
}

// Clips that a kill cut short, one while it recorded and one after it closed,
// before it took its name, are the user's only copy: the next start keeps both
// under visible names, whole and readable, and says so; the half-written file of
// another writer's kill goes.
TEST_F(ProgramClipNameTest, ClipsThatAKillCutShortAreKeptUnderVisibleNamesAtTheNextStart) {
    const fs::path clips = home / "clips";
    fs::create_directory(clips);
    ASSERT_TRUE(store->update("csv_folder", clips.string()));
    const long midway = frames_of_a_killed_clip("midway", clips, 1);
    const long before_name = frames_of_a_killed_clip("before-name", clips, 2);
    ASSERT_GT(midway, 0);
    ASSERT_GT(before_name, midway);
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path half_written = clips / (".brellix-" + std::to_string(gone) + "-Kil1ed.tmp");
    brellix::test::write_file(half_written, "half a sidecar");
    brellix::test::write_file(clips / "kept.wav", "a clip");
    ASSERT_EQ(std::distance(fs::directory_iterator(clips), fs::directory_iterator()), 4);

    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box().first == "Recordings recovered"; }, 10000)) << box().second;
    const fs::path first = clips / "0531kHz__20240131_210509-recovered.wav";
    const fs::path second = clips / "0531kHz__20240131_210509-recovered-2.wav";
    EXPECT_NE(box().second.find("left unfinished are kept as:\n"), std::string::npos) << box().second;
    EXPECT_NE(box().second.find(first.string()), std::string::npos) << box().second;
    EXPECT_NE(box().second.find(second.string()), std::string::npos) << box().second;
    std::map<int, sf_count_t> frames_by_channels;
    for (const fs::path& clip : {first, second}) {
        SF_INFO info{};
        SNDFILE* file = sf_open(clip.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << clip << ": " << sf_strerror(nullptr);
        sf_close(file);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        frames_by_channels[info.channels] = info.frames;
    }
    EXPECT_EQ(frames_by_channels, (std::map<int, sf_count_t>{{1, midway}, {2, before_name}}));
    EXPECT_FALSE(fs::exists(half_written));
    EXPECT_EQ(brellix::test::read_file(clips / "kept.wav"), "a clip");
    EXPECT_EQ(std::distance(fs::directory_iterator(clips), fs::directory_iterator()), 3);
}

// The clip folder follows the data file opened (the default clip folder is the
// data file's): one killed while it recorded beside another data file than the
// one the start knew is kept once that file is opened.
TEST_F(ProgramClipNameTest, AClipKilledBesideAnotherDataFileIsKeptWhenThatFileIsOpened) {
    const fs::path night = home / "night";
    fs::create_directory(night);
    const std::string data_file = imported_stations(night);
    ASSERT_FALSE(data_file.empty());
    ASSERT_GT(frames_of_a_killed_clip("midway", night, 1), 0);
    start();
    run_for(300ms);
    EXPECT_EQ(box().first, "");
    window().load_callback(data_file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box().first == "Recording recovered"; }, 30000)) << box().second;
    EXPECT_TRUE(fs::exists(night / "0531kHz__20240131_210509-recovered.wav"));
}

// A clip folder on a share that hangs: the rename of a left clip waits until
// the share answers again.
std::atomic<bool> share_answers{false};
int rename_on_a_hanging_share(const char* from, const char* to) {
    for (int waited = 0; !share_answers && waited < 1000; ++waited) std::this_thread::sleep_for(10ms);
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// The clip folder is tidied off the window's thread: a share that hangs holds
// neither the start nor the window, and the box comes once the share answers.
TEST_F(ProgramClipNameTest, AClipFolderThatHangsHoldsNeitherTheStartNorTheWindow) {
    const fs::path clips = home / "clips";
    fs::create_directory(clips);
    ASSERT_TRUE(store->update("csv_folder", clips.string()));
    ASSERT_GT(frames_of_a_killed_clip("midway", clips, 1), 0);
    share_answers = false;
    const brellix::test::NoReplaceMoveCallsFor share({rename_on_a_hanging_share, brellix::test::refuse_link});
    start();
    run_for(300ms);
    EXPECT_EQ(box().first, "");
    share_answers = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return box().first == "Recording recovered"; }, 10000));
    EXPECT_EQ(box().second, "A recording that an earlier run of the program left unfinished is kept as " +
                                (clips / "0531kHz__20240131_210509-recovered.wav").string() + ".");
}

// exFAT through FUSE refuses "WWV 12:00" with an ENOENT of the rename, after the
// EINVAL of the no-replace rename and the EPERM of a link: said as a name the
// folder cannot take, and the input comes back holding what was typed, so that
// one character mends it.
TEST_F(ProgramClipNameTest, ANameTheFolderRefusesIsSaidAndTheInputKeepsItToBeMended) {
    const brellix::test::ExfatThroughFuse file_system;
    ASSERT_NO_FATAL_FAILURE(record_a_clip());
    const fs::path recorded = *window().player().clips().recording_filepath();
    line()->setText("WWV 12:00");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(box(), (std::pair<std::string, std::string>{
                         "Error", "The name \"WWV 12:00\" cannot be used in this folder.\nTry again with a different "
                                  "name."}));
    press(window().message_box_popup(), "message_box_button1");
    run_for(200ms);
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(line()->text(), "WWV 12:00");
    EXPECT_TRUE(fs::exists(recorded));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == line(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(type(Qt::Key_Left));
    ASSERT_NO_FATAL_FAILURE(type(Qt::Key_Left));
    ASSERT_NO_FATAL_FAILURE(type(Qt::Key_Backspace));
    ASSERT_NO_FATAL_FAILURE(type(Qt::Key_Return));
    EXPECT_EQ(window().player().clips().recording_last_filename(), "WWV 1200.wav");
    EXPECT_TRUE(fs::exists(home / "WWV 1200.wav"));
    EXPECT_FALSE(fs::exists(recorded));
}

}  // namespace
}  // namespace brellix::app
