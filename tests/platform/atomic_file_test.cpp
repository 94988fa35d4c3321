// Files replaced whole: short temporary names, links replaced rather than followed,
// permissions kept, and temporaries of killed writers cleaned up by the next writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "support/child_process.h"
#include "support/links_refused.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(AtomicFile, TheNameHoldsOnlyCompleteContentAndNoTemporaryStays) {
    test::TempDir dir;
    const fs::path path = dir / "state.json";
    test::write_file(path, "old");
    {
        AtomicFileWriter file(path);
        file.stream() << "new " << 42;
        EXPECT_EQ(test::read_file(path), "old");
        EXPECT_TRUE(is_atomic_writer_temporary_name(file.temporary_path().filename().string()));
        EXPECT_EQ(file.temporary_path().parent_path(), dir.path());
        file.commit();
    }
    EXPECT_EQ(test::read_file(path), "new 42");
    {
        AtomicFileWriter abandoned(path);
        abandoned.write("half");
    }
    EXPECT_EQ(test::read_file(path), "new 42");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
    // A folder that is not there: refused at once.
    EXPECT_THROW(AtomicFileWriter(dir / "missing" / "x.json"), std::system_error);
}

TEST(AtomicFile, ANameNearTheLimitWorksBecauseTheTemporaryNameIsShort) {
    test::TempDir dir;
    const fs::path path = dir / (std::string(250, 'n') + ".brx");
    replace_file_atomically(path, "{}");
    EXPECT_EQ(test::read_file(path), "{}");
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(AtomicFile, ALinkAtTheNameIsReplacedNeverFollowed) {
    test::TempDir dir;
    const fs::path elsewhere = dir / "elsewhere.txt";
    test::write_file(elsewhere, "keep");
    fs::create_symlink(elsewhere, dir / "a.json");
    fs::create_symlink(dir / "nowhere.txt", dir / "b.json");
    replace_file_atomically(dir / "a.json", "A");
    replace_file_atomically(dir / "b.json", "B");
    EXPECT_EQ(test::read_file(elsewhere), "keep");
    EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
    EXPECT_FALSE(fs::is_symlink(dir / "a.json"));
    EXPECT_EQ(test::read_file(dir / "a.json"), "A");
    EXPECT_EQ(test::read_file(dir / "b.json"), "B");
}

TEST(AtomicFile, AReplacedFileKeepsItsModeANewOneGetsTheGivenMode) {
    test::TempDir dir;
    const fs::path kept = dir / "kept.json";
    test::write_file(kept, "x");
    fs::permissions(kept, static_cast<fs::perms>(0640));
    replace_file_atomically(kept, "y");
    EXPECT_EQ(mode_of(kept), 0640u);

    const mode_t old_mask = ::umask(022);
    replace_file_atomically(dir / "secret.json", "s", 0600);
    replace_file_atomically(dir / "plain.json", "p");
    ::umask(old_mask);
    EXPECT_EQ(mode_of(dir / "secret.json"), 0600u);
    EXPECT_EQ(mode_of(dir / "plain.json"), 0644u);
}

TEST(AtomicFile, TheNextWriterRemovesOnlyTemporariesOfWritersThatAreGone) {
    test::TempDir dir;
    // A process number that is certainly free: a child that has ended and been reaped.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".brellix-" + std::to_string(gone) + "-AbC123.tmp";
    // Under this process's number, but not made by it: an earlier process of the
    // same number left it (in a sandbox every start may get the same number).
    const std::string earlier_same_number = ".brellix-" + std::to_string(::getpid()) + "-XyZ789.tmp";
    test::write_file(dir / stale, "left by a killed writer");
    test::write_file(dir / earlier_same_number, "left by an earlier run");
    test::write_file(dir / ".brellix-notes.tmp", "not of our form");
    test::write_file(dir / "recording.wav", "");

    AtomicFileWriter live(dir / "live.json");  // locked while it lives
    const std::string live_name = live.temporary_path().filename().string();
    replace_file_atomically(dir / "other.json", "{}");
    std::vector<std::string> expected = {".brellix-notes.tmp", live_name, "other.json", "recording.wav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);

    // A writer killed while it holds its lock: the lock goes with the process.
    test::run_forked_until_killed([&] { AtomicFileWriter(dir / "killed.json").write("x"); }, 0);
    // A writer whose process ends without cleaning up (_exit runs no destructor).
    test::run_forked([&] {
        AtomicFileWriter left(dir / "dies.json");
        ::_exit(0);
        return 0;
    });
    ASSERT_GT(names_in(dir.path()).size(), expected.size());
    EXPECT_EQ(remove_stale_temporaries(dir.path()), names_in(dir.path()).size() - expected.size());
    EXPECT_EQ(names_in(dir.path()), expected);
}

// The only copy of what is written (a clip recorded) is never removed as left
// behind, whoever looks: it is handed over, with the name it was written for, once
// its writer is gone, and not while a writer may still be at work on it (a second
// instance of the program recording now, which holds its lock; one whose process
// lives, lock or none).
TEST(AtomicFile, AKeptTemporaryIsNeverRemovedAndHandedOverOnceItsWriterIsGone) {
    test::TempDir dir;
    struct LivingProcess {
        pid_t pid = ::fork();
        LivingProcess() {
            if (pid != 0) return;
            ::pause();
            ::_exit(0);
        }
        ~LivingProcess() { end(); }
        void end() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
    } alive;
    // A recording killed, one whose name could not be carried, one of a process
    // that lives, and a new version of a file whose writer ended without a word.
    test::run_forked_until_killed(
        [&] {
            AtomicFileWriter clip(dir / "0531kHz__20240131_210509.wav", 0666, WhenLeft::kept);
            clip.write("RIFF");
            ::pause();
        },
        200000);
    test::run_forked([&] {
        AtomicFileWriter clip(dir / "WWV 12:00.wav", 0666, WhenLeft::kept);
        ::_exit(0);
        return 0;
    });
    const std::string of_a_live_process = ".brellix-" + std::to_string(alive.pid) + "-Live01.kept.x.wav.tmp";
    test::write_file(dir / of_a_live_process, "recording now");
    AtomicFileWriter recording_now(dir / "0999kHz__20240131_210509.wav", 0666, WhenLeft::kept);
    test::run_forked([&] {
        AtomicFileWriter sidecar(dir / "sidecar.bri");
        ::_exit(0);
        return 0;
    });
    // A clip that an earlier build's recorder left under a plain temporary's name.
    test::write_file(dir / (".brellix-" + std::to_string(::getpid()) + "-Olden1.tmp"),
                     std::string("RIFF\0\0\0\0WAVEfmt ", 16));
    const std::string recording_now_name = recording_now.temporary_path().filename().string();
    EXPECT_TRUE(recording_now_name.ends_with(".kept.0999kHz__20240131_210509.wav.tmp")) << recording_now_name;
    EXPECT_TRUE(is_atomic_writer_temporary_name(recording_now_name));
    ASSERT_EQ(names_in(dir.path()).size(), 6u);

    // A second instance that records now: its kept temporary is locked, whatever its name says.
    const fs::path locked = dir / ".brellix-999999999-Lock01.kept.y.wav.tmp";
    test::write_file(locked, "recording in another sandbox");
    const int lock_holder = ::open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock_holder, LOCK_EX), 0);
    // flock belongs to the open file, so this process's own try must be another open.
    EXPECT_EQ(remove_stale_temporaries(dir.path()), 1u);  // only the sidecar's
    EXPECT_EQ(names_in(dir.path()).size(), 6u);

    std::vector<LeftKeptFile> left = take_left_kept_temporaries(dir.path());
    std::vector<std::string> targets;
    for (const LeftKeptFile& file : left) {
        targets.push_back(file.target_name());
        EXPECT_GE(file.fd(), 0);
        EXPECT_TRUE(fs::exists(file.path()));
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"", "", "0531kHz__20240131_210509.wav"}));
    // Held while handed over: another look finds none of them.
    EXPECT_TRUE(take_left_kept_temporaries(dir.path()).empty());
    left.clear();
    EXPECT_EQ(take_left_kept_temporaries(dir.path()).size(), 3u);

    ::close(lock_holder);
    alive.end();
    EXPECT_EQ(remove_stale_temporaries(dir.path()), 0u);
    EXPECT_EQ(take_left_kept_temporaries(dir.path()).size(), 5u);
}

// A shared folder (a clip folder on a share, /tmp) may hold temporaries of other
// users and of writers that are still at work: none of them is touched, however
// old, even when it is not locked (a file system without locks).
TEST(AtomicFile, TheCleanUpLeavesOtherUsersFilesAndThoseOfLiveProcesses) {
    test::TempDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string of_a_live_process = ".brellix-" + std::to_string(alive) + "-Live01.tmp";
    const std::string of_another_user = ".brellix-" + std::to_string(gone) + "-Other1.tmp";
    test::write_file(dir / of_a_live_process, "an import of three hours");
    fs::last_write_time(dir / of_a_live_process, fs::file_time_type::clock::now() - std::chrono::hours(3));
    test::write_file(dir / of_another_user, "someone else's");
    const bool other_owner = ::chown((dir / of_another_user).c_str(), ::geteuid() + 4321, ::getegid()) == 0;
    if (!other_owner) fs::remove(dir / of_another_user);  // only root may give a file away

    EXPECT_EQ(remove_stale_temporaries(dir.path()), 0u);
    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);
    std::vector<std::string> expected = {of_a_live_process};
    if (other_owner) expected.push_back(of_another_user);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);
    // Its process gone, the live one's file is left behind: removed.
    EXPECT_EQ(remove_stale_temporaries(dir.path()), 1u);
}

// A file written anew under a numbered name beside a taken one is a new file: the
// taken file's mode is not its business.
TEST(AtomicFile, ANumberedNewFileGetsANewFilesModeNotTheTakenOnes) {
    struct UmaskFor {
        mode_t before = ::umask(022);
        ~UmaskFor() { ::umask(before); }
    } umask_022;
    test::TempDir dir;
    test::write_file(dir / "clip.wav", "an unrelated clip");
    ASSERT_EQ(::chmod((dir / "clip.wav").c_str(), 0700), 0);
    AtomicFileWriter writer(dir / "clip.wav");
    writer.write("new clip");
    EXPECT_FALSE(writer.commit_as_new(dir / "clip.wav"));
    ASSERT_TRUE(writer.commit_as_new(dir / "clip-2.wav"));
    EXPECT_EQ(mode_of(dir / "clip-2.wav"), 0644u);
    EXPECT_EQ(mode_of(dir / "clip.wav"), 0700u);
}

// A link after which another process puts a new file at the old name.
std::string replacement_text;
int link_then_other_file_at_old_name(const char* from, const char* to) {
    if (::link(from, to) != 0) return -1;
    const fs::path other = fs::path(from).parent_path() / "other";
    test::write_file(other, replacement_text);
    fs::rename(other, from);
    return 0;
}

ino_t inode_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_ino;
}

TEST(MoveWithoutReplacing, WithoutRenameFlagsOrLinksTheFileIsRenamedNotCopiedAndNothingIsReplaced) {
    const test::NeitherNoReplaceRenameNorLinks file_system;
    test::TempDir dir;
    const fs::path from = dir / "preferences.py";
    test::write_file(from, std::string(200000, 'p'));
    fs::permissions(from, static_cast<fs::perms>(0600));
    const auto written = fs::last_write_time(from) - std::chrono::hours(30);
    fs::last_write_time(from, written);
    const ino_t inode = inode_of(from);

    ASSERT_EQ(rename_without_replacing(from, dir / "preferences.py.unreadable"), 0);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(inode_of(dir / "preferences.py.unreadable"), inode) << "copied, not renamed";
    EXPECT_EQ(test::read_file(dir / "preferences.py.unreadable"), std::string(200000, 'p'));
    EXPECT_EQ(mode_of(dir / "preferences.py.unreadable"), 0600u);
    EXPECT_EQ(fs::last_write_time(dir / "preferences.py.unreadable"), written);

    // A taken name stays as it is, and so does the file.
    test::write_file(from, "second");
    EXPECT_EQ(rename_without_replacing(from, dir / "preferences.py.unreadable"), EEXIST);
    EXPECT_EQ(test::read_file(from), "second");
    EXPECT_EQ(test::read_file(dir / "preferences.py.unreadable"), std::string(200000, 'p'));
    // So does a symbolic link at the name, and its target.
    fs::create_symlink(dir / "target", dir / "link");
    EXPECT_EQ(rename_without_replacing(from, dir / "link"), EEXIST);
    EXPECT_FALSE(fs::exists(dir / "target"));
    EXPECT_EQ(test::read_file(from), "second");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link", "preferences.py", "preferences.py.unreadable"}));
}

// The umask narrows what a creation asks for; a move keeps the mode as it was.
TEST(MoveWithoutReplacing, AMoveKeepsTheModeExactlyWhateverTheUmask) {
    const test::NeitherNoReplaceRenameNorLinks file_system;
    struct UmaskFor {
        mode_t before = ::umask(022);
        ~UmaskFor() { ::umask(before); }
    } umask_022;
    test::TempDir dir;
    for (const mode_t mode : {0666, 0664, 0644, 0606, 0600, 0400}) {
        SCOPED_TRACE(mode);
        const fs::path from = dir / "qth.json";
        const fs::path to = dir / "qth.json.unreadable";
        test::write_file(from, "damaged");
        ASSERT_EQ(::chmod(from.c_str(), mode), 0);
        ASSERT_EQ(rename_without_replacing(from, to), 0);
        EXPECT_EQ(mode_of(to), mode);
        fs::remove(to);
    }
}

// No byte is written to move a file, however large: under a file size limit far
// below its size (whose signal would end the process, as a kill does) it moves,
// and nothing but the new name is left.
TEST(MoveWithoutReplacing, ALargeFileMovesWithoutABytesWrittenAndLeavesNoTemporary) {
    const test::NeitherNoReplaceRenameNorLinks file_system;
    test::TempDir dir;
    const fs::path from = dir / "state.bri";
    const fs::path to = dir / "state.bri.unreadable";
    const std::string content(4 << 20, 'b');
    test::write_file(from, content);
    constexpr rlim_t kLimit = 1 << 20;
    const int ended = test::run_forked([&] {
        const rlimit no_core{0, 0};
        const rlimit short_files{kLimit, kLimit};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::setrlimit(RLIMIT_FSIZE, &short_files);
        return rename_without_replacing(from, to);
    });
    EXPECT_EQ(ended, 0) << "cut short while it copied";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.bri.unreadable"});
    EXPECT_TRUE(test::read_file(to) == content);
}

// A writer's own temporary is whole once completed: it takes its new name by a
// rename (the same file, no copy of a clip of an hour), never over a taken name.
TEST(MoveWithoutReplacing, AWritersFileTakesItsNewNameWithoutACopy) {
    const test::NeitherNoReplaceRenameNorLinks file_system;
    test::TempDir dir;
    test::write_file(dir / "taken.wav", "someone else's clip");
    AtomicFileWriter writer(dir / "clip.wav");
    writer.write(std::string(100000, 'c'));
    struct stat written {};
    ASSERT_EQ(::fstat(writer.fd(), &written), 0);
    EXPECT_FALSE(writer.commit_as_new(dir / "taken.wav"));
    EXPECT_EQ(test::read_file(dir / "taken.wav"), "someone else's clip");
    ASSERT_TRUE(writer.commit_as_new(dir / "clip.wav"));
    struct stat named {};
    ASSERT_EQ(::stat((dir / "clip.wav").c_str(), &named), 0);
    EXPECT_EQ(named.st_ino, written.st_ino) << "copied, not renamed";
    EXPECT_EQ(test::read_file(dir / "clip.wav"), std::string(100000, 'c'));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"clip.wav", "taken.wav"}));
}

// Another process puts a new file at the old name while the move looks for a way:
// that file is not moved, and the answer says the file to move is gone.
int refuse_rename_after_other_file_at_old_name(const char* from, const char*) {
    if (!is_atomic_writer_temporary_name(fs::path(from).filename().string())) {
        const fs::path other = fs::path(from).parent_path() / "other";
        test::write_file(other, replacement_text);
        fs::rename(other, from);
    }
    errno = EINVAL;
    return -1;
}

TEST(MoveWithoutReplacing, AFileThatAnotherProcessPutsAtTheOldNameBeforeTheRenameStays) {
    const test::NoReplaceMoveCallsFor no_links({refuse_rename_after_other_file_at_old_name, test::refuse_link});
    test::TempDir dir;
    test::write_file(dir / "state.bri", "damaged");
    replacement_text = "written by another program meanwhile";
    EXPECT_EQ(rename_without_replacing(dir / "state.bri", dir / "state.bri.unreadable"), ENOENT);
    EXPECT_EQ(test::read_file(dir / "state.bri"), "written by another program meanwhile");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.bri"});
}

// vfat and exFAT take the no-replace rename, but refuse some names with the same
// EINVAL as a file system without the flag gives: such a name is refused, never
// taken by another way; the file stays.
int rename_refusing_colons(const char* from, const char* to) {
    if (std::string_view(to).find(':') != std::string_view::npos) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

TEST(MoveWithoutReplacing, ANameTheFileSystemRefusesIsToldApartFromAMissingFlag) {
    test::TempDir dir;
    test::write_file(dir / "clip.wav", "clip");
    {
        const test::NoReplaceMoveCallsFor vfat({rename_refusing_colons, test::refuse_link});
        EXPECT_EQ(rename_without_replacing(dir / "clip.wav", dir / "WWV 12:00.wav"), EINVAL);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"clip.wav"});
        ASSERT_EQ(rename_without_replacing(dir / "clip.wav", dir / "WWV 1200.wav"), 0);
    }
    // Where the flag is missing, the same name moves by the other ways.
    const test::NeitherNoReplaceRenameNorLinks no_flag;
    EXPECT_EQ(rename_without_replacing(dir / "WWV 1200.wav", dir / "WWV 12:00.wav"), 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"WWV 12:00.wav"});
}

// How file systems answer the moves of a file to a name they cannot take, each
// in their own words, and to names they take; what the move answers for the
// name "WWV 12:00.wav", the file staying where it was.
int answer_for_colons = 0;
bool refuses(const char* to) { return fs::path(to).filename().string().find(':') != std::string::npos; }
int no_replace_rename_refusing_colons(const char* from, const char* to) {
    if (!refuses(to)) return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    errno = answer_for_colons;
    return -1;
}
int link_refusing_colons(const char* from, const char* to) {
    if (!refuses(to)) return ::link(from, to);
    errno = answer_for_colons;
    return -1;
}
int rename_refusing_colons_with_the_answer(const char* from, const char* to) {
    if (!refuses(to)) return ::rename(from, to);
    errno = answer_for_colons;
    return -1;
}
int refuse_every_move(const char*, const char*) {
    errno = EIO;
    return -1;
}

TEST(MoveWithoutReplacing, ANameTheFolderRefusesIsToldSoWhateverTheErrnoThatSaysIt) {
    using Move = int (*)(const char*, const char*);
    const struct {
        const char* file_system;
        Move rename_noreplace;
        Move link;
        Move rename;
        int answer_for_colons;
        int expected;
    } cases[] = {
        {"vfat", no_replace_rename_refusing_colons, test::refuse_link, ::rename, EINVAL, EINVAL},
        {"exFAT through FUSE", test::refuse_no_replace_rename, test::refuse_link, rename_refusing_colons_with_the_answer,
         ENOENT, EINVAL},
        {"a share, no flag, no links", test::refuse_no_replace_rename, test::refuse_link,
         rename_refusing_colons_with_the_answer, EPERM, EINVAL},
        {"a share whose links refuse the name", test::refuse_no_replace_rename, link_refusing_colons, ::rename, EILSEQ,
         EINVAL},
        {"a rename that says ENOENT", no_replace_rename_refusing_colons, test::refuse_link, ::rename, ENOENT, EINVAL},
        {"a name too long", no_replace_rename_refusing_colons, test::refuse_link, ::rename, ENAMETOOLONG,
         ENAMETOOLONG},
        {"a name taken meanwhile", no_replace_rename_refusing_colons, test::refuse_link, ::rename, EEXIST, EEXIST},
        {"a folder that takes no move", refuse_every_move, refuse_every_move, refuse_every_move, EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_system);
        test::TempDir dir;
        test::write_file(dir / "clip.wav", "clip");
        answer_for_colons = c.answer_for_colons;
        const test::NoReplaceMoveCallsFor file_system({c.rename_noreplace, c.link, c.rename});
        EXPECT_EQ(rename_without_replacing(dir / "clip.wav", dir / "WWV 12:00.wav"), c.expected);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"clip.wav"});
        if (c.expected != EIO) {
            EXPECT_EQ(rename_without_replacing(dir / "clip.wav", dir / "WWV 1200.wav"), 0);
        }
    }
    // A folder that allows no change refuses every name alike: not the name's fault.
    test::TempDir dir;
    test::write_file(dir / "clip.wav", "clip");
    set_folder_refusing_changes_for_testing(dir.path());
    EXPECT_EQ(rename_without_replacing(dir / "clip.wav", dir / "WWV 12:00.wav"), EACCES);
    set_folder_refusing_changes_for_testing(std::nullopt);
}

TEST(MoveWithoutReplacing, AFileThatAnotherProcessPutsAtTheOldNameAfterTheLinkStays) {
    const test::NoReplaceMoveCallsFor link_only({test::refuse_no_replace_rename, link_then_other_file_at_old_name});
    test::TempDir dir;
    test::write_file(dir / "state.bri", "damaged");
    replacement_text = "written by another program meanwhile";
    ASSERT_EQ(rename_without_replacing(dir / "state.bri", dir / "state.bri.unreadable"), 0);
    EXPECT_EQ(test::read_file(dir / "state.bri.unreadable"), "damaged");
    EXPECT_EQ(test::read_file(dir / "state.bri"), "written by another program meanwhile");
}

}  // namespace
}  // namespace brellix
