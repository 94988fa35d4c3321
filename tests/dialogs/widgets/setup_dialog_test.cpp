/*
 * Tests the setup dialog, which reaches the program's settings through a single accessor function
 * for both reading and writing. A fake store behind that accessor logs the writes as text, and a
 * test compares the log after each action, which checks the values, their number and their order.
 * A second fake supplies sound devices and counts how often they are read. Opening and closing the
 * dialog cause writes of their own, so tests empty the log before the step they are interested in.
 */
#include "dialogs/widgets/setup_dialog.h"

#include <QCheckBox>
#include <QSlider>
#include <limits>

#include "platform/json_writer.h"
#include "support/test_dialog_host.h"
#include "view/widgets/toggle_row.h"
#include "widget_test_support.h"

namespace brellix::dialogs {
namespace {

using test::child;
using test::press;

// The window's settings as the accessor shows them, with a log of every write.
struct FakeSettings {
    Json values = {{"sound_device", {"", ""}},
                   {"recording_file_format", "WAV"},
                   {"balance", 0},
                   {"max_threads", 0},
                   {"cat", "OFF"},
                   {"cat_comport", "/dev/tty1"},
                   {"presentation_mode", false},
                   {"check_for_updates", false},
                   {"enable_offset_logging", true},
                   {"frequency_resolution", "1.0"},
                   {"recording_path_selection", "Same Path as CSV"},
                   {"recording_path", ""},
                   {"csv_path", ""},
                   {"phasing_default", "A"},
                   {"phasing_balance_max", 200},
                   {"mwlist", {"", ""}},
                   {"scaling", "auto"}};
    // One text per write, in the order received, as key=value with the value in JSON form:
    // balance=-1.0 for a number, cat="OFF" with its quotes for a string.
    std::vector<std::string> writes;
    int reads = 0;

    // One function serves both directions: without a value it is a read, with a value it is a
    // write that answers with what is now held. It captures this, so the fake must stay in place
    // while a dialog uses the accessor.
    SetupAccessor accessor() {
        return [this](std::string_view key, const std::optional<Json>& value) -> Json {
            const std::string name(key);
            if (!value) {
                ++reads;
                // Managing the locations is an action that arrives in the form of a read. It is
                // logged all the same, or the test could not see that the button did anything.
                if (name == "manage_qth") writes.push_back("manage_qth");
                // A key the store does not know reads as a null Json rather than raising an error.
                return values.value(name, Json());
            }
            writes.push_back(name + "=" + json_text(*value));
            // An error is a message to the window, not a setting: it is logged but must not end up
            // among the values.
            if (name == "error") return nullptr;
            // A write to csv_path is logged but not kept, so the caller gets the old value back:
            // the answer to a write need not equal what was sent.
            if (name != "csv_path") values[name] = *value;
            return values[name];
        };
    }
    // Returns the log and leaves an empty one, so each check sees just the writes made since the
    // previous one.
    std::vector<std::string> take() { return std::exchange(writes, {}); }
};

class FakeDevices final : public AudioDeviceEnumerator {
public:
    int queries = 0;
    // Two devices share the name "Speakers" and differ in the host API, so a device can be told
    // apart only by both together.
    std::vector<AudioDevice> list = {{"Speakers", "ALSA", 2}, {"Surround", "ALSA", 6}, {"Speakers", "PulseAudio", 2}};
    void read_anew() override { ++queries; }
    AudioDeviceList devices() override { return {list, true}; }
};

struct SetupDialogTest : ::testing::Test {
    test::TestDialogHost host;
    FakeSettings settings;
    // Shared between dialog and test, so a test can add a device while the dialog is open and read
    // the counter afterwards.
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    SetupDialog* open() { return show_setup_dialog(host, settings.accessor(), devices); }
};

TEST_F(SetupDialogTest, OpeningWritesOnlyWhatIsAlreadyHeldAndShowsIt) {
    SetupDialog* dialog = open();
    // The balance slider and the offset-logging switch move from where they were
    // built, and the phasing slider too: each writes the value already held.
    EXPECT_EQ(settings.take(),
              (std::vector<std::string>{"balance=0.0", "enable_offset_logging=true", "phasing_balance_max=200"}));
    EXPECT_EQ(devices->queries, 0);  // the device list is read only on request
    EXPECT_EQ(child<QPushButton>(dialog, "button_sounddevice")->text(), "Default Device");
    EXPECT_EQ(child<QLabel>(dialog, "label_balance")->text(), " 0.00");
    // Stored values select buttons: a thread count of 0 is shown as automatic, and the resolution
    // "1.0" as button_res_10.
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_threads_auto")->is_down());
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_res_10")->is_down());
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_recfolder_csv")->is_down());
    // The path can be typed only when recordings go to a user path; here they go next to the CSV.
    EXPECT_FALSE(child<QLineEdit>(dialog, "ti_recording_path")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "ti_cat_comport")->text(), "/dev/tty1");
    EXPECT_EQ(child<QLabel>(dialog, "label_scaling")->text(), "AUTO");
    EXPECT_EQ(child<QLabel>(dialog, "label_phasing_balance_max")->text(), "200%");
    EXPECT_TRUE(child<QCheckBox>(dialog, "switch_offset_logging")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "switch_check_for_updates")->isChecked());
    EXPECT_EQ(host.popups().topmost_content(), PopupContent::Setup);
    test::save_picture(host.popups().topmost(), "setup_dialog");

    // A second opening after every value was written back writes the same again.
    press(dialog, "dismiss_button");
    // Closing commits the text fields and so writes too. Those entries are dropped here, leaving
    // the second opening to be judged alone.
    settings.take();
    open();
    EXPECT_EQ(settings.take(),
              (std::vector<std::string>{"balance=0.0", "enable_offset_logging=true", "phasing_balance_max=200"}));
}

// A maximum phasing balance no int holds (the window hands in what it holds)
// opens the slider at its nearest end: before, the dialog cast 1e300 to an int.
TEST_F(SetupDialogTest, APhasingBalanceBeyondTheSliderOpensAtItsEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    // The slider runs from 100 to 1000. A huge or infinite value lands on 1000 and a hugely
    // negative one on 100.
    for (const auto& [stored, shown] : std::vector<std::pair<double, int>>{{1e300, 1000}, {-1e300, 100}, {inf, 1000}}) {
        settings.values["phasing_balance_max"] = stored;
        SetupDialog* dialog = open();
        EXPECT_EQ(child<QSlider>(dialog, "slider_phasing_balance_max")->value(), shown) << stored;
        press(dialog, "dismiss_button");
    }
}

TEST_F(SetupDialogTest, EachActionWritesItsSettingAtOnce) {
    settings.values["scaling"] = "2.3";
    // The balance slider moves in steps of 0.01, so 0.125 falls between two of them and is written
    // back as 0.12 as soon as the dialog opens.
    settings.values["balance"] = 0.125;
    SetupDialog* dialog = open();
    // Values stored by hand come back in the dialog's own steps.
    EXPECT_EQ(settings.take(), (std::vector<std::string>{"balance=0.12", "enable_offset_logging=true",
                                                         "phasing_balance_max=200", "scaling=\"2.3\""}));
    EXPECT_EQ(child<QLabel>(dialog, "label_scaling")->text(), "230%");

    // The presses run in this order in one open dialog. The RadioLog button appears twice on
    // purpose: pressing it while it is down writes the setting again and leaves it down.
    const std::vector<std::pair<const char*, std::vector<std::string>>> presses = {
        {"button_threads_16", {"max_threads=16"}},
        {"button_threads_auto", {"max_threads=0"}},
        {"button_cat_radiolog", {"cat=\"RadioLog\""}},
        {"button_cat_radiolog", {"cat=\"RadioLog\""}},
        {"button_res_0001", {"frequency_resolution=\"0.001\""}},
        {"btn_recformat_flac", {"recording_file_format=\"FLAC\""}},
        {"btn_phasing_anb", {"phasing_default=\"ANB\""}},
        {"button_recfolder_user", {"recording_path_selection=\"User Path\""}},
        {"button_qth", {"manage_qth"}},
    };
    for (const auto& [id, expected] : presses) {
        press(dialog, id);
        EXPECT_EQ(settings.take(), expected) << id;
    }
    EXPECT_TRUE(child<ToggleButton>(dialog, "button_cat_radiolog")->is_down());
    EXPECT_FALSE(child<ToggleButton>(dialog, "button_cat_off")->is_down());
    // Choosing the user path a few presses earlier has unlocked the path field.
    EXPECT_TRUE(child<QLineEdit>(dialog, "ti_recording_path")->isEnabled());

    // setChecked emits its signal only on a change. Both switches start out off, so each of these
    // lines causes one write.
    child<QCheckBox>(dialog, "switch_check_for_updates")->setChecked(true);
    child<QCheckBox>(dialog, "switch_presentation_mode")->setChecked(true);
    EXPECT_EQ(settings.take(), (std::vector<std::string>{"check_for_updates=true", "presentation_mode=true"}));

    // Slider positions are hundredths: -100 is written as -1.0 and labelled -1.00.
    child<QSlider>(dialog, "slider_balance")->setValue(-100);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"balance=-1.0"});
    EXPECT_EQ(child<QLabel>(dialog, "label_balance")->text(), "-1.00");
    // The setting keeps one decimal while the label keeps the percentage, so position 85 is stored
    // as "0.8" but still shown as 85%.
    child<QSlider>(dialog, "slider_scaling")->setValue(85);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"scaling=\"0.8\""});
    EXPECT_EQ(child<QLabel>(dialog, "label_scaling")->text(), "85%");
    // Position 75 does not mean a factor of 0.75: it stands for automatic scaling and is stored as
    // "auto".
    child<QSlider>(dialog, "slider_scaling")->setValue(75);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"scaling=\"auto\""});
    child<QSlider>(dialog, "slider_phasing_balance_max")->setValue(1000);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"phasing_balance_max=1000"});
    EXPECT_EQ(child<QLabel>(dialog, "label_phasing_balance_max")->text(), "1000%");

    // A typed port goes only with Enter; a mode button brings the stored one back.
    auto* port = child<QLineEdit>(dialog, "ti_cat_comport");
    port->setText("/dev/ttyUSB9");
    // Pressing a mode button refills the port field from the settings. The typed port is dropped
    // without a write, and the log holds the mode alone.
    press(dialog, "button_cat_off");
    EXPECT_EQ(port->text(), "/dev/tty1");
    EXPECT_EQ(settings.take(), std::vector<std::string>{"cat=\"OFF\""});
    port->setText("");
    QTest::keyClick(port, Qt::Key_Return);
    // This Enter is not accepted: nothing is written, and the stored port comes back into the
    // field.
    EXPECT_TRUE(settings.take().empty());
    EXPECT_EQ(port->text(), "/dev/tty1");
    port->setText("/dev/ttyUSB0 ");
    QTest::keyClick(port, Qt::Key_Return);
    // The blank at the end survives, so a port is stored exactly as typed.
    EXPECT_EQ(settings.take(), std::vector<std::string>{"cat_comport=\"/dev/ttyUSB0 \""});
    auto* path = child<QLineEdit>(dialog, "ti_recording_path");
    // The apostrophe and the space check that a path reaches the settings without being quoted or
    // altered.
    path->setText("/rec/it's here");
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"recording_path=\"/rec/it's here\""});
}

TEST_F(SetupDialogTest, CloseCommitsTheFieldsAndChecksTheMwlistAccess) {
    // The path field has to be enabled from the start, so that the test can type into it and
    // closing has an edit to commit.
    settings.values["recording_path_selection"] = "User Path";
    settings.values["recording_path"] = "/rec";
    SetupDialog* dialog = open();
    settings.take();
    test::type_into(dialog, "ti_recording_path", "/new rec");
    // Without an @ the address fails the check made on closing.
    test::type_into(dialog, "ti_mwlist_email", "me.example.org");
    test::type_into(dialog, "ti_mwlist_omid", " 0042 ");
    press(dialog, "dismiss_button");
    // Path and port are written before the access data is checked, so they are stored even though
    // the close is refused. The port is written although it was not edited.
    EXPECT_EQ(settings.take(),
              (std::vector<std::string>{"recording_path=\"/new rec\"", "cat_comport=\"/dev/tty1\"",
                                        "error=\"Invalid value for EMAIL.\""}));
    EXPECT_FALSE(host.popups().empty());
    // The " 0042 " typed before the refusal is still in its field, so correcting the address is
    // enough.
    test::type_into(dialog, "ti_mwlist_email", " me@example.org ");
    press(dialog, "dismiss_button");
    // Blanks around address and id are cut off, unlike those of a port. The id stays a string,
    // which keeps the leading zeros of 0042. Path and port are simply written once more.
    EXPECT_EQ(settings.take(), (std::vector<std::string>{"recording_path=\"/new rec\"", "cat_comport=\"/dev/tty1\"",
                                                         "mwlist=[\"me@example.org\", \"0042\"]"}));
    test::settle();
    EXPECT_TRUE(host.popups().empty());
}

TEST_F(SetupDialogTest, TheDeviceListIsReadAtEveryPressAndStoresNameAndHostApi) {
    SetupDialog* dialog = open();
    settings.take();
    press(dialog, "button_sounddevice");
    EXPECT_EQ(devices->queries, 1);
    ASSERT_EQ(dialog->sound_devices().size(), 3u);
    EXPECT_EQ(host.popups().topmost()->options().title, "Select sound device");
    EXPECT_EQ(host.popups().topmost()->size(), QSize(600, 205));
    auto entries = dialog->sound_device_list()->findChildren<ToggleButton*>("sound_device_entry");
    // Entry 0 is the default device, followed by the two "Speakers". Surround, the device listed
    // with 6 instead of 2, is not offered, which makes three entries.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0]->is_down());
    test::save_picture(host.popups().topmost(), "setup_sound_devices");
    press(entries[2]);
    // Name and host API are stored as a pair, because the name alone would also fit the ALSA
    // device.
    EXPECT_EQ(settings.take(), std::vector<std::string>{"sound_device=[\"Speakers\", \"PulseAudio\"]"});
    test::settle();
    // Choosing a device closes the list, and the setup dialog remains as the only popup.
    EXPECT_EQ(host.popups().size(), 1u);
    EXPECT_EQ(child<QPushButton>(dialog, "button_sounddevice")->text(), "Speakers");

    // The device appears while the setup dialog is open. It shows up in the list because the next
    // press reads the devices again.
    devices->list.push_back({"USB Headset", "ALSA", 2});
    press(dialog, "button_sounddevice");
    EXPECT_EQ(devices->queries, 2);
    // The buttons are looked up anew: the earlier ones belonged to the list that has closed since.
    entries = dialog->sound_device_list()->findChildren<ToggleButton*>("sound_device_entry");
    ASSERT_EQ(entries.size(), 4);
    EXPECT_FALSE(entries[1]->is_down());  // the other "Speakers"
    // The stored pair is compared as a whole, so the PulseAudio entry is down and the ALSA entry
    // of the same name is not.
    EXPECT_TRUE(entries[2]->is_down());
    press(entries[0]);
    EXPECT_EQ(settings.take(), std::vector<std::string>{"sound_device=[\"\", \"\"]"});
}

}  // namespace
}  // namespace brellix::dialogs
