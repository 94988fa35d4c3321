// The user's own files in the program's window: a viewing state that cannot be
// read is set aside before anything can be written over it and the user is told
// where, and a FIFO at the name of a store, a sidecar or a data file is refused
// with a message, never waited on.

#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "app/widgets/program_window/program_window_fixture.h"
#include "logbook/logbook_container.h"
#include "model/info_data.h"
#include "platform/osapi_directories.h"
#include "stations/database_panel.h"
#include "stations/qth_container.h"
#include "support/bench_support.h"
#include "support/damaged_files.h"
#include "support/hang_watchdog.h"
#include "support/temp_dir.h"
#include "support/watched_fifos.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

fs::path sidecar_of(const fs::path& data_file) {
    fs::path sidecar = data_file;
    return sidecar.replace_extension(".bri");
}

// A data file of a few channels from 500 kHz; no recordings are needed to show it.
fs::path write_data_file(const fs::path& path) {
    test::write_synthetic_data_file(path, test::minute_rows_data_file(40, 500, 60, path.parent_path().string()));
    return path;
}

// A viewing state worth keeping: bookmarks and the phasing of a frequency.
void write_viewing_state(const fs::path& data_file) {
    InfoData info;
    info.load(sidecar_of(data_file).string());
    info.set_active_analysis("analysis_10k");
    info.get_bookmark_list("analysis_10k").push_back(600);
    info.get_bookmark_list("analysis_10k").push_back(700);
    info.set_phasing_data(600, 40, "A");
    info.save();
}

struct UserFiles : ProgramWindowTest {
    // Until `count` data files have loaded and the box `title` is on show.
    bool wait_for_box(const MainWindow& window, int count) {
        return QTest::qWaitFor([&] { return loads >= count && window.message_box_popup() != nullptr; }, 30000);
    }
    static void dismiss(const MainWindow& window) {
        Popup* box = window.message_box_popup();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() == nullptr; }, 5000));
    }
    // The texts of the boxes shown, each dismissed, until `count` data files have
    // loaded and nothing is on show.
    std::vector<std::string> boxes_until_loaded(const MainWindow& window, int count) {
        std::vector<std::string> texts;
        const auto box_or_loaded = [&] {
            return window.message_box_popup() != nullptr || (loads >= count && window.popups().empty());
        };
        while (QTest::qWaitFor(box_or_loaded, 30000) && window.message_box_popup() != nullptr) {
            Popup* box = window.message_box_popup();
            texts.push_back(box_text(window));
            // The next box may be on show at once.
            QTest::mouseClick(box->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return window.message_box_popup() != box; }, 5000)) break;
        }
        return texts;
    }
};

// A sidecar with its last "}" missing, and one larger than any sidecar: before,
// the file opened with a fresh state that no longer knew its sidecar had failed
// to load, and the next save (another load, the close) wrote over the bookmarks
// and phasing with an empty state.
TEST_F(UserFiles, AViewingStateThatCannotBeReadIsSetAsideBeforeAnythingIsWrittenOverIt) {
    const fs::path truncated = write_data_file(home / "data" / "truncated.brx");
    write_viewing_state(truncated);
    std::string text = test::read_file(sidecar_of(truncated));
    ASSERT_EQ(text.back(), '}');
    text.pop_back();
    test::write_file(sidecar_of(truncated), text);

    const fs::path huge = write_data_file(home / "data" / "huge.brx");
    write_viewing_state(huge);
    fs::resize_file(sidecar_of(huge), kMaxSidecarBytes + 1);

    const auto aside = [](const fs::path& data_file) { return sidecar_of(data_file).string() + ".unreadable"; };
    mode.start_file = truncated.string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_for_box(window, 1));
        std::string shown = box_text(window);
        EXPECT_TRUE(shown.starts_with("The viewing state in " + sidecar_of(truncated).string() + " could not be read ("))
            << shown;
        EXPECT_TRUE(shown.ends_with("the file opens without it.\nIt was set aside as " + aside(truncated) + "."))
            << shown;
        // Aside at once, not only once something is saved.
        EXPECT_EQ(test::read_file(aside(truncated)), text);
        EXPECT_FALSE(fs::exists(sidecar_of(truncated)));
        dismiss(window);

        // Loading another file saves the first one's (fresh) state, then reads the
        // second one's sidecar, which is far too large.
        window.load_callback(huge.string());
        ASSERT_TRUE(wait_for_box(window, 2));
        shown = box_text(window);
        EXPECT_NE(shown.find("(over 1024 MiB): File too large"), std::string::npos) << shown;
        EXPECT_TRUE(shown.ends_with("\nIt was set aside as " + aside(huge) + ".")) << shown;
        dismiss(window);
    });
    // After the close: the unreadable files are there as they were, beside the
    // new state, and nothing else was made.
    EXPECT_EQ(test::read_file(aside(truncated)), text);
    EXPECT_EQ(fs::file_size(aside(huge)), kMaxSidecarBytes + 1);
    for (const fs::path& data_file : {truncated, huge}) {
        InfoData saved;
        ASSERT_NO_THROW(saved.load(sidecar_of(data_file).string())) << data_file;
        EXPECT_TRUE(saved.get_bookmark_list("analysis_10k").empty());
    }
    EXPECT_EQ(test::folder_names(home / "data"),
              (std::vector<std::string>{"huge.bri", "huge.bri.unreadable", "huge.brx", "truncated.bri",
                                        "truncated.bri.unreadable", "truncated.brx"}));
}

// A viewing state that cannot be read and cannot be set aside, as every name for
// it is taken: the box says so, it stays as it is, and the save on loading the
// next file says it cannot write it. That next file has a name of 248
// characters, too long to take ".unreadable" at the end (255 bytes at most): its
// unreadable viewing state is set aside under its name cut short. Before, the
// search for a free name took "too long" for "taken" and never ended, and the
// window hung in the load.
TEST_F(UserFiles, AViewingStateIsSetAsideUnderAShorterNameOrLeftAsItIsWhereNoNameIsFree) {
    const test::HangWatchdog watchdog("loading a data file whose viewing state cannot be set aside as it is named");
    const fs::path full = write_data_file(home / "data" / "full.brx");
    test::write_file(sidecar_of(full), "not json");
    const std::string full_aside = sidecar_of(full).string() + ".unreadable";
    test::write_file(full_aside, "");
    for (int n = 1; n < 1000; ++n) test::write_file(full_aside + "." + std::to_string(n), "");

    const std::string stem = "long-night-" + std::string(244 - 11, 'n');
    const fs::path long_named = write_data_file(home / "data" / (stem + ".brx"));
    ASSERT_EQ(long_named.filename().string().size(), 248u);
    write_viewing_state(long_named);
    std::string text = test::read_file(sidecar_of(long_named));
    text.pop_back();
    test::write_file(sidecar_of(long_named), text);
    const std::string long_aside = (home / "data" / (stem.substr(0, 240) + ".bri.unreadable")).string();

    const std::string not_kept = "the unreadable sidecar " + sidecar_of(full).string() +
                                 " could not be kept aside: no free name is left for it (.unreadable to "
                                 ".unreadable.999 are taken)";
    mode.start_file = full.string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_for_box(window, 1));
        EXPECT_TRUE(box_text(window).ends_with("the file opens without it.\nIt could not be set aside (" + not_kept +
                                               ") and is left as it is; the viewing state of this session is not saved."))
            << box_text(window);
        dismiss(window);

        window.load_callback(long_named.string());
        const std::vector<std::string> shown = boxes_until_loaded(window, 2);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "The viewing state of the data file could not be saved: " + not_kept);
        EXPECT_TRUE(shown[1].starts_with("The viewing state in " + sidecar_of(long_named).string() + " could not be read ("))
            << shown[1];
        EXPECT_TRUE(shown[1].ends_with("the file opens without it.\nIt was set aside as " + long_aside + "."))
            << shown[1];
        EXPECT_EQ(test::read_file(long_aside), text);
    });
    EXPECT_EQ(test::read_file(sidecar_of(full)), "not json");
    EXPECT_FALSE(fs::exists(full_aside + ".1000"));
    EXPECT_EQ(test::read_file(long_aside), text);
    InfoData saved;
    ASSERT_NO_THROW(saved.load(sidecar_of(long_named).string()));
    EXPECT_TRUE(saved.get_bookmark_list("analysis_10k").empty());
}

// A FIFO that nobody writes to, at the name of the receiving locations, the
// logbook, the station list, a sidecar and a data file: each is refused with a
// message and the window goes on; a reader that waited on one would be let go
// by the watchdog and named.
TEST_F(UserFiles, FifosAtTheNamesOfTheUsersFilesAreRefusedWithAMessage) {
    const fs::path data_file = write_data_file(home / "data" / "night.brx");
    const fs::path fifo_data_file = home / "data" / "fifo.brx";
    // The stores of the process are read anew, from this test's folder (the
    // station list too: an earlier test of the run may have read one).
    reset_qth_container_for_testing();
    reset_logbook_container_for_testing();
    stations::forget_station_list_of_the_run_for_testing();
    test::WatchedFifos fifos({get_qth_list_path(), get_logbook_path(), get_turtle_path(), sidecar_of(data_file),
                              fifo_data_file});
    run([&](MainWindow& window) {
        // The locations are read at the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 10000));
        EXPECT_TRUE(box_text(window).starts_with("The receiving locations file " + get_qth_list_path() +
                                                 " cannot be read (Not a regular file).\nIt is left as it is;"))
            << box_text(window);
        dismiss(window);

        window.load_callback(data_file.string());
        ASSERT_TRUE(wait_for_box(window, 1));
        EXPECT_EQ(box_text(window), "The viewing state in " + sidecar_of(data_file).string() +
                                        " could not be read (cannot read the sidecar: cannot read " +
                                        sidecar_of(data_file).string() +
                                        ": Not a regular file); the file opens without it.\nIt was set aside as " +
                                        sidecar_of(data_file).string() + ".unreadable.");
        dismiss(window);

        QTest::mouseClick(window.findChild<QPushButton*>("button_logbook"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 5000));
        EXPECT_EQ(box_text(window), "Failed to read " + get_logbook_path() + " (Not a regular file)");
        dismiss(window);

        QTest::mouseClick(window.findChild<QPushButton*>("button_database"), Qt::LeftButton);
        QLabel* problem = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (problem = window.findChild<QLabel*>("list_problem")) != nullptr; },
                                    5000));
        EXPECT_NE(problem->text().toStdString().find(get_turtle_path() + ": Not a regular file"), std::string::npos)
            << problem->text().toStdString();
        QTest::mouseClick(window.findChild<QPushButton*>("button_database"), Qt::LeftButton);

        window.load_callback(fifo_data_file.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 10000));
        EXPECT_NE(box_text(window).find(fifo_data_file.string()), std::string::npos) << box_text(window);
        dismiss(window);
    });
    EXPECT_TRUE(fifos.released().empty()) << "a reader waited on " << fifos.released().front();
    // None of them was written over: the FIFOs stay, the sidecar's is set aside.
    for (const fs::path& path : {fs::path(get_qth_list_path()), fs::path(get_logbook_path()),
                                 fs::path(get_turtle_path()), fifo_data_file})
        EXPECT_TRUE(fs::is_fifo(path)) << path;
    EXPECT_TRUE(fs::is_fifo(sidecar_of(data_file).string() + ".unreadable"));
}

}  // namespace
}  // namespace brellix::app
