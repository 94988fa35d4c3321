/*
 * Drives the file browser through its real widgets on a temporary folder tree and checks what its
 * callback receives. Most tests open it with open(), which records the answer in the fixture; the
 * one for places builds its own request. The selection and the folder shown are separate states:
 * the path line can move the listing while an earlier selection stays, and the answer carries both
 * a selection and a folder.
 */
#include "dialogs/widgets/file_browser_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "chooser_widgets_fixture.h"
#include "dialogs/widgets/file_list_view.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "support/test_dialog_host.h"

namespace brellix::dialogs {
namespace {

namespace fs = std::filesystem;

// The selection holds either one path or a list of paths, and std::get throws if a test asks for
// the wrong kind. popups_closed is recorded inside the callback, because a check made afterwards
// could not tell which came first.
struct Answer {
    FileSelection selection;
    std::string folder;
    bool popups_closed = false;
};

struct FileBrowserDialogTest : ::testing::Test {
    brellix::test::TestDialogHost host;
    brellix::test::TempDir dir;
    std::string root;
    std::optional<Answer> answer;
    // Counted apart from the answer, since a second call would simply overwrite the stored one.
    int answers = 0;

    void SetUp() override {
        // The names exercise the sorting and the filter. The file system must tell "a.wav" from
        // "A.wav", or the expected listing loses an entry.
        for (const char* name : {"B.wav", "a.wav", "A.wav", "file10.wav", "file2.wav", "notes.txt"})
            brellix::test::write_file(dir / name, "x");
        fs::create_directory(dir / "zz");
        // Must come before make_recording_folder, which writes into the folder without creating
        // it.
        fs::create_directory(dir / "recordings");
        test::make_recording_folder(dir.path() / "recordings");
        // The temporary path may lead through a symbolic link; the tests compare paths as text, so
        // they need the resolved form.
        root = fs::canonical(dir.path()).string();
    }

    // The start may be a folder or a file; a file opens the folder that holds it.
    FileBrowserDialog* open(std::string_view mode, std::string start) {
        BrowserRequest request;
        request.dialog_mode = std::string(mode);
        request.title = "Select recordings";
        request.action_names = {"Select file", "Select folder"};
        request.paths = std::move(start);
        request.file_filters = {"*.wav", "*.WAV"};
        return show_file_browser(host, request, [this](const FileSelection& selection, const std::string& folder) {
            ++answers;
            answer = Answer{selection, folder, host.popups().empty()};
        });
    }
    FileListView* listing(FileBrowserDialog* dialog) { return dialog->findChild<FileListView*>("filechooser"); }
    // Gives null for a button the dialog does not have, which a test below uses to show that file
    // mode offers no folder button.
    QPushButton* button(FileBrowserDialog* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    std::string at(const std::string& name) const { return root + "/" + name; }
};

TEST_F(FileBrowserDialogTest, LayoutOfTheListModeAndTheFolderResultOfASelectedFile) {
    FileBrowserDialog* dialog = open(DialogMode::FILEORLISTORFOLDER, root);
    const Popup* popup = host.popups().topmost();
    EXPECT_EQ(popup->size(), QSize(1080, 720));  // 0.9 of the window
    EXPECT_EQ(popup->options().title, "Select recordings");
    EXPECT_FALSE(popup->options().auto_dismiss);
    QStringList row;
    for (auto* b : dialog->findChild<QWidget*>("button_box")->findChildren<QPushButton*>()) row << b->text();
    // The request names two actions; the dialog itself puts the button for multiple files between
    // them.
    EXPECT_EQ(row, (QStringList{"Cancel", "Select file", "Select multiple files", "Select folder"}));
    EXPECT_FALSE(button(dialog, "button_file")->isEnabled());
    EXPECT_FALSE(button(dialog, "button_folder")->isEnabled());
    QStringList names;
    for (int i = 0; i < listing(dialog)->count(); ++i) names << listing(dialog)->item(i)->text();
    // Folders come before files, and names sort by character code: capitals come first, and
    // "file10" precedes "file2" because 1 is less than 2. The filter removes notes.txt.
    EXPECT_EQ(names, (QStringList{"..", "recordings", "zz", "A.wav", "B.wav", "a.wav", "file10.wav", "file2.wav"}));
    test::grab_topmost(host.popups(), "file_browser");

    test::click_item(listing(dialog), test::item_named(listing(dialog), "B.wav"));
    // Selecting a file leaves the folder in the path line. It also enables the folder action,
    // which then returns the folder that holds the file.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("ti_pathname")->text().toStdString(), root);
    EXPECT_TRUE(button(dialog, "button_file")->isEnabled());
    EXPECT_TRUE(button(dialog, "button_folder")->isEnabled());
    QTest::mouseClick(button(dialog, "button_folder"), Qt::LeftButton);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(std::get<std::string>(answer->selection), root);
    EXPECT_EQ(answer->folder, root);
    EXPECT_TRUE(answer->popups_closed);
}

TEST_F(FileBrowserDialogTest, CancelClosesWithoutAnswer) {
    FileBrowserDialog* dialog = open(DialogMode::FILE, root);
    QTest::mouseClick(button(dialog, "button_cancel"), Qt::LeftButton);
    EXPECT_TRUE(host.popups().empty());
    // Cancel is silent: the callback is not called with an empty answer.
    EXPECT_EQ(answers, 0);
}

TEST_F(FileBrowserDialogTest, DoubleClicksOpenFoldersAndSubmitFiles) {
    FileBrowserDialog* dialog = open(DialogMode::FILE, at("a.wav"));
    EXPECT_EQ(button(dialog, "button_folder"), nullptr);
    test::click_item(listing(dialog), test::item_named(listing(dialog), "zz"), true);
    EXPECT_EQ(dialog->model().current_folder(), at("zz"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("ti_pathname")->text().toStdString(), at("zz"));
    // Opening a folder by double click leaves no file to submit, so the action is disabled again.
    EXPECT_FALSE(button(dialog, "button_file")->isEnabled());
    test::click_item(listing(dialog), test::item_named(listing(dialog), ".."), true);
    EXPECT_EQ(dialog->model().current_folder(), root);
    // On a file, a double click submits at once, with no button needed.
    test::click_item(listing(dialog), test::item_named(listing(dialog), "file2.wav"), true);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(std::get<std::string>(answer->selection), at("file2.wav"));
    EXPECT_EQ(answer->folder, root);
}

TEST_F(FileBrowserDialogTest, EnterInThePathLineMovesTheListing) {
    FileBrowserDialog* dialog = open(DialogMode::FILE, root);
    test::click_item(listing(dialog), test::item_named(listing(dialog), "A.wav"));
    auto* line = dialog->findChild<QLineEdit*>("ti_pathname");
    line->setText(QString::fromStdString(at("recordings")));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(dialog->model().current_folder(), at("recordings"));
    // This name exists only in the subfolder, so finding it shows that the list itself was
    // refilled and not just the model's path.
    EXPECT_NE(test::item_named(listing(dialog), "rec1.wav"), nullptr);
    // The earlier selection stays, and the file action returns it with the new folder.
    QTest::mouseClick(button(dialog, "button_file"), Qt::LeftButton);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(std::get<std::string>(answer->selection), at("A.wav"));
    EXPECT_EQ(answer->folder, at("recordings"));
}

TEST_F(FileBrowserDialogTest, TheMultiFileListHandsItsRecordingsThroughTheBrowser) {
    FileBrowserDialog* dialog = open(DialogMode::FILEORLISTORFOLDER, root);
    test::click_item(listing(dialog), test::item_named(listing(dialog), "recordings"));
    QTest::mouseClick(button(dialog, "button_list"), Qt::LeftButton);
    // The list opens on top of the browser, which stays beneath it and receives its result.
    ASSERT_EQ(host.popups().size(), 2u);
    auto* list = dynamic_cast<MultiFileDialog*>(host.popups().topmost()->content());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(host.popups().topmost()->options().title.toStdString(), "Select multiple files from " + at("recordings"));
    // Cancel there returns to the browser unchanged.
    QTest::mouseClick(list->findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
    EXPECT_EQ(host.popups().size(), 1u);
    EXPECT_EQ(dialog->model().selection(), std::vector<std::string>{at("recordings")});

    QTest::mouseClick(button(dialog, "button_list"), Qt::LeftButton);
    // The second opening creates its own dialog, so the pointer from the first must not be used
    // again.
    list = dynamic_cast<MultiFileDialog*>(host.popups().topmost()->content());
    QTest::mouseClick(list->findChild<QPushButton*>("select_all"), Qt::LeftButton);
    QTest::mouseClick(list->findChild<QPushButton*>("btn_finish"), Qt::LeftButton);
    ASSERT_EQ(answers, 1);
    // Finishing the list closes both popups before the callback runs.
    EXPECT_TRUE(answer->popups_closed);
    // The order is by start time, not by name: rec3 starts at 06:00, rec2 at 06:10 and rec1 at
    // 06:20. The broken WAV in the same folder is left out.
    EXPECT_EQ(std::get<std::vector<std::string>>(answer->selection),
              (std::vector<std::string>{at("recordings/rec3.wav"), at("recordings/rec2.wav"),
                                        at("recordings/rec1.wav")}));
    EXPECT_EQ(answer->folder, root);  // the browser's path, not the folder shown
}

TEST_F(FileBrowserDialogTest, PlacesShowTheirPressedState) {
    BrowserRequest request;
    request.action_names = {"Open"};
    // A list of places instead of a single path gives one button per place, and the first place is
    // the one opened.
    request.paths = std::vector<BrowserPlace>{{"Recordings", at("recordings")}, {"Home", root}};
    show_file_browser(host, request, [](const FileSelection&, const std::string&) {});
    auto* dialog = static_cast<FileBrowserDialog*>(host.popups().topmost()->content());
    auto buttons = dialog->findChild<QWidget*>("drive_button_space")->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[0]->isChecked());
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // The buttons exclude one another: pressing Home releases Recordings and moves the listing.
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_EQ(dialog->model().current_folder(), root);
    QTest::mouseClick(buttons[1], Qt::LeftButton);  // pressed again: stays pressed
    EXPECT_TRUE(buttons[1]->isChecked());
}

}  // namespace
}  // namespace brellix::dialogs
