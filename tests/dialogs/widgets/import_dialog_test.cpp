/*
 * Opens the import dialog on a test host and plays the part of its caller: finished imports, error
 * messages and requests for the file browser are recorded in the fixture, then compared. The
 * dialog works directly on the fixture's parameters, so a test reads its effects there as well as
 * in the imported configuration. Popups stack up, with configuration, location manager and
 * advanced settings above the import dialog, which is why tests ask for the topmost one.
 * Time-driven steps run when the host's clock is advanced by hand.
 */
#include "dialogs/widgets/import_dialog.h"

#include "analysis/import_constants.h"
#include "dialogs/widgets/advanced_import_dialog.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"
#include "support/test_dialog_host.h"
#include "view/widgets/focus_keeper.h"
#include "view/widgets/toggle_row.h"
#include "widget_test_support.h"

namespace brellix::dialogs {
namespace {

using namespace std::chrono_literals;
using test::child;
using test::press;

struct ImportDialogTest : ::testing::Test {
    test::TempDir dir;
    // Declared after dir because members are built in order and the path needs the folder to
    // exist; in teardown the container goes before its folder does.
    QthContainer locations{dir / "qth.json"};
    test::TestDialogHost host;
    // Handed to the dialog without a copy of its own to compare against: method sets, the chosen
    // method and advanced settings all show up here while the dialog is still open.
    Json parameters = Json::object();
    std::vector<Json> imports;
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<SourceRequest> browser_requests;
    // While this is empty the fake browser records the request but never calls back, which is how
    // a browser left without a choice looks to the dialog.
    std::optional<ImportSource> browser_answer;

    void SetUp() override {
        // The order counts: Home becomes the first location, which the dialog opens on, and
        // Cottage the second, which a later test picks by index 1.
        ASSERT_TRUE(locations.add_qth_entry("Home"));
        ASSERT_TRUE(locations.add_qth_entry("Cottage"));
    }

    ImportDialog* open(ImportSource source = std::string("."), std::string_view method = "f10k",
                       std::string_view uuid = "") {
        ImportDialogServices services;
        services.locations = &locations;
        // The answer is given inside the call itself, so the dialog has taken the new source by
        // the time press() returns and no event loop has to run in between.
        services.choose_source = [this](const SourceRequest& request, std::function<void(ImportSource)> chosen) {
            browser_requests.push_back(request);
            if (browser_answer) chosen(*browser_answer);
        };
        return show_import_dialog(
            host, std::move(services), std::move(source), method, parameters,
            [this](Json configuration) {
                // The popup has closed before the caller hears of the import.
                EXPECT_TRUE(host.popups().empty());
                imports.push_back(std::move(configuration));
            },
            [this](const std::string& title, const std::string& text) { errors.emplace_back(title, text); }, uuid);
    }

    // Rows are numbered from 1 in the object names. Returning the list of rows that are down, not
    // just the first, lets a comparison with {1} also prove that no second row is down.
    std::vector<int> rows_down(ImportDialog* dialog) {
        std::vector<int> down;
        for (int row = 1; row <= 5; ++row)
            if (child<ToggleButton>(dialog, ("method_enable_" + std::to_string(row)).c_str())->is_down())
                down.push_back(row);
        return down;
    }
};

TEST_F(ImportDialogTest, OpensOnTheFirstUseValues) {
    ImportDialog* dialog = open();
    test::settle();
    EXPECT_EQ(host.popups().topmost()->options().title, "Import SDR recording");
    EXPECT_EQ(host.popups().topmost_content(), PopupContent::Import);
    EXPECT_EQ(child<QLineEdit>(dialog, "source")->text(), ".");
    EXPECT_FALSE(child<QLineEdit>(dialog, "source")->isReadOnly());
    EXPECT_EQ(child<QPushButton>(dialog, "btn_qth")->text(), "Home");
    // Row 1 belongs to f10k, the method passed in by open(). Further down, row 3 proves to be f9k
    // and row 4 to be f5k.
    EXPECT_EQ(rows_down(dialog), std::vector<int>{1});
    EXPECT_EQ(child<ToggleButton>(dialog, "method_enable_3")->text(), "MW 9kHz Fast Channel Analysis");
    EXPECT_EQ(parameters["import_method"], "f10k");
    // The parameters began as an empty object, so opening alone has completed this set, although
    // f9k is not the chosen method.
    EXPECT_EQ(parameters["f9k"], *default_parameters_of("f9k"));
    // The source field asks for the focus a moment later.
    EXPECT_TRUE(dialog->focus_keeper()->active());
    host.clock().advance(50ms);
    EXPECT_GE(dialog->focus_keeper()->attempts(), 1);
    test::save_picture(host.popups().topmost(), "import_dialog");
    press(dialog, "button_cancel");
    test::settle();
    EXPECT_TRUE(host.popups().empty());
    EXPECT_TRUE(imports.empty());
    // Cancelled: the completed sets stay unpruned.
    EXPECT_EQ(parameters["f10k"], *default_parameters_of("f10k"));
}

TEST_F(ImportDialogTest, ConfigureOpensTheRowsMethodAndLeavesTheChoice) {
    ImportDialog* dialog = open();
    // The configuration opens above the import dialog, which stays alive beneath it, so dialog can
    // still be used once the upper popup has closed.
    press(dialog, "method_config_3");
    EXPECT_EQ(host.popups().topmost()->options().title, "MW 9kHz Channel Analysis Configuration");
    auto* config = static_cast<MethodConfigDialog*>(host.popups().topmost()->content());
    test::type_into(config, "edit_contrast_min", "6");
    press(config, "button_save");
    test::settle();
    // Saving turns the typed text into a number and puts it in the f9k set inside the shared
    // parameters at once, before any import.
    EXPECT_EQ(parameters["f9k"]["contrast_minimum_9k"], 6);
    EXPECT_EQ(rows_down(dialog), std::vector<int>{1});
    press(dialog, "method_enable_4");
    // The second press lands on a button that is already down. The rows act as a choice of one, so
    // it must stay down and not switch itself off.
    press(dialog, "method_enable_4");
    EXPECT_EQ(rows_down(dialog), std::vector<int>{4});
    press(dialog, "button_import");
    test::settle();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0]["command"], "f5k");
    // Importing prunes a set to what differs from its defaults: of the completed f9k set just the
    // edited 6 is left, even though the import itself runs f5k.
    EXPECT_EQ(parameters["f9k"], Json({{"contrast_minimum_9k", 6}}));
    EXPECT_EQ(parameters["import_method"], "f5k");
}

TEST_F(ImportDialogTest, TheBrowsersChoiceBecomesTheSource) {
    ImportDialog* dialog = open(std::string((dir / "a.wav").string()));
    browser_answer = std::vector<std::string>{"/rec/a.wav", "/rec/b.wav"};
    press(dialog, "button_select");
    ASSERT_EQ(browser_requests.size(), 1u);
    // The source is a file, and the browser starts in the folder that holds it. The file is never
    // written here, so the folder has to come from the path alone.
    EXPECT_EQ(browser_requests[0].start_folder, dir.path().string());
    EXPECT_EQ(browser_requests[0].title, "Import SDR recordings to Brellix");
    EXPECT_EQ(browser_requests[0].action_names, (std::vector<std::string>{"Select single file", "Select whole folder"}));
    EXPECT_EQ(browser_requests[0].file_filters.front(), "*.wav");
    // Two paths do not fit the field, so it shows a summary. It turns read-only because the
    // summary is not a path that could be edited and imported.
    EXPECT_EQ(child<QLineEdit>(dialog, "source")->text(), "Selection of 2 recordings from /rec");
    EXPECT_TRUE(child<QLineEdit>(dialog, "source")->isReadOnly());
    browser_answer.reset();  // left without a choice: nothing changes
    press(dialog, "button_select");
    EXPECT_EQ(browser_requests.back().start_folder, "/rec");
    press(dialog, "button_import");
    ASSERT_EQ(imports.size(), 1u);
    // The import carries the two paths, not the summary text, and the second, unanswered visit to
    // the browser has not disturbed them.
    EXPECT_EQ(imports[0]["import_path"], Json::array({"/rec/a.wav", "/rec/b.wav"}));
}

TEST_F(ImportDialogTest, ALocationPickedInTheManagerIsReturned) {
    ImportDialog* dialog = open(std::string("."), "f10k", "unknown");
    press(dialog, "btn_qth");
    QWidget* manager = host.popups().topmost()->content();
    // The entries follow the order in which SetUp added the locations, so entries[1] is Cottage.
    const auto entries = manager->findChildren<QPushButton*>("qth_entry");
    ASSERT_EQ(entries.size(), 2);
    QTest::mouseClick(entries[1], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(child<QPushButton>(dialog, "btn_qth")->text(), "Cottage");
    test::type_into(dialog, "source", " /data/typed ");
    press(dialog, "button_import");
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0]["qth_name"], "Cottage");
    EXPECT_EQ(imports[0]["qth_uuid"], locations.qth_list()[1]->uuid_text());
    // A typed path is passed on exactly as entered, blanks at both ends included, since they can
    // be part of a folder name.
    EXPECT_EQ(imports[0]["import_path"], " /data/typed ");
}

TEST_F(ImportDialogTest, AdvancedSettingsAreWrittenAtOnce) {
    ImportDialog* dialog = open();
    press(dialog, "button_advanced");
    auto* advanced = static_cast<AdvancedImportDialog*>(host.popups().topmost()->content());
    EXPECT_EQ(host.popups().topmost()->options().title, "Advanced Import Settings");
    // With no mode stored yet, neither button is down; the pair does not show a preset as if the
    // user had chosen it.
    EXPECT_FALSE(advanced->button_local()->is_down());
    EXPECT_FALSE(advanced->button_utc()->is_down());
    test::save_picture(host.popups().topmost(), "advanced_import_settings");
    press(advanced->button_local());
    // Pressing the same button again must not clear the choice: LOCAL stays down and stays stored.
    press(advanced->button_local());
    EXPECT_TRUE(advanced->button_local()->is_down());
    EXPECT_EQ(parameters["advanced_settings"]["sdrsharp_filenametime_mode"], "LOCAL");
    press(advanced->button_utc());
    EXPECT_FALSE(advanced->button_local()->is_down());
    // A click outside leaves it open; Close only closes.
    QTest::mouseClick(&host.popups(), Qt::LeftButton, {}, QPoint(2, 2));
    // Two popups are counted here: the import dialog and the advanced settings above it.
    EXPECT_EQ(host.popups().size(), 2u);
    press(advanced, "button_close");
    test::settle();
    EXPECT_EQ(host.popups().size(), 1u);
    EXPECT_EQ(parameters["advanced_settings"]["sdrsharp_filenametime_mode"], "UTC");
    press(dialog, "button_import");
    // The advanced settings travel inside the configuration as well. at(0) throws if no import
    // arrived, which fails the test without a separate check of the size.
    EXPECT_EQ(imports.at(0)["advanced_settings"]["sdrsharp_filenametime_mode"], "UTC");
}

}  // namespace
}  // namespace brellix::dialogs
