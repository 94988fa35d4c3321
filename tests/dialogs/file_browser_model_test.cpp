/*
 * Checks the file browser's state on a real folder tree, while the buttons of its bar come from a
 * fake place system. The model keeps the path, the folder shown and the selection apart:
 * selecting, opening, entering a path and pressing a bar button each move a different part of
 * them. Results are put together from these parts, so the tests often make them disagree and then
 * look at which one a result carries.
 */
#include "dialogs/file_browser_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chooser_fixtures.h"
#include "support/temp_dir.h"

namespace brellix::dialogs {
namespace {

namespace fs = std::filesystem;

struct BrowserModelTest : ::testing::Test {
    brellix::test::TempDir dir;
    test::FakePlaces places;
    std::string root;

    void SetUp() override {
        test::make_browser_tree(dir.path());
        brellix::test::write_file(dir / "Aa" / "inner.wav", "x");
        // canonical() resolves symbolic links and gives an absolute path, so the tests can compare
        // the model's folders as plain strings.
        root = fs::canonical(dir.path()).string();
    }

    // A single string as start makes the bar show the drives; the test of named places replaces it
    // with a list of them.
    BrowserRequest request(std::string_view mode, std::string start) const {
        BrowserRequest r;
        r.dialog_mode = std::string(mode);
        r.action_names = {"Load", "Use folder"};
        r.paths = std::move(start);
        r.file_filters = {"*.wav", "*.WAV"};
        return r;
    }
    std::string at(const std::string& name) const { return root + "/" + name; }
};

TEST_F(BrowserModelTest, AStartFileOpensItsFolderWithNothingSelected) {
    // The start names a file, but only its folder is used. With nothing selected both actions stay
    // disabled.
    FileBrowserModel model(request(DialogMode::FILE, at("a.wav")), places);
    EXPECT_EQ(model.current_folder(), root);
    EXPECT_EQ(model.path(), root);
    EXPECT_EQ(model.path_line(), root);
    EXPECT_TRUE(model.selection().empty());
    EXPECT_FALSE(model.file_enabled());
    EXPECT_FALSE(model.folder_enabled());
    EXPECT_FALSE(model.file_result().has_value());
    EXPECT_FALSE(model.has_folder_button());
    EXPECT_FALSE(model.has_list_button());
    // Without places the bar shows the system's drives.
    ASSERT_TRUE(model.drives().has_value());
    EXPECT_EQ(model.bar_captions(), (std::vector<std::string>{"/", "/home/dx"}));
}

TEST_F(BrowserModelTest, SelectionSetsThePathLineAndTheActions) {
    FileBrowserModel model(request(DialogMode::FILEORFOLDER, root), places);
    // For a file the path line shows the folder it lies in; for a folder, as with zz below, it
    // shows the folder itself.
    model.select(at("B.wav"));
    EXPECT_EQ(model.path_line(), root);
    EXPECT_TRUE(model.file_enabled());
    EXPECT_TRUE(model.folder_enabled());
    // The folder action with a file selected gives the file's folder.
    const auto folder = model.folder_result();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(std::get<std::string>(folder->selection), root);
    EXPECT_EQ(folder->folder, root);

    model.select(at("zz"));
    EXPECT_EQ(model.path_line(), at("zz"));
    EXPECT_FALSE(model.file_enabled());
    EXPECT_TRUE(model.folder_enabled());
    EXPECT_EQ(std::get<std::string>(model.folder_result()->selection), at("zz"));

    // A path that does not exist is treated like a folder: it is shown whole and leaves the folder
    // action enabled, while the file action is off.
    model.select(at("gone.wav"));  // no longer there
    EXPECT_EQ(model.path_line(), at("gone.wav"));
    EXPECT_FALSE(model.file_enabled());
    EXPECT_TRUE(model.folder_enabled());
}

TEST_F(BrowserModelTest, OpeningAFolderSelectsItAndALockedOneStaysWhereItWas) {
    FileBrowserModel model(request(DialogMode::FILEORFOLDER, root), places);
    // A bare name is resolved against the folder shown, as is ".." further down.
    ASSERT_TRUE(model.open("Aa"));
    EXPECT_EQ(model.current_folder(), at("Aa"));
    EXPECT_EQ(model.selection(), std::vector<std::string>{at("Aa")});
    EXPECT_EQ(model.path_line(), at("Aa"));
    ASSERT_EQ(model.listing().entries.size(), 1u);
    EXPECT_EQ(model.listing().entries[0].name, "inner.wav");

    // A failed open changes one thing, the mark on the path that could not be listed. Folder shown
    // and selection stay, so the user is not left in an empty view.
    EXPECT_FALSE(model.open(at("missing")));
    EXPECT_TRUE(model.is_locked(at("missing")));
    EXPECT_EQ(model.current_folder(), at("Aa"));
    EXPECT_EQ(model.selection(), std::vector<std::string>{at("Aa")});

    ASSERT_TRUE(model.open(".."));
    EXPECT_EQ(model.current_folder(), root);
    // A double click on a file returns it with the folder shown.
    const ChooserResult result = model.submit(at("file2.wav"));
    EXPECT_EQ(std::get<std::string>(result.selection), at("file2.wav"));
    EXPECT_EQ(result.folder, root);
}

TEST_F(BrowserModelTest, EnteringAPathMovesTheListingButKeepsTheSelection) {
    FileBrowserModel model(request(DialogMode::FILE, root), places);
    model.select(at("A.wav"));
    model.enter_path(at("zz"));
    EXPECT_EQ(model.path(), at("zz"));
    EXPECT_EQ(model.current_folder(), at("zz"));
    EXPECT_TRUE(model.file_enabled());
    const auto result = model.file_result();
    EXPECT_EQ(std::get<std::string>(result->selection), at("A.wav"));
    // The folder of a result is the path entered, not the selected file's own folder: the file
    // lies in the root while the folder says zz.
    EXPECT_EQ(result->folder, at("zz"));

    model.enter_path(at("nowhere"));  // shows nothing, no message
    EXPECT_TRUE(model.folder_locked());
    EXPECT_TRUE(model.listing().entries.empty());
    // zz and nowhere both lie directly under the root, so one step up and into Aa gives root/Aa. A
    // folder that can be listed also clears the locked state.
    model.enter_path("../Aa");  // relative to the folder shown
    EXPECT_EQ(model.current_folder(), at("Aa"));
    EXPECT_FALSE(model.folder_locked());
}

TEST_F(BrowserModelTest, TheMultiFileListStartsWhereTheSelectionPoints) {
    FileBrowserModel model(request(DialogMode::FILEORLISTORFOLDER, root), places);
    EXPECT_TRUE(model.has_list_button());
    // With nothing selected the list starts in the browser's path. A selected file gives its
    // folder, a selected folder gives itself.
    EXPECT_EQ(model.list_start_folder(), root);
    model.select(at("a.wav"));
    EXPECT_EQ(model.list_start_folder(), root);
    model.select(at("Aa"));
    EXPECT_EQ(model.list_start_folder(), at("Aa"));
    // The list's result goes with the browser's path, not the folder shown.
    model.open("zz");
    const ChooserResult one = model.list_result(std::string(at("a.wav")));
    EXPECT_EQ(std::get<std::string>(one.selection), at("a.wav"));
    EXPECT_EQ(one.folder, root);
}

TEST_F(BrowserModelTest, PlacesPressTogetherByNameAndOpenTheirFolder) {
    BrowserRequest r = request(DialogMode::FILE, "");
    // Two places share the name "Logs" but not the folder, and the folder of the second does not
    // exist.
    r.paths = std::vector<BrowserPlace>{{"Logs", at("zz")}, {"Clips", at("Aa")}, {"Logs", at("missing")}};
    FileBrowserModel model(r, places);
    EXPECT_FALSE(model.drives().has_value());
    EXPECT_EQ(model.current_folder(), at("zz"));
    EXPECT_EQ(model.bar_captions(), (std::vector<std::string>{"Logs", "Clips", "Logs"}));
    // At the start just the first place is down, although the third has the same name. A press
    // goes by name instead, so pressing the third puts both "Logs" buttons down.
    EXPECT_EQ(model.bar_down(), (std::vector<bool>{true, false, false}));
    model.press_bar_button(1);
    EXPECT_EQ(model.bar_down(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(model.current_folder(), at("Aa"));
    // A place that cannot be listed is still the pressed one; the listing stays.
    model.press_bar_button(2);
    EXPECT_EQ(model.bar_down(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(model.current_folder(), at("Aa"));
}

TEST_F(BrowserModelTest, DriveButtonsOpenTheirFolder) {
    // Adds a third button for /media/card. The fake feeds the bar alone: opening "/" below lists
    // the real disk.
    places.folders["/media"] = {"card"};
    FileBrowserModel model(request(DialogMode::FILE, root), places);
    ASSERT_EQ(model.bar_captions().size(), 3u);
    model.press_bar_button(0);
    EXPECT_EQ(model.current_folder(), "/");
    EXPECT_EQ(model.selection(), std::vector<std::string>{"/"});
}

}  // namespace
}  // namespace brellix::dialogs
