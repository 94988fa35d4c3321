// The window's Import through the import dialog: a method configured in its
// dialog, the import run on a generated recording, and the data file compared
// with the one batch mode writes afterwards from the settings the window kept.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "analysis/import_test_support.h"
#include "app/fake_window_seams.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "app/widgets/window_choosers.h"
#include "app/widgets/window_import_dialog.h"
#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/import_dialog.h"
#include "dialogs/widgets/method_config_dialog.h"
#include "platform/widgets/qt_scheduler.h"
#include "stations/qth_container.h"
#include "support/child_process.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"
#include "view/widgets/toggle_row.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Looks in the folder itself, not below it, and returns the files in no particular order. The test
// therefore checks that there is exactly one before it takes the first.
std::vector<fs::path> data_files(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == ".brx") found.push_back(item.path());
    return found;
}

// Gives null both when no popup is open and when the topmost one holds another kind of content, so
// a single null check covers both.
template <typename Content>
Content* topmost(MainWindow& window) {
    Popup* top = window.popups().topmost();
    return top == nullptr ? nullptr : dynamic_cast<Content*>(top->content());
}

// A failed ASSERT returns only from this helper. The test is marked as failed but goes on with its
// next line.
void press(const QWidget* parent, const char* id) {
    auto* button = parent->findChild<QPushButton*>(id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Goes the whole way twice: first by clicks through the window, then as a batch run in a child
// process that gets the method's settings only from the preferences file. Equal output shows that
// the window kept everything the import depends on.
TEST(WindowImportDialog, TheConfiguredImportWritesTheDataFileBatchModeWrites) {
    test::TempDir home;
    // The batch run later gets this home as its HOME, so the preferences and locations have to lie
    // in the .brellix folder beneath it to be found.
    const fs::path program_folder = home / ".brellix";
    const fs::path recordings = home / "recordings";
    fs::create_directories(program_folder);
    fs::create_directories(recordings);
    // 30 s with a line every 2.5 s: the ten rows an import needs at least.
    test::write_quiet_recording(recordings / "band.wav", utc_time(2024, 3, 1, 20, 0), 30);
    QthContainer locations(program_folder / "qth.json");
    ASSERT_TRUE(locations.add_qth_entry("Home", "4711"));

    std::unique_ptr<PreferenceStore> store = open_preference_file(program_folder.string(), "preferences.py");
    ASSERT_TRUE(store->update("update_check", "no"));
    // The kept source is the parent of the recordings folder, so that the browser opens where
    // "recordings" is an entry to pick.
    ASSERT_TRUE(store->update("import_path", home.path().string()));
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    int loads = 0;
    {
        // The window and its choosers live only inside this block and are gone before the files
        // are compared. The store, the locations and the load counter lie outside it because the
        // window uses them until its end.
        MainWindowServices s;
        s.preferences = store.get();
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        // Both choosers need the dialog host before the services are moved into the window. Being
        // declared before the window, they also outlive it, which the plain pointers in the fakes
        // rely on.
        ChooserFileBrowser file_browser(s.dialog_host);
        WindowImportDialog import_dialog(s.dialog_host, &locations);
        fakes.file_browser = &file_browser;
        fakes.import_dialog = &import_dialog;
        MainWindow window(std::move(s), fakes.seams());
        window.set_on_loaded([&loads] { ++loads; });
        window.resize(1280, 850);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.started(); }, 5000));

        QTest::mouseClick(window.widgets().button_import, Qt::LeftButton);
        auto* dialog = topmost<dialogs::ImportDialog>(window);
        ASSERT_NE(dialog, nullptr);
        // "Select..." opens the program's browser in the kept source (a typed path
        // counts only for the import); a folder picked there becomes the source.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("source")->text().toStdString(), home.path().string());
        dialog->findChild<QLineEdit*>("source")->setText("typed, not taken by the browser");
        press(dialog, "button_select");
        auto* browser = topmost<dialogs::FileBrowserDialog>(window);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(window.popups().topmost()->options().title, "Import SDR recordings to Brellix");
        auto* listing = browser->findChild<QListWidget*>("filechooser");
        ASSERT_NE(listing, nullptr);
        // Finding this entry also shows that the browser ignored the typed text, since
        // "recordings" is listed only in the kept folder.
        const auto items = listing->findItems("recordings", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list widget.
        QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, listing->visualItemRect(items[0]).center());
        press(browser, "button_folder");
        // Handles events still waiting after the pick, so that the browser is off the stack before
        // the import dialog is expected on top again.
        QApplication::processEvents();
        ASSERT_EQ(topmost<dialogs::ImportDialog>(window), dialog);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("source")->text().toStdString(), recordings.string());
        press(dialog, "method_config_1");
        auto* config = topmost<dialogs::MethodConfigDialog>(window);
        ASSERT_NE(config, nullptr);
        // The choices in this dialog are kept as an interval of 2500 ms, which is 60000 / 2500 =
        // 24 measurements a minute. Both numbers are checked in the kept parameters below.
        QTest::mouseClick(config->toggle_row(dialogs::ToggleRowKind::VideoResolution)->button(4), Qt::LeftButton);
        QTest::mouseClick(config->toggle_row(dialogs::ToggleRowKind::FftSamples)->button(0), Qt::LeftButton);
        config->input("edit_contrast_min")->setText("6");
        // Entered out of order on purpose of the check: the list is kept sorted as 990, 1000, and
        // as numbers rather than text.
        config->input("edit_hide_channels")->setText("1000, 990");
        press(config, "button_save");
        press(dialog, "button_import");

        ASSERT_TRUE(QTest::qWaitFor([&loads] { return loads == 1; }, 60000));
        EXPECT_EQ(window.settings().import_path, recordings.string());
        EXPECT_EQ(window.settings().import_method, "f10k");
        // No location was picked in the dialog, so the only entry of the container has to be the
        // one used. The batch run names the same entry as "Home".
        EXPECT_EQ(window.settings().import_qth_uuid, locations.qth_list()[0]->uuid_text());
        // Only what differs from the defaults is kept.
        EXPECT_EQ(window.settings().import_parameters["f10k"],
                  nlohmann::ordered_json({{"time_interval_ms", 2500}, {"measurements_per_minute", 24},
                                          {"contrast_minimum_10k", 6},
                                          {"hidden_channels_10k_khz", {990, 1000}}}));
        window.close();
        window.close();
        // The window need not vanish within the close calls, so the test lets events run until it
        // is hidden.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 3000));
    }
    std::vector<fs::path> written = data_files(recordings);
    ASSERT_EQ(written.size(), 1u);
    const std::string from_window = test::read_file(written[0]);
    const fs::path name = written[0].filename();
    // The dialog's settings reached the file.
    EXPECT_NE(from_window.find("\"contrast_minimum\": 6,"), std::string::npos);
    EXPECT_NE(from_window.find("\"hidden_channels_khz\": [990, 1000]"), std::string::npos);
    // Moved out of the recordings folder so that the batch run starts with the recording alone and
    // can use the same file name. The one data file found there afterwards must then be its own.
    fs::rename(written[0], home / "from_window.brx");

    // Batch mode reads the kept settings from the preferences file the window wrote.
    const test::ChildResult batch = test::run_child(
        {test::own_program_folder() + "/brellix", "-import=f10k,path=" + recordings.string() + ",qth=Home"},
        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(batch.exit_code, 0) << batch.standard_output;
    written = data_files(recordings);
    ASSERT_EQ(written.size(), 1u) << batch.standard_output;
    EXPECT_EQ(written[0].filename(), name);
    // The whole text is compared, so a setting lost on the way through the preferences file fails
    // here, and so does any value that changes from one run to the next.
    EXPECT_EQ(test::read_file(written[0]), from_window);
}

}  // namespace
}  // namespace brellix::app
