// The audio library under the program's window: the receiver and Setup's device
// list share the real owner of the library, which runs on a fake of PortAudio's
// calls (its list read at every start of the library, a start that can hang as
// on a sound server that does not answer). Neither the program's start nor a
// click on a device that is there waits for the library to start anew; Setup's
// list opens at once.
#include "app/widgets/hosted_panel_fixture.h"
#include "app/widgets/program_window_fixture.h"
#include "dialogs/widgets/setup_dialog.h"
#include "radio/sound_library.h"
#include "support/fake_sound_layer.h"
#include "view/widgets/toggle_row.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using Device = SoundDeviceLayer::Device;

const Device kSpeakers{"Speakers", "ALSA", 2, 0.05};
const Device kHeadphones{"Headphones", "ALSA", 2, 0.05};

struct ProgramSoundLibraryTest : ProgramWindowTest {
    std::shared_ptr<test::FakeSoundMachine> machine = std::make_shared<test::FakeSoundMachine>();

    void TearDown() override {
        machine->hold_starts(false);
        ProgramWindowTest::TearDown();
        receiver.reset();
        sound_library.reset();
        EXPECT_TRUE(machine->under_open_stream().empty());
    }

    void start_on_machine() {
        sound_library = std::make_shared<SoundLibrary>(std::make_unique<test::FakeSoundLayer>(machine));
        start(make_portaudio_backend(sound_library));
        std::filesystem::create_directories(home / "recordings");
        const std::string data_file = imported_stations(home / "recordings");
        ASSERT_FALSE(data_file.empty());
        load(data_file);
    }
    void play(double khz, int second) { window().restart_player(khz, kStationsStart + std::chrono::seconds(second)); }
    // Runs the window, the device asking for buffers, until `done` (at most 10 s).
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            machine->pump();
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    dialogs::SetupDialog* open_setup() {
        window().on_button_setup();
        return topmost<dialogs::SetupDialog>();
    }
    static std::vector<ToggleButton*> entries(const dialogs::SetupDialog* setup) {
        const QWidget* list = setup->sound_device_list();
        if (list == nullptr) return {};
        const auto found = list->findChildren<ToggleButton*>("sound_device_entry");
        return {found.begin(), found.end()};
    }
    static std::vector<std::string> captions(const dialogs::SetupDialog* setup) {
        std::vector<std::string> texts;
        for (const ToggleButton* entry : entries(setup)) texts.push_back(entry->text().toStdString());
        return texts;
    }
    // Clicks where `target` shows, as a user's click lands: on whatever lies on
    // top there, a popup above it or the overlay that covers the window beneath one.
    void click_where_shown(const QWidget* target) {
        ASSERT_NE(target, nullptr);
        QApplication::processEvents();  // the layouts a refilled list asked for, as the user sees it
        const QPoint at = target->mapTo(&window(), target->rect().center());
        QWidget* under = window().childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window(), at));
    }
};

// The library starts once, when it is made: the program's start hands the
// stored device over and the first click plays with no new start. A device
// chosen in Setup starts it anew right after the choice, so that the next click
// does not wait for that either.
TEST_F(ProgramSoundLibraryTest, NeitherTheFirstClickNorTheClickAfterASetupChoiceStartsTheLibrary) {
    machine->set_present({kSpeakers, kHeadphones});
    start_on_machine();
    play(1020, 5);
    ASSERT_TRUE(run_until([&] { return machine->streaming(); }));
    EXPECT_EQ(machine->starts(), 1);
    EXPECT_EQ(machine->ends(), 0);

    // Stopped until the output closes its stream, then Setup: its list is read
    // anew (nothing plays), and Headphones chosen from it.
    QTest::keyClick(&window(), Qt::Key_Space);
    ASSERT_TRUE(run_until([&] { return !machine->streaming(); }));
    dialogs::SetupDialog* setup = open_setup();
    ASSERT_NE(setup, nullptr);
    press(setup, "button_sounddevice");
    ASSERT_TRUE(run_until([&] { return captions(setup).size() == 3; }));
    EXPECT_EQ(machine->starts(), 2);
    QTest::mouseClick(entries(setup)[2], Qt::LeftButton);
    EXPECT_EQ(window().settings().sound_device, "Headphones");
    EXPECT_TRUE(run_until([&] { return machine->starts() == 3; }));

    play(950, 20);
    ASSERT_TRUE(run_until([&] { return machine->streaming(); }));
    EXPECT_EQ(machine->starts(), 3);
    EXPECT_EQ(machine->opened(), (std::vector<std::string>{"Speakers", "Headphones"}));
}

// The device list is not read while Setup is built: a press of the device
// button asks for it afresh, the first press too, so that a headset plugged in
// after Setup opened shows. The list opens at once with the devices read last,
// while the sound server holds the reading up, and shows the new device once the
// reading comes.
TEST_F(ProgramSoundLibraryTest, SetupsDeviceListOpensAtOnceAndTakesTheNewListWhenItComes) {
    machine->set_present({kSpeakers});
    start_on_machine();
    dialogs::SetupDialog* setup = open_setup();
    ASSERT_NE(setup, nullptr);
    // The owner answers in turn: once it has answered this, it has done whatever
    // Setup's opening asked of it.
    ASSERT_TRUE(sound_library->devices(sound_library->read_devices(), 5s).answered);
    EXPECT_EQ(machine->starts(), 2);  // its own start and this reading

    machine->set_present({kSpeakers, kHeadphones});
    machine->hold_starts(true);
    press(setup, "button_sounddevice");
    EXPECT_EQ(captions(setup), (std::vector<std::string>{"Default Device", "Speakers"}));
    EXPECT_EQ(window().popups().topmost()->size(), QSize(600, 170));
    EXPECT_TRUE(machine->wait_for([&] { return machine->starts_waiting() == 1; }, 5000ms));

    machine->hold_starts(false);
    ASSERT_TRUE(run_until([&] { return captions(setup).size() == 3; }))
        << captions(setup).size() << " entries; library starts " << machine->starts() << ", waiting "
        << machine->starts_waiting();
    EXPECT_EQ(captions(setup), (std::vector<std::string>{"Default Device", "Speakers", "Headphones"}));
    EXPECT_EQ(window().popups().topmost()->size(), QSize(600, 205));
    EXPECT_TRUE(entries(setup)[0]->is_down());
    QTest::mouseClick(entries(setup)[2], Qt::LeftButton);
    EXPECT_EQ(window().settings().sound_device, "Headphones");
    EXPECT_EQ(window().settings().sound_device_api, "ALSA");
}

// A press of the device button while its list is open reads the devices anew
// into that list and opens no second one above it, which a choice would leave
// behind over the window. Both a choice and Setup's Close leave no list: the
// window is free again and Setup and About open.
struct SecondPressCase {
    const char* name;
    bool choose;  // a device chosen before Setup's Close
};

void PrintTo(const SecondPressCase& c, std::ostream* out) { *out << c.name; }

struct ProgramSoundDeviceListTest : ProgramSoundLibraryTest, ::testing::WithParamInterface<SecondPressCase> {};

TEST_P(ProgramSoundDeviceListTest, ASecondPressKeepsOneListAndNoneOutlivesSetup) {
    machine->set_present({kSpeakers});
    start_on_machine();
    click_where_shown(window().widgets().button_setup);
    dialogs::SetupDialog* setup = topmost<dialogs::SetupDialog>();
    ASSERT_NE(setup, nullptr);
    const QWidget* device_button = setup->findChild<QPushButton*>("button_sounddevice");
    click_where_shown(device_button);
    ASSERT_TRUE(run_until([&] { return captions(setup).size() == 2; }));
    EXPECT_EQ(window().popups().size(), 2u);

    const int starts = machine->starts();
    machine->set_present({kSpeakers, kHeadphones});
    click_where_shown(device_button);
    ASSERT_TRUE(run_until([&] { return captions(setup).size() == 3; }));
    EXPECT_EQ(machine->starts(), starts + 1);
    EXPECT_EQ(window().popups().size(), 2u);
    EXPECT_EQ(window().popups().topmost()->size(), QSize(600, 205));

    if (GetParam().choose) {
        click_where_shown(entries(setup)[0]);  // "Default Device"
        EXPECT_EQ(window().popups().size(), 1u);
        EXPECT_EQ(topmost<dialogs::SetupDialog>(), setup);
    }
    click_where_shown(setup->findChild<QPushButton*>("dismiss_button"));
    EXPECT_TRUE(window().popups().empty());
    run_for(200ms);  // the list's reading would have come by now
    EXPECT_TRUE(window().popups().empty());

    click_where_shown(window().widgets().button_about);
    Popup* about = window().popups().topmost();
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(about->content()->objectName().toStdString(), "about_box");
    QPushButton* about_close = nullptr;
    for (QPushButton* button : about->findChildren<QPushButton*>())
        if (button->text() == "Close") about_close = button;
    click_where_shown(about_close);
    EXPECT_TRUE(window().popups().empty());
    click_where_shown(window().widgets().button_setup);
    EXPECT_NE(topmost<dialogs::SetupDialog>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramSoundDeviceListTest,
                         ::testing::Values(SecondPressCase{"AChoiceThenClose", true},
                                           SecondPressCase{"CloseWithTheListOpen", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The stored device is handed over at the program's start, present or not.
struct StoredDeviceCase {
    const char* name;
    std::vector<Device> at_start;  // when the library reads its first list
    std::vector<Device> at_clicks;
    const char* plays_on;
    int starts_at_first_click;  // the library's starts so far, its own included
    int starts_at_second_click;
};

void PrintTo(const StoredDeviceCase& c, std::ostream* out) { *out << c.name; }

struct ProgramStoredSoundDeviceTest : ProgramSoundLibraryTest, ::testing::WithParamInterface<StoredDeviceCase> {};

// A stored device missing from the list the library read earlier is looked for
// in a list read anew at the click, once, before the default device stands in:
// one plugged in after the start plays at the first click, and one that is gone
// costs one start of the library, not one at every click. A device that is there
// costs none.
TEST_P(ProgramStoredSoundDeviceTest, AStoredDeviceMissingFromTheListIsLookedForAnewOnceBeforeTheDefaultPlays) {
    const StoredDeviceCase& c = GetParam();
    ASSERT_TRUE(store->update("sound_device", "Headphones"));
    ASSERT_TRUE(store->update("sound_device_api", "ALSA"));
    machine->set_present(c.at_start);
    start_on_machine();
    ASSERT_TRUE(machine->wait_for([&] { return machine->starts() == 1; }, 5000ms));
    machine->set_present(c.at_clicks);

    for (const int starts : {c.starts_at_first_click, c.starts_at_second_click}) {
        play(1020, 5);
        ASSERT_TRUE(run_until([&] { return machine->streaming(); }));
        EXPECT_EQ(machine->starts(), starts);
        QTest::keyClick(&window(), Qt::Key_Space);
        ASSERT_TRUE(run_until([&] { return !machine->streaming(); }));
    }
    EXPECT_EQ(machine->opened(), (std::vector<std::string>{c.plays_on, c.plays_on}));
    EXPECT_EQ(machine->starts(), c.starts_at_second_click);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStoredSoundDeviceTest,
    ::testing::Values(
        StoredDeviceCase{"Present", {kSpeakers, kHeadphones}, {kSpeakers, kHeadphones}, "Headphones", 1, 1},
        StoredDeviceCase{"PluggedInAfterTheStart", {kSpeakers}, {kSpeakers, kHeadphones}, "Headphones", 2, 2},
        StoredDeviceCase{"Gone", {kSpeakers}, {kSpeakers}, "Speakers", 2, 2}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace brellix::app
