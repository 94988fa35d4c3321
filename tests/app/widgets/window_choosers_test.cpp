// The window's Load and Import buttons open the program's choosers: a data file
// picked in the file browser opens, and recordings picked in the multi-file list
// are imported and the new data file opens.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "analysis/import_test_support.h"
#include "app/browser_import.h"
#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "app/widgets/window_choosers.h"
#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/bench_support.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// 40 channels from 500 kHz, one row a minute for 60 minutes.
void write_data_file(const fs::path& path) {
    test::write_synthetic_data_file(path, test::minute_rows_data_file(40, 500, 60, path.parent_path().string()));
}

struct WindowChoosersTest : ::testing::Test {
    test::TempDir dir;
    MemoryPreferences store;
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    std::unique_ptr<ChooserFileBrowser> file_browser;
    std::unique_ptr<BrowserImportDialog> import_dialog;
    std::unique_ptr<MainWindow> window;
    int loads = 0;

    void start() {
        MainWindowServices s;
        s.preferences = &store;
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        file_browser = std::make_unique<ChooserFileBrowser>(s.dialog_host);
        import_dialog = std::make_unique<BrowserImportDialog>(s.dialog_host);
        fakes.file_browser = file_browser.get();
        fakes.import_dialog = import_dialog.get();
        store.entries["update_check"] = "no";
        window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
        window->set_on_loaded([this] { ++loads; });
        window->resize(1280, 850);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->started(); }, 5000));
    }

    template <typename Content>
    Content* topmost() const {
        Popup* top = window->popups().topmost();
        return top == nullptr ? nullptr : dynamic_cast<Content*>(top->content());
    }
    std::string box_text() const {
        Popup* popup = window->message_box_popup();
        return popup == nullptr ? "" : popup->findChild<QLabel*>("message_box_text")->text().toStdString();
    }
};

TEST_F(WindowChoosersTest, LoadPicksADataFileInTheBrowserAndItOpens) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    store.entries["csv_folder"] = dir.path().string();
    start();
    QTest::mouseClick(window->widgets().button_load, Qt::LeftButton);
    auto* browser = topmost<dialogs::FileBrowserDialog>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(window->popups().topmost()->options().title, "Load quarvel project");
    auto* listing = browser->findChild<QListWidget*>("filechooser");
    QListWidgetItem* item = nullptr;
    for (int row = 0; row < listing->count(); ++row)
        if (listing->item(row)->text() == "night.brx") item = listing->item(row);
    ASSERT_NE(item, nullptr);
    const QPoint at = listing->visualItemRect(item).center();
    QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(listing->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 10000)) << box_text();
    ASSERT_NE(window->loaded_data(), nullptr);
    EXPECT_EQ(fs::path(*window->loaded_data()->load_path), path);
    EXPECT_EQ(window->settings().csv_folder, dir.path().string());
}

TEST_F(WindowChoosersTest, ImportPicksThreeRecordingsInTheMultiFileListAndImportsThem) {
    const fs::path recordings = dir / "recordings";
    fs::create_directory(recordings);
    for (int i = 0; i < 3; ++i)
        test::write_quiet_recording(recordings / ("band" + std::to_string(i) + ".wav"),
                                    utc_time(2024, 3, 1, 20, 0) + std::chrono::seconds(30 * i), 30);
    test::write_quiet_recording(recordings / "other.wav", utc_time(2024, 3, 2, 20, 0), 5);
    store.entries["import_path"] = recordings.string();
    start();
    QTest::mouseClick(window->widgets().button_import, Qt::LeftButton);
    auto* browser = topmost<dialogs::FileBrowserDialog>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(window->popups().topmost()->options().title.toStdString(), kImportBrowserTitle);
    QTest::mouseClick(browser->findChild<QPushButton*>("button_list"), Qt::LeftButton);
    auto* list = topmost<dialogs::MultiFileDialog>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lines().size(), 4u);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(list->lines()[static_cast<std::size_t>(i)], Qt::LeftButton);
    QTest::mouseClick(list->findChild<QPushButton*>("btn_finish"), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 60000)) << box_text();
    const DataContainer* loaded = window->loaded_data();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(fs::path(*loaded->load_path).parent_path(), recordings);
    ASSERT_TRUE(loaded->import_path.is_array());
    EXPECT_EQ(loaded->import_path.size(), 3u);
    EXPECT_EQ(loaded->file_list.size(), 4u);  // three recordings and the end entry
    EXPECT_EQ(window->settings().import_path.size(), 3u);
    EXPECT_TRUE(window->popups().empty());
}

}  // namespace
}  // namespace brellix::app
