// The window at start with a preferences or locations file it cannot use: the
// user is told in a message box, and the file's bytes stay on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>

#include "app/fake_window_seams.h"
#include "app/receiving_locations.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "platform/osapi_directories.h"
#include "platform/widgets/qt_scheduler.h"
#include "stations/qth_container.h"
#include "support/damaged_files.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Which of the two user files a case spoils. It decides the file name, preferences.py or qth.json,
// and the title expected on the message box.
enum class Store { preferences, locations };

// One start of the window on a per-user folder prepared by the test.
class WindowOnTheUsersFiles : public ::testing::Test {
protected:
    // The temporary home has to be in force before the folder is asked for. The tests empty this
    // folder before each case, so with the real environment they would delete the user's own
    // files.
    WindowOnTheUsersFiles() {
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
        reset_qth_container_for_testing();
        folder = get_program_directory();
    }
    // The body runs before the members go, so the locations container and the folder override are
    // given up while the temporary home still exists, and a later test in the same process starts
    // without them.
    ~WindowOnTheUsersFiles() override {
        reset_qth_container_for_testing();
        set_user_folder_environment_for_testing(std::nullopt);
    }

    // The title and text of the first message box after the start.
    std::pair<std::string, std::string> first_box(const char* artefact = nullptr) {
        // The store is opened anew on each call, so the start meets the preferences file in the
        // state the test has just put it in.
        auto preferences = open_preference_file(folder.string(), "preferences.py");
        ReceivingLocations locations;
        test::FakeWindowSeams fakes;
        fakes.locations = &locations;
        QtScheduler scheduler;
        MainWindowServices services;
        services.preferences = preferences.get();
        services.scheduler = &scheduler;
        services.minimum_late_startup = 0ms;
        // The window comes last because it works with pointers to the store, the locations, the
        // fakes and the scheduler above. Locals are destroyed in reverse order, so it goes before
        // any of them.
        MainWindow window(std::move(services), fakes.seams());
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.started(); }, 5000));
        Popup* box = window.message_box_popup();
        // Without a box both strings are empty, which then fails the title check of the calling
        // test.
        if (box == nullptr) return {};
        if (artefact != nullptr) {
            const QString artefacts = BRELLIX_TEST_OUTPUT_DIR;
            QDir().mkpath(artefacts);
            EXPECT_TRUE(window.grab().save(artefacts + "/" + artefact));
        }
        // The pair holds its own strings, made before the window and its box are destroyed on
        // return.
        return {box->options().title.toStdString(), box->findChild<QLabel*>("message_box_text")->text().toStdString()};
    }

    test::TempDir home;
    fs::path folder;
};

// Runs each damaged text through a fresh start and checks three things together: the box names the
// file, it names the place the file was moved to, and the moved file still has the damaged bytes
// unchanged.
TEST_F(WindowOnTheUsersFiles, ADamagedFileIsSetAsideAndTheBoxSaysWhere) {
    struct Case {
        Store store;
        test::DamagedText damaged;
    };
    std::vector<Case> cases;
    for (auto& damaged : test::damaged_preference_texts()) cases.push_back({Store::preferences, damaged});
    for (auto& damaged : test::damaged_location_texts()) cases.push_back({Store::locations, damaged});
    for (const Case& c : cases) {
        const bool preferences = c.store == Store::preferences;
        SCOPED_TRACE(std::string(preferences ? "preferences " : "locations ") + c.damaged.name);
        // An .unreadable file left by the previous case could otherwise pass for the result of
        // this one.
        for (const auto& item : fs::directory_iterator(folder)) fs::remove_all(item.path());
        // The container is shared by the whole process, so without the reset this start could go
        // on with the locations of the previous case.
        reset_qth_container_for_testing();
        const fs::path file = folder / (preferences ? "preferences.py" : "qth.json");
        test::write_file(file, c.damaged.bytes);

        const auto [title, text] = first_box(c.damaged.name == std::string("truncated") && preferences
                                                 ? "damaged_preferences_box.png"
                                                 : nullptr);
        EXPECT_EQ(title, preferences ? "Preferences" : "Receiving locations");
        // Appending with += adds to the file name itself, so qth.json becomes qth.json.unreadable.
        // The / operator would make a new path element instead.
        fs::path aside = file;
        aside += ".unreadable";
        EXPECT_NE(text.find(file.string() + " could not be read ("), std::string::npos) << text;
        EXPECT_NE(text.find("It was set aside as " + aside.string()), std::string::npos) << text;
        // Only the locations case expects a replacement to be announced: with its list set aside,
        // the program makes a location named "Default".
        if (!preferences) {
            EXPECT_NE(text.find("The receiving location \"Default\" was made"), std::string::npos) << text;
        }
        EXPECT_EQ(test::read_file(aside), c.damaged.bytes);
    }
}

// Unlike a damaged file, one that cannot be read or written is not set aside. Each store is tried
// under each condition, and the folder listing afterwards shows whether anything was moved.
TEST_F(WindowOnTheUsersFiles, AFileThatCannotBeReadOrIsReadOnlyIsLeftAsItIs) {
    for (const Store store : {Store::preferences, Store::locations}) {
        for (const test::FileCondition condition : test::kFileConditions) {
            const bool preferences = store == Store::preferences;
            SCOPED_TRACE(std::string(preferences ? "preferences " : "locations ") + test::condition_name(condition));
            for (const auto& item : fs::directory_iterator(folder)) {
                ::chmod(item.path().c_str(), 0600);
                fs::remove_all(item.path());
            }
            reset_qth_container_for_testing();
            const fs::path file = folder / (preferences ? "preferences.py" : "qth.json");
            // Both texts are well formed, so the message can only come from the condition of the
            // file and not from its content.
            const std::string text = preferences ? "preferences['max_threads'] = 3\n" : R"([{"uuid": "u", "name": "Home"}])";
            test::make_file_condition(file, condition, text);

            const auto [title, shown] = first_box();
            EXPECT_EQ(title, preferences ? "Preferences" : "Receiving locations");
            const bool read_only = condition == test::FileCondition::read_only;
            // The parenthesis opens the reason, which differs by condition, so the check stops
            // there. A read-only file has a sentence of its own.
            EXPECT_NE(shown.find(file.string() + (read_only ? " is read-only." : " cannot be read (")), std::string::npos)
                << shown;
            EXPECT_NE(shown.find("It is left as it is;"), std::string::npos) << shown;
            // Neither moved nor replaced (the first location goes to a new file).
            const std::vector<std::string> expected =
                preferences ? std::vector<std::string>{"preferences.py", "qth.json"} : std::vector<std::string>{"qth.json"};
            // The whole listing is compared, so a copy set aside under another name would fail as
            // well. In the preferences case qth.json is new from this start; in the locations case
            // no preferences.py appears.
            EXPECT_EQ(test::folder_names(folder), expected);
            // The bytes are compared only for the read-only file, which the test itself can still
            // read.
            if (read_only) {
                EXPECT_EQ(test::read_file(file), text);
            }
        }
    }
}

}  // namespace
}  // namespace brellix::app
