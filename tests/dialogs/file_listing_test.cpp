/*
 * Checks the functions beneath the file browser: matching names against patterns, ordering paths,
 * listing a folder, joining paths and finding the drives. Matching and ordering run on plain
 * strings, and the listing tests then combine both on a real temporary folder. The drive tests
 * take system name, folders and volumes from a fake, so the rules for each system can be checked
 * on any host.
 */
#include "dialogs/file_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "chooser_fixtures.h"
#include "dialogs/file_places.h"
#include "support/temp_dir.h"

namespace brellix::dialogs {
namespace {

namespace fs = std::filesystem;

// Keeps the order of the listing, so comparing the names checks the sorting as well.
std::vector<std::string> names(const FolderListing& listing) {
    std::vector<std::string> result;
    for (const ListedEntry& entry : listing.entries) result.push_back(entry.name);
    return result;
}

TEST(ShellMatch, PatternsOnTheFullPath) {
    struct Case {
        const char* pattern;
        const char* text;
        bool sensitive;
        bool matches;
    };
    // A pattern has to cover the whole text, which is why "*.wav" refuses "x.wav.txt". "*" may
    // stand for nothing, as in "/rec/.wav". In "[]]x" the bracket right after the opening one
    // belongs to the set. "*a*b*c" takes "xaxxbxxc" as x, a, xx, b, xx, c and fails once the final
    // c is missing.
    const Case cases[] = {
        {"*.wav", "/rec/x.wav", true, true},
        {"*.wav", "/rec/x.WAV", true, false},
        {"*.wav", "/rec/x.WAV", false, true},
        {"*.wav", "/rec/x.wav.txt", true, false},
        {"*.wav", "/rec/.wav", true, true},
        {"/rec/*", "/rec/sub/x.wav", true, true},  // "*" runs over the separator
        {"*.[wW][aA][vV]", "/r/A.Wav", true, true},
        {"*.[pP]22", "/r/c.P22", true, true},
        {"*.[pP]22", "/r/f.p22x", true, false},
        {"file?.wav", "file2.wav", true, true},
        {"file?.wav", "file10.wav", true, false},
        {"file[0-9].wav", "file7.wav", true, true},
        {"file[!0-9].wav", "file7.wav", true, false},
        {"file[!0-9].wav", "fileX.wav", true, true},
        {"[]]x", "]x", true, true},
        {"a[b", "a[b", true, true},  // an unclosed "[" is a plain character
        {"*a*b*c", "xaxxbxxc", true, true},
        {"*a*b*c", "xaxxbxx", true, false},
        {"", "", true, true},
        {"*", "", true, true},
        {"?", "é", true, true},  // one character, two bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell_match(c.pattern, c.text, c.sensitive), c.matches) << c.pattern << " on " << c.text;
}

TEST(ListingOrder, FoldersFirstByCodePointThenFilesEitherWay) {
    const std::vector<std::string> paths = {"/d/B.wav", "/d/zz", "/d/a.wav", "/d/A.wav", "/d/Aa", "/d/file2.wav",
                                            "/d/file10.wav"};
    // The folder test is passed in, so none of these paths has to exist.
    const FolderTest is_folder = [](const std::string& p) { return p == "/d/zz" || p == "/d/Aa"; };
    // Capitals come before small letters, so B.wav precedes a.wav. Digits count as characters, not
    // numbers: file10 comes before file2 because "1" is less than "2".
    EXPECT_EQ(alphanumeric_folders_first_files_forward(paths, is_folder),
              (std::vector<std::string>{"/d/Aa", "/d/zz", "/d/A.wav", "/d/B.wav", "/d/a.wav", "/d/file10.wav",
                                        "/d/file2.wav"}));
    // Only the files turn round; the folders keep their ascending order in front.
    EXPECT_EQ(alphanumeric_folders_first_files_reverse(paths, is_folder),
              (std::vector<std::string>{"/d/Aa", "/d/zz", "/d/file2.wav", "/d/file10.wav", "/d/a.wav", "/d/B.wav",
                                        "/d/A.wav"}));
    // UTF-8 bytes order as code points: "é" (U+00E9) after "z".
    EXPECT_EQ(alphanumeric_folders_first_files_forward({"/d/é.wav", "/d/z.wav"}, is_folder),
              (std::vector<std::string>{"/d/z.wav", "/d/é.wav"}));
}

TEST(ListFolder, PatternsHiddenNamesFoldersAndOrder) {
    brellix::test::TempDir dir;
    // Eleven entries, of which .hidden.wav is never listed; that leaves the ten expected without a
    // pattern.
    test::make_browser_tree(dir.path());
    const std::vector<std::string> wav = {"*.wav", "*.WAV"};
    // Case counts here, so x.Wav fits neither pattern. Folders are not matched at all, which keeps
    // data.txt in the list while notes.txt drops out.
    const FolderListing listing = list_folder(dir.path().string(), wav, alphanumeric_folders_first_files_forward);
    ASSERT_TRUE(listing.listable);
    EXPECT_EQ(names(listing),
              (std::vector<std::string>{"Aa", "data.txt", "zz", "A.wav", "B.wav", "a.wav", "file10.wav", "file2.wav"}));
    EXPECT_TRUE(listing.entries[1].is_folder);
    EXPECT_FALSE(listing.entries[3].is_folder);
    EXPECT_EQ(listing.entries[3].path, (dir.path() / "A.wav").string());

    // As on Windows: each extension case once, x.Wav too.
    const FolderListing folded =
        list_folder(dir.path().string(), wav, alphanumeric_folders_first_files_reverse, false);
    // Without case both patterns fit each wav file, and still none is listed twice: three folders
    // and six files.
    EXPECT_EQ(names(folded), (std::vector<std::string>{"Aa", "data.txt", "zz", "x.Wav", "file2.wav", "file10.wav",
                                                        "a.wav", "B.wav", "A.wav"}));
    // No pattern lets every file through, still without hidden ones.
    EXPECT_EQ(list_folder(dir.path().string(), {}, alphanumeric_folders_first_files_forward).entries.size(), 10u);
}

TEST(ListFolder, AFolderThatCannotBeListedSaysSo) {
    brellix::test::TempDir dir;
    // A regular file exists but has no entries to list, so it must answer like a missing folder.
    brellix::test::write_file(dir / "plain", "x");
    EXPECT_FALSE(list_folder((dir / "missing").string(), {}, {}).listable);
    EXPECT_FALSE(list_folder((dir / "plain").string(), {}, {}).listable);
}

TEST(ListFolder, AFolderWithoutReadPermissionCannotBeListed) {
    // The superuser is not bound by permission bits, so the folder closed below would be listed
    // and the check would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    brellix::test::TempDir dir;
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::none);
    EXPECT_FALSE(list_folder((dir / "closed").string(), {}, {}).listable);
    // Given back before the temporary folder goes out of scope, since a recursive removal has to
    // read each folder it enters.
    fs::permissions(dir / "closed", fs::perms::owner_all);
}

TEST(JoinNormalised, AbsoluteWithoutTrailingSeparator) {
    // An absolute second path replaces the first. The result loses its trailing separator, except
    // for the root, which stays "/".
    EXPECT_EQ(join_normalised("/a/b", "../c/"), "/a/c");
    EXPECT_EQ(join_normalised("/a/b", "/x/./y"), "/x/y");
    EXPECT_EQ(join_normalised("/a", ".."), "/");
    EXPECT_EQ(parent_folder("/a/b.wav"), "/a");
    EXPECT_EQ(parent_folder("/b.wav"), "/");
}

TEST(GetDrives, PlacesOfEachSystem) {
    test::FakePlaces linux_places;
    EXPECT_EQ(get_drives(linux_places), (std::vector<DriveEntry>{{"/", "/"}, {"/home/dx", "~/"}}));
    // An existing mount folder without subfolders adds no entry. Those of /media come in the order
    // the system gave them, usb before card, unsorted.
    linux_places.folders["/mnt"] = {};
    linux_places.folders["/media"] = {"usb", "card"};
    EXPECT_EQ(get_drives(linux_places), (std::vector<DriveEntry>{{"/", "/"},
                                                                 {"/home/dx", "~/"},
                                                                 {"/media/usb", "usb"},
                                                                 {"/media/card", "card"}}));
    // Off Windows the caption is the folder itself, not the stored name "~/".
    EXPECT_EQ(drive_caption(get_drives(linux_places)[1], false), "/home/dx");

    test::FakePlaces windows;
    windows.system = "Windows";
    // Bit 0 stands for A:, so bits 2 and 4 are C: and E:. A set bit is not enough: E: has no
    // folder entry below and is left out.
    windows.drive_mask = (1u << 2) | (1u << 4);  // C: and E:, E: without a medium
    windows.folders["C:"] = {};
    // The volume is looked up by its root with the backslash, while the folder check above uses
    // the bare "C:".
    windows.volumes["C:\\"] = "System";
    const auto drives = get_drives(windows);
    ASSERT_EQ(drives, (std::vector<DriveEntry>{{"C:", "System"}}));
    EXPECT_EQ(drive_caption(drives[0], true), "C:\\ (System)");
    EXPECT_EQ(drive_folder(drives[0], true), "C:\\");
    // A drive without a volume name keeps the empty parentheses.
    EXPECT_EQ(drive_caption({"E:", ""}, true), "E:\\ ()");

    test::FakePlaces mac;
    mac.system = "Darwin";
    mac.home = "/Users/dx";
    mac.folders["/Volumes"] = {"Macintosh HD", "SDR"};
    // The home folder comes first and there is no entry for "/", unlike on Linux.
    EXPECT_EQ(get_drives(mac), (std::vector<DriveEntry>{{"/Users/dx", "~/"},
                                                        {"/Volumes/Macintosh HD", "Macintosh HD"},
                                                        {"/Volumes/SDR", "SDR"}}));
    test::FakePlaces other;
    // An unknown system has no places, and that is an empty list, not an error.
    other.system = "Haiku";
    EXPECT_TRUE(get_drives(other).empty());
}

}  // namespace
}  // namespace brellix::dialogs
