// The program's Load and Import buttons open its choosers: a data file picked in
// the file browser opens, and recordings picked in the import dialog's "Select..."
// (file browser, then the multi-file list) are imported and the new data file
// opens.

#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "analysis/import_test_support.h"
#include "app/widgets/program_window_fixture.h"
#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/import_dialog.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "support/bench_support.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

// 40 channels from 500 kHz, one row a minute for 60 minutes.
void write_data_file(const fs::path& path) {
    test::write_synthetic_data_file(path, test::minute_rows_data_file(40, 500, 60, path.parent_path().string()));
}

struct WindowChoosersTest : ProgramWindowTest {
    int loads = 0;
    void start_counting_loads() {
        start();
        window().set_on_loaded([this] { ++loads; });
    }
};

TEST_F(WindowChoosersTest, LoadPicksADataFileInTheBrowserAndItOpens) {
    const fs::path path = home / "night.brx";
    write_data_file(path);
    ASSERT_TRUE(store->update("csv_folder", home.path().string()));
    start_counting_loads();
    QTest::mouseClick(window().widgets().button_load, Qt::LeftButton);
    auto* browser = topmost<dialogs::FileBrowserDialog>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(window().popups().topmost()->options().title, "Load Brellix project");
    auto* listing = browser->findChild<QListWidget*>("filechooser");
    const auto items = listing->findItems("night.brx", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const QPoint at = listing->visualItemRect(items[0]).center();
    QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(listing->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 10000)) << box().second;
    ASSERT_NE(window().loaded_data(), nullptr);
    EXPECT_EQ(fs::path(*window().loaded_data()->load_path), path);
    EXPECT_EQ(window().settings().csv_folder, home.path().string());
}

TEST_F(WindowChoosersTest, ImportPicksThreeRecordingsInTheMultiFileListAndImportsThem) {
    const fs::path recordings = home / "recordings";
    fs::create_directory(recordings);
    for (int i = 0; i < 3; ++i)
        test::write_quiet_recording(recordings / ("band" + std::to_string(i) + ".wav"),
                                    utc_time(2024, 3, 1, 20, 0) + std::chrono::seconds(30 * i), 30);
    test::write_quiet_recording(recordings / "other.wav", utc_time(2024, 3, 2, 20, 0), 5);
    ASSERT_TRUE(store->update("import_path", recordings.string()));
    start_counting_loads();

    // The Import button opens the import dialog; its "Select..." the file browser
    // in the kept folder, whose "List" opens the multi-file list.
    QTest::mouseClick(window().widgets().button_import, Qt::LeftButton);
    auto* dialog = topmost<dialogs::ImportDialog>();
    ASSERT_NE(dialog, nullptr);
    press(dialog, "button_select");
    auto* browser = topmost<dialogs::FileBrowserDialog>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(window().popups().topmost()->options().title, "Import SDR recordings to Brellix");
    press(browser, "button_list");
    auto* list = topmost<dialogs::MultiFileDialog>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lines().size(), 4u);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(list->lines()[static_cast<std::size_t>(i)], Qt::LeftButton);
    QTest::mouseClick(list->findChild<QPushButton*>("btn_finish"), Qt::LeftButton);
    QApplication::processEvents();

    // Back in the import dialog with the list as its source.
    ASSERT_EQ(topmost<dialogs::ImportDialog>(), dialog);
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("source")->text().isEmpty());
    press(dialog, "button_import");

    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 60000)) << box().second;
    const DataContainer* loaded = window().loaded_data();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(fs::path(*loaded->load_path).parent_path(), recordings);
    ASSERT_TRUE(loaded->import_path.is_array());
    ASSERT_EQ(loaded->import_path.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fs::path(loaded->import_path[static_cast<std::size_t>(i)].get<std::string>()).filename(),
                  "band" + std::to_string(i) + ".wav");
    EXPECT_EQ(loaded->file_list.size(), 4u);  // three recordings and the end entry
    EXPECT_EQ(window().settings().import_path.size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().popups().empty(); }, 5000)) << box().second;
}

}  // namespace
}  // namespace brellix::app
