// The window's analysis and settings dialogs: "Analysis", "More" with contrast,
// manual tuning and the clock compensation, and "Setup" down to the preferences
// file. The window's own player link plays manual tuning on the real receiver,
// heard on the capture device.

#include <QLabel>
#include <QLineEdit>

#include "app/widgets/preference_file.h"
#include "app/widgets/window_analysis_dialogs.h"
#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/compensation_dialog.h"
#include "dialogs/widgets/contrast_dialog.h"
#include "dialogs/widgets/manual_tuning_dialog.h"
#include "dialogs/widgets/setup_dialog.h"
#include "platform/preferences_store.h"
#include "support/temp_dir.h"
#include "view/widgets/toggle_row.h"
#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/hosted_panel_fixture.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Shows a synthetic analysis in the window and opens the dialogs over it. The fixture owns the
// dialogs, the fakes get a plain pointer to them, and requests for help files end up in `opened`.
struct WindowSettingsDialogsTest : AnalysisWindowTest {
    std::unique_ptr<WindowAnalysisDialogs> dialogs;
    std::vector<std::string> opened;

    void add_services(MainWindowServices& s) override {
        dialogs = std::make_unique<WindowAnalysisDialogs>(s.dialog_host);
        fakes.analysis_dialogs = dialogs.get();
        s.open_generic = [this](const std::string& path) {
            opened.push_back(fs::path(path).filename().string());
            return true;
        };
    }

    // Null means either that no popup is open or that the topmost one holds other content, so a
    // single ASSERT_NE in a test covers both.
    template <typename Content>
    Content* topmost() const {
        Popup* top = window->popups().topmost();
        return top == nullptr ? nullptr : dynamic_cast<Content*>(top->content());
    }
    // Finds the button by its object name below `parent`. A missing one ends just this helper with
    // a fatal failure; the calling test goes on with its next line.
    void press(const QWidget* parent, const char* id) {
        auto* button = parent->findChild<QPushButton*>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // "More", then a row of "Analysis Options". (The synthetic analysis is shown
    // without the load, which enables the buttons.)
    void more(const char* row) {
        window->on_button_more();
        auto* menu = topmost<dialogs::MenuDialog>();
        ASSERT_NE(menu, nullptr);
        press(menu, row);
    }
};

TEST_F(WindowSettingsDialogsTest, AnotherAnalysisIsChosenAndF1ShowsItsHelp) {
    show_analysis(carriers_analysis(100));
    window->on_button_analysis();
    auto* menu = topmost<dialogs::MenuDialog>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(window->popups().topmost()->options().title, "Select Analysis");
    // The key goes to the window, not to the menu, and the window answers with the help for the
    // dialog that is open. With Setup open the same key gives brellix_help_setup.html.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{"brellix_help_analysis_options.html"});
    press(menu, "button_cancel");
    EXPECT_TRUE(window->popups().empty());
}

TEST_F(WindowSettingsDialogsTest, ANewContrastRedrawsTheOverview) {
    const auto dc = carriers_analysis(200);
    show_analysis(dc);
    // Copied before the dialog opens, because the last line needs the image drawn with the former
    // contrast to tell that a new one took its place.
    const auto old_image = window->analysis_view().shown()->image;
    more("row_2");  // "Contrast Settings"
    auto* contrast = topmost<dialogs::ContrastDialog>();
    ASSERT_NE(contrast, nullptr);
    EXPECT_EQ(contrast->findChild<QLineEdit*>("edit_contrast_max")->text(), "40");
    // For a moment 100 stands above the 40 still in the other field; the values are checked after
    // the press, when the pair is 100 and 200.
    contrast->findChild<QLineEdit*>("edit_contrast_hil")->setText("100");
    contrast->findChild<QLineEdit*>("edit_contrast_max")->setText("200");
    press(contrast, "button_apply");
    // `dc` is the object the window shows, so the dialog's values can be read from it directly,
    // and they are there as soon as the press returns. The redraw may take longer, hence the wait
    // below.
    EXPECT_EQ(dc->analysis_10k.contrast.db_hil, 100.0);
    EXPECT_EQ(dc->analysis_10k.contrast.db_max, 200.0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_NE(window->analysis_view().shown()->image, old_image);
}

TEST_F(WindowSettingsDialogsTest, TheCompensationDialogShowsWhatThePlayerApplies) {
    show_analysis(carriers_analysis(100));
    ClockCompensation& clock = window->player().clock();
    more("row_3");  // "SDR Sampling Rate Offset Compensation"
    auto* dialog = topmost<dialogs::CompensationDialog>();
    ASSERT_NE(dialog, nullptr);
    press(dialog, "button_compensation_manual");
    EXPECT_EQ(clock.mode(), "MANUAL");
    dialog->findChild<QLineEdit*>("edit_offset_abs")->setText("1.5");
    dialog->findChild<QLineEdit*>("edit_offset_lin")->setText("-0.25");
    press(dialog, "button_set");
    EXPECT_EQ(clock.manual(), (ClockOffsetPair{1.5, -0.25}));
    // 1.5 Hz plus -0.25 Hz per MHz at 1 MHz.
    EXPECT_DOUBLE_EQ(clock.get_frequency_offset_hz(1000.0, utc_time(2024, 3, 1, 20, 0)), 1.25);
    // The button writes the value back in its own format: the typed 1.5 returns with four
    // decimals.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("edit_offset_abs")->text(), "1.5000");
    press(dialog, "button_compensation_off");
    EXPECT_EQ(clock.mode(), "OFF");
    // The same frequency and time gave 1.25 a moment ago; with the mode off the manual pair no
    // longer counts.
    EXPECT_EQ(clock.get_frequency_offset_hz(1000.0, utc_time(2024, 3, 1, 20, 0)), 0.0);
    // Closing changes nothing.
    press(dialog, "button_close");
    EXPECT_EQ(clock.mode(), "OFF");
}

// Manual tuning as the program runs it: the real receiver heard on the capture
// device, the player panel beside the image.
struct ManualTuningHeardTest : HostedPanelWindowTest {
    std::unique_ptr<WindowAnalysisDialogs> dialogs;
    void add_services(MainWindowServices& s) override {
        // The base version has to run too, or the services HostedPanelWindowTest supplies would be
        // lost. The dialogs are added on top of them.
        HostedPanelWindowTest::add_services(s);
        dialogs = std::make_unique<WindowAnalysisDialogs>(s.dialog_host);
        fakes.analysis_dialogs = dialogs.get();
    }
};

TEST_F(ManualTuningHeardTest, ManualTuningToACarrierOfAnImportStartsPlaybackThere) {
    load_stations();
    // Waits until no popup is left from the load, so that the topmost one below is the menu and
    // not a leftover.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    window->on_button_more();
    auto* menu = dynamic_cast<dialogs::MenuDialog*>(window->popups().topmost()->content());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->findChild<QPushButton*>("row_1"), Qt::LeftButton);  // "Manual Tuning"
    auto* tuning = dynamic_cast<dialogs::ManualTuningDialog*>(window->popups().topmost()->content());
    ASSERT_NE(tuning, nullptr);
    auto* frequency = tuning->findChild<QLineEdit*>("frequency");
    frequency->setText("1020");  // the carrier of the station with the 700 Hz tone
    // Return in the field accepts the frequency: the popup closes, the settings keep 1020 kHz and
    // the player moves there, all before keyClick returns.
    QTest::keyClick(frequency, Qt::Key_Return);
    EXPECT_TRUE(window->popups().empty());
    EXPECT_EQ(window->settings().manual_tuning_frequency_khz, 1020.0);
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 1020.0);
    // Nothing played before: playback starts with the data.
    EXPECT_EQ(window->coordinates_player().date(), kStationsStart);
    ASSERT_TRUE(receiver->is_radio_playing());

    const auto audio = listen(3s);
    ASSERT_GE(audio.size(), 16384u);
    EXPECT_GT(tone(audio, 700.0), 0.05);
    for (const Station& other : kStations) {
        // The tuned station would be compared with itself, and no positive level is below 0.03
        // times itself.
        if (other.khz == 1020) continue;
        // Other stations are judged relative to the wanted tone, so the capture volume drops out:
        // with 0.1 at 700 Hz, another tone has to stay below 0.003.
        EXPECT_LT(tone(audio, other.tone_hz), 0.03 * tone(audio, 700.0)) << other.khz;
    }
}

// The window is built inside the test, which has to destroy it before reading the file. The
// folder, the seams and the scheduler declared here outlive it.
struct WindowSetupTest : ::testing::Test {
    test::TempDir home;
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    std::vector<std::string> opened;
};

TEST_F(WindowSetupTest, TextsTypedIntoSetupReachThePreferencesFileIntact) {
    // With the C++ escapes resolved this holds both kinds of quote, a backslash and blanks,
    // characters that can break text stored between quotes.
    const std::string odd_path = "/rec/it's \"night\" \\ 2";
    const std::string odd_port = "/dev/tty'S0";
    {
        // Declared before the window and so destroyed after it, since the window gets only a plain
        // pointer to the store. Both are gone at the end of the block, before the file is read
        // again.
        std::unique_ptr<PreferenceStore> store = open_preference_file(home.path().string(), "preferences.py");
        ASSERT_TRUE(store->update("update_check", "no"));
        MainWindowServices s;
        s.preferences = store.get();
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        s.open_generic = [this](const std::string& path) {
            opened.push_back(fs::path(path).filename().string());
            return true;
        };
        MainWindow window(std::move(s), fakes.seams());
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.started(); }, 5000));
        QTest::mouseClick(window.widgets().button_setup, Qt::LeftButton);
        Popup* popup = window.popups().topmost();
        ASSERT_NE(popup, nullptr);
        auto* setup = dynamic_cast<dialogs::SetupDialog*>(popup->content());
        ASSERT_NE(setup, nullptr);
        QTest::keyClick(&window, Qt::Key_F1);
        EXPECT_EQ(opened, std::vector<std::string>{"brellix_help_setup.html"});
        QTest::mouseClick(setup->findChild<QPushButton*>("button_recfolder_user"), Qt::LeftButton);
        setup->findChild<QLineEdit*>("ti_recording_path")->setText(QString::fromStdString(odd_path));
        setup->findChild<QLineEdit*>("ti_cat_comport")->setText(QString::fromStdString(odd_port));
        setup->findChild<QLineEdit*>("ti_mwlist_email")->setText("o'brien@example.org");
        setup->findChild<QLineEdit*>("ti_mwlist_omid")->setText("123");
        QTest::mouseClick(setup->findChild<QPushButton*>("btn_phasing_ab"), Qt::LeftButton);
        QTest::mouseClick(setup->findChild<QPushButton*>("dismiss_button"), Qt::LeftButton);
        EXPECT_EQ(window.settings().recording_path, odd_path);
        EXPECT_EQ(window.settings().mwlist_email, "o'brien@example.org");
        // Even with two requests in a row the window has to vanish within 3 s; the wait keeps the
        // event loop running so that a delayed close can finish.
        window.close();
        window.close();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 3000));
    }
    // Read back as the next start reads the file.
    const PreferencesStore stored(home.path(), "preferences.py");
    EXPECT_EQ(stored.get("recording_path_selection"), PrefValue("User Path"));
    EXPECT_EQ(stored.get("recording_path"), PrefValue(odd_path));
    EXPECT_EQ(stored.get("cat_serial_port_name"), PrefValue(odd_port));
    EXPECT_EQ(stored.get("mwlist_email"), PrefValue("o'brien@example.org"));
    // Digits typed into the field stay text: the value read back is a string, not a number.
    EXPECT_EQ(stored.get("mwlist_omid"), PrefValue("123"));
    EXPECT_EQ(stored.get("phasing_default"), PrefValue("AB"));
}

}  // namespace
}  // namespace brellix::app
