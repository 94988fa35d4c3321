/*
 * Checks the decisions around loading a data file: the paths derived from its name, whether the
 * load may start, the progress text and the first vertical zoom. The refusal test replaces the
 * file system with ListedAccess, so closed folders and link loops need no real files. The other
 * tests pass plain values and compare the results.
 */
#include "app/load_choices.h"
#include "app/overview_table.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

struct ListedAccess : FileAccess {
    std::set<std::string> files;
    std::set<std::string> readable;
    std::set<std::string> writable;
    std::map<std::string, std::errc> look_errors;  // names that cannot be looked at, and why
    bool is_regular_file(const std::string& path) const override {
        return files.contains(path) && !look_errors.contains(path);
    }
    std::filesystem::file_type type_at(const std::string& path, std::error_code& error) const override {
        // A listed look error wins over an entry in files, and a name in neither is reported as
        // missing. The error is cleared when the look succeeds, so a value left from an earlier
        // call cannot pass for a failure.
        const auto failed = look_errors.find(path);
        error = failed != look_errors.end() ? std::make_error_code(failed->second) : std::error_code();
        if (failed != look_errors.end()) return std::filesystem::file_type::none;
        if (files.contains(path)) return std::filesystem::file_type::regular;
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::filesystem::file_type::not_found;
    }
    bool can_read(const std::string& path) const override { return readable.contains(path); }
    bool can_write_folder(const std::string& folder) const override {
        // A bare file name has the folder part "", which is never writable here; that is why
        // "night.brx" is refused with an empty path at the end of its text.
        return !folder.empty() && writable.contains(folder);
    }
};

// Just the last extension is replaced: the dots in "b.c" and "rec.2024" stay.
TEST(LoadChoices, SidecarAndFolderOfADataFile) {
    EXPECT_EQ(sidecar_path("/data/2024-03-01_f10k.brx"), "/data/2024-03-01_f10k.bri");
    EXPECT_EQ(sidecar_path("/a/b.c/rec.2024.brx"), "/a/b.c/rec.2024.bri");
    EXPECT_EQ(sidecar_path("x.csv"), "x.bri");
    EXPECT_EQ(folder_part("/data/night.brx"), "/data");
    EXPECT_EQ(folder_part("night.brx"), "");
}

// What stands at the name comes first: a name with nothing there is not found,
// whatever the access tests would say of it.
TEST(LoadChoices, AFileAtTheNameThenReadAccessToItThenWriteAccessToItsFolder) {
    ListedAccess access;
    access.files = {"/ro/night.brx", "/rw/night.brx", "/rw/locked.brx", "night.brx"};
    access.readable = {"/ro/night.brx", "/rw/night.brx", "night.brx"};
    access.writable = {"/rw"};
    // A folder the user may not enter, a file taken for a folder, a loop of links.
    access.look_errors = {{"/closed/night.brx", std::errc::permission_denied},
                          {"/rw/night.brx/x.brx", std::errc::not_a_directory},
                          {"/rw/loop.brx", std::errc::too_many_symbolic_link_levels}};
    struct Case {
        const char* path;
        const char* title;  // empty: the load may start
        const char* text;
    };
    // The order of the checks decides the text: /ro/gone.brx is "not found" although /ro is not
    // writable either. Of the look errors, a denied permission reads as missing read access, a
    // file taken for a folder as not found, and another error brings the system's own words.
    const Case cases[] = {
        {"/rw/night.brx", "", ""},
        {"/rw/gone.brx", "Error", "File /rw/gone.brx was not found."},
        {"/ro/gone.brx", "Error", "File /ro/gone.brx was not found."},
        {"/rw/locked.brx", "Load Error", "No read access to /rw/locked.brx"},
        {"/ro/night.brx", "Load Error", "No write access to path /ro"},
        {"night.brx", "Load Error", "No write access to path "},
        {"/closed/night.brx", "Load Error", "No read access to /closed/night.brx"},
        {"/rw/night.brx/x.brx", "Error", "File /rw/night.brx/x.brx was not found."},
        {"/rw/loop.brx", "Load Error", "File /rw/loop.brx cannot be read (Too many levels of symbolic links)."},
    };
    for (const Case& c : cases) {
        const auto refusal = load_refusal(c.path, access);
        if (std::string(c.title).empty()) {
            EXPECT_FALSE(refusal) << c.path;
            continue;
        }
        // Stops the test on a missing refusal, which the next lines would dereference.
        ASSERT_TRUE(refusal) << c.path;
        EXPECT_EQ(refusal->title, c.title);
        EXPECT_EQ(refusal->text, c.text);
    }
}

// 0.301 is 30.1 percent and becomes 31, while an exact 37 stays 37.
TEST(LoadChoices, ProgressIsTakenUpToTheNextWholePercent) {
    EXPECT_EQ(loading_progress_text(0.0), "Loading... 0%");
    EXPECT_EQ(loading_progress_text(0.37), "Loading... 37%");
    EXPECT_EQ(loading_progress_text(0.301), "Loading... 31%");
}

// The levels are tried in list order and the first with enough lines is taken. With 2000 merged
// rows, level 8 gives 250 lines, which is too few, and level 4 gives 500, so the zoom is 4. With
// 300 rows the levels give 37, 75, 150 and 300 lines, which leads to the last one, 1.
TEST(LoadChoices, TheFirstVerticalZoomWithHalfTheMinimumWindowHeight) {
    struct Case {
        std::vector<int> levels;
        bool lines_grow_with_level;
        long long rows;
        int zoom_y;
    };
    const Case cases[] = {
        // Rows drawn level times each.
        {{1, 2, 3}, true, 100, 3},
        {{1, 2, 3}, true, 200, 2},
        {{1, 2, 3}, true, 400, 1},
        // Level rows merged into one line.
        {{8, 4, 2, 1}, false, 2000, 4},
        {{8, 4, 2, 1}, false, 300, 1},
    };
    for (const Case& c : cases) {
        const auto lines = [&c](int level) { return c.lines_grow_with_level ? c.rows * level : c.rows / level; };
        EXPECT_EQ(zoom_factor_y_after_load(c.levels, lines), c.zoom_y) << c.rows;
    }
}

}  // namespace
}  // namespace brellix::app
