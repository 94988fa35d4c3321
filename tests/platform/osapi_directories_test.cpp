#include "platform/osapi_directories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

class UserFolder : public ::testing::Test {
protected:
    void use_system(const std::string& name) {
        set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), name});
    }
    void SetUp() override { use_system("Linux"); }
    void TearDown() override { set_user_folder_environment_for_testing(std::nullopt); }

    std::string home_path(const std::string& name) const { return (home.path() / name).string(); }

    test::TempDir home;
};

TEST_F(UserFolder, CreatedOnFirstUsePrivateToTheUser) {
    const std::string folder = get_program_directory();
    EXPECT_EQ(folder, home_path(".brellix"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(get_program_directory(), folder);

    use_system("Windows");
    EXPECT_EQ(get_program_directory(), home_path("Brellix"));
}

TEST_F(UserFolder, AnOlderFolderOpenToOthersIsNarrowed) {
    fs::create_directory(home / ".brellix");
    ::chmod((home / ".brellix").c_str(), 0755);
    get_program_directory();
    struct stat info {};
    ASSERT_EQ(::stat((home / ".brellix").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UserFolder, FileNamesInsideTheFolder) {
    const fs::path folder = home_path(".brellix");
    EXPECT_EQ(get_turtle_path(), (folder / "turtle.txt").string());
    EXPECT_EQ(get_logbook_path(), (folder / "logbook.json").string());
    EXPECT_EQ(get_logbook_path(true), (folder / "logbook_backup.json").string());
    EXPECT_EQ(get_qth_list_path(), (folder / "qth.json").string());
    EXPECT_EQ(get_preferences_path(), std::make_pair(folder.string(), std::string("preferences.py")));
    EXPECT_FALSE(fs::exists(folder / "preferences.py"));
}

TEST_F(UserFolder, APlainFileInTheWayFallsBackToTheHomeFolder) {
    test::write_file(home.path() / ".brellix", "not a folder");
    EXPECT_EQ(get_program_directory(), home.path().string());
    EXPECT_EQ(get_turtle_path(), home_path("turtle.txt"));
}

TEST_F(UserFolder, OldPreferencesAreMovedInOnce) {
    test::write_file(home.path() / "quarvel.py", "old");
    const auto moved = get_preferences_path();
    EXPECT_EQ(moved, std::make_pair(home_path(".brellix"), std::string("preferences.py")));
    EXPECT_FALSE(fs::exists(home.path() / "quarvel.py"));
    EXPECT_EQ(test::read_file(home.path() / ".brellix" / "preferences.py"), "old");

    test::write_file(home.path() / "quarvel.py", "older");
    get_preferences_path();
    EXPECT_EQ(test::read_file(home.path() / "quarvel.py"), "older");
    EXPECT_EQ(test::read_file(home.path() / ".brellix" / "preferences.py"), "old");
}

TEST_F(UserFolder, AFailedMoveKeepsTheOldFileInUse) {
    test::write_file(home.path() / "quarvel.py", "old");
    fs::create_directories(home.path() / ".brellix" / "preferences.py" / "blocker");
    EXPECT_EQ(get_preferences_path(), std::make_pair(home.path().string(), std::string("quarvel.py")));
    EXPECT_EQ(test::read_file(home.path() / "quarvel.py"), "old");
}

TEST_F(UserFolder, RecordingsFolderIsMadeAgainOrFallsBack) {
    const std::string recordings = get_logbook_recordings_path();
    EXPECT_EQ(recordings, home_path(".brellix/logbook_recordings"));
    fs::remove(recordings);
    EXPECT_EQ(get_logbook_recordings_path(), recordings);
    EXPECT_TRUE(fs::is_directory(recordings));

    fs::remove(recordings);
    test::write_file(recordings, "in the way");
    EXPECT_EQ(get_logbook_recordings_path(), home_path(".brellix"));
}

}  // namespace
}  // namespace brellix
