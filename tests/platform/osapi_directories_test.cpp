/*
 * Checks where the program keeps its files and what happens when those places are missing, blocked
 * or have the wrong permissions. Each test gets a fresh temporary home folder and a chosen system
 * name through an override that the path functions read. Those functions do more than build names:
 * they create folders, narrow permissions and move an old preferences file in. The tests therefore
 * look at the disk as well as at the returned path. One test does its work in a forked child,
 * because it has to give up root's rights.
 */
#include "platform/osapi_directories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/preferences_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

// The override is global to the process, so TearDown must lift it; otherwise later tests would
// work in a home folder that no longer exists. SetUp starts as Linux, and a test may call
// use_system() again to switch.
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
    // st_mode also holds the file type, so the mask leaves just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(get_program_directory(), folder);

    use_system("Windows");
    EXPECT_EQ(get_program_directory(), home_path("Brellix"));
}

mode_t mode_of(const fs::path& path) {
    // The mask 07777 keeps the sticky bit, which the 01777 case needs. A path that cannot be read
    // gives 0.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Others lose their access to an older folder; what the user allowed
// themselves stays: one made read-only is never made writable.
TEST_F(UserFolder, AnOlderFolderOpenToOthersIsNarrowedToItsOwnerAsTheOwnerLeftIt) {
    // Only the bits of group and others are cleared, and none are added: 0511 becomes 0500, and
    // 01777 becomes 01700 with its sticky bit kept.
    const std::pair<mode_t, mode_t> cases[] = {{0755, 0700}, {0555, 0500}, {0511, 0500}, {0750, 0700},
                                               {0700, 0700}, {0500, 0500}, {01777, 01700}};
    const fs::path folder = home / ".brellix";
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        fs::create_directory(folder);
        // Set with chmod, because the mode given by create_directory also depends on the umask.
        ASSERT_EQ(::chmod(folder.c_str(), before), 0);
        EXPECT_EQ(get_program_directory(), folder.string());
        EXPECT_EQ(mode_of(folder), after);
        // The next case needs a folder with its own starting mode, so this one has to go.
        fs::remove(folder);
    }
}

// In a folder the user made read-only (the user, not root, who may write
// anywhere: the copy runs as an ordinary user), saving the settings says it
// cannot, and the folder stays read-only.
TEST_F(UserFolder, SavingIntoAFolderTheUserMadeReadOnlySaysItCannot) {
    const fs::path folder = home / ".brellix";
    fs::create_directory(folder);
    // The child has its own copy of the memory, so the message can reach the parent only through a
    // pipe; the exit code tells which step failed.
    int message_pipe[2];
    ASSERT_EQ(::pipe(message_pipe), 0);
    const int code = test::run_forked([&] {
        ::close(message_pipe[0]);
        if (::geteuid() == 0) {
            // The order matters. Ownership, groups and group id are changed while still root, and
            // the user id goes last because the right to change the others goes with it.
            const uid_t nobody = 65534;
            if (::chown(home.path().c_str(), nobody, nobody) != 0 || ::chown(folder.c_str(), nobody, nobody) != 0 ||
                ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return 3;
        }
        // Done as the new owner. get_preferences_path() then narrows 0555 to 0500, the mode
        // checked at the end, without adding the write bit that would let the save succeed.
        if (::chmod(folder.c_str(), 0555) != 0) return 4;
        const auto [preferences_folder, file_name] = get_preferences_path();
        PreferencesStore store(fs::path(preferences_folder), file_name);
        const Status saved = store.update("volume", 0.5);
        if (saved) return 5;
        const std::string& message = saved.message();
        return ::write(message_pipe[1], message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 6;
    });
    ::close(message_pipe[1]);
    // read() reports the end only when no write end is open, so the parent had to close its own
    // before this loop.
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(message_pipe[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(message_pipe[0]);
    ASSERT_EQ(code, 0) << "3: no ordinary user, 4: no chmod, 5: saved";
    EXPECT_EQ(message, "Preferences not saved: cannot create a temporary file beside " + (folder / "preferences.py").string() +
                           ": Permission denied");
    EXPECT_EQ(mode_of(folder), 0500u);
    EXPECT_FALSE(fs::exists(folder / "preferences.py"));
    ::chmod(folder.c_str(), 0700);
}

TEST_F(UserFolder, FileNamesInsideTheFolder) {
    const fs::path folder = home_path(".brellix");
    EXPECT_EQ(get_turtle_path(), (folder / "turtle.txt").string());
    EXPECT_EQ(get_logbook_path(), (folder / "logbook.json").string());
    EXPECT_EQ(get_logbook_path(true), (folder / "logbook_backup.json").string());
    EXPECT_EQ(get_qth_list_path(), (folder / "qth.json").string());
    EXPECT_EQ(get_preferences_path(), std::make_pair(folder.string(), std::string("preferences.py")));
    // Asking for the path must not create the file.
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

    // With preferences.py already in the folder, a second old file is left alone and does not
    // overwrite the one moved in.
    test::write_file(home.path() / "quarvel.py", "older");
    get_preferences_path();
    EXPECT_EQ(test::read_file(home.path() / "quarvel.py"), "older");
    EXPECT_EQ(test::read_file(home.path() / ".brellix" / "preferences.py"), "old");
}

TEST_F(UserFolder, AFailedMoveKeepsTheOldFileInUse) {
    test::write_file(home.path() / "quarvel.py", "old");
    // A folder that is not empty holds the target name, so the move cannot replace it. The old
    // file must then be returned as the one in use, with its content intact.
    fs::create_directories(home.path() / ".brellix" / "preferences.py" / "blocker");
    EXPECT_EQ(get_preferences_path(), std::make_pair(home.path().string(), std::string("quarvel.py")));
    EXPECT_EQ(test::read_file(home.path() / "quarvel.py"), "old");
}

TEST_F(UserFolder, RecordingsFolderIsMadeAgainOrFallsBack) {
    const std::string recordings = get_logbook_recordings_path();
    EXPECT_EQ(recordings, home_path(".brellix/logbook_recordings"));
    // The path is checked again on each call, so a folder deleted in between is recreated.
    fs::remove(recordings);
    EXPECT_EQ(get_logbook_recordings_path(), recordings);
    EXPECT_TRUE(fs::is_directory(recordings));

    fs::remove(recordings);
    // A plain file with that name cannot become a folder, so recordings go to the program folder
    // itself.
    test::write_file(recordings, "in the way");
    EXPECT_EQ(get_logbook_recordings_path(), home_path(".brellix"));
}

}  // namespace
}  // namespace brellix
