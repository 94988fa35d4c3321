/*
 * Checks the text helpers shared by the image exports: image names cut from a data file's path,
 * the folder to test for write access, the messages shown to the user, and dates in UTC. They are
 * compared as plain strings, and no file has to exist.
 */
#include "export/export_paths.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(ExportPaths, ImageNamesLoseOnlyTheFileNamesExtension) {
    struct Case {
        const char* data_file;
        const char* without_extension;
    };
    // Only the last extension goes, so rec.v2.brx keeps its .v2, and a dot in a folder name does
    // not count.
    for (const Case& c : {Case{"/data/set/2024-05-01_f10k.brx", "/data/set/2024-05-01_f10k"},
                          Case{"/data/band.mw/rec.brx", "/data/band.mw/rec"},
                          Case{"/data/set/rec", "/data/set/rec"},
                          Case{"/data/band.mw/rec", "/data/band.mw/rec"},
                          Case{"set/rec.brx", "set/rec"},
                          Case{"rec.v2.brx", "rec.v2"},
                          Case{"rec", "rec"}})
        EXPECT_EQ(path_without_extension(c.data_file), c.without_extension) << c.data_file;
}

TEST(ExportPaths, WriteCheckFolderIsTheWorkingFolderForABareName) {
    struct Case {
        const char* data_file;
        const char* folder_part;
        const char* checked;
    };
    // The folder part is empty for both rec.brx and /rec.brx, so it cannot tell them apart; the
    // checked folder must be "." for one and the root for the other.
    for (const Case& c : {Case{"/data/set/rec.brx", "/data/set", "/data/set"}, Case{"set/rec.brx", "set", "set"},
                          Case{"rec.brx", "", "."}, Case{"/rec.brx", "", "/"}}) {
        EXPECT_EQ(folder_part(c.data_file), c.folder_part) << c.data_file;
        EXPECT_EQ(export_folder(c.data_file), c.checked) << c.data_file;
    }
}

TEST(ExportPaths, MessagesShownToTheUser) {
    EXPECT_EQ(ExportMessage::could_not_load("/d/rec.brx"), "Could not load /d/rec.brx");
    EXPECT_EQ(ExportMessage::no_write_access("/d", "/d/rec.brx"),
              "Error: No write access to /d\nAnalysis file path: /d/rec.brx");
    EXPECT_EQ(ExportMessage::unsupported_analysis("analysis_10k_lowres"),
              "Unsupported analysis \"analysis_10k_lowres\"");
    EXPECT_EQ(ExportMessage::UNEXPECTED, "Unexpected error");
}

TEST(ExportPaths, DateTextIsTheUtcDay) {
    // One second before midnight: rounding up or a time zone ahead of UTC would give the next day.
    EXPECT_EQ(utc_date_text(utc_time(2024, 5, 2, 23, 59, 59, 999999)), "2024-05-02");
    EXPECT_EQ(utc_hour(utc_time(2024, 5, 2, 23, 59, 59)), 23);
}

}  // namespace
}  // namespace brellix
