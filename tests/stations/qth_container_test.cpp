/*
 * Follows the list of receiving locations between memory and its JSON file: loading, adding,
 * updating, deleting, looking up and saving. Each change is written at once, so the tests compare
 * the file's bytes or load it into a second container. Much of the code concerns files that fail
 * to load, where the store keeps a problem record that decides whether a later save sets the file
 * aside or is refused. The last test covers the one store shared by the process.
 */
#include "stations/qth_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/osapi_directories.h"
#include "support/damaged_files.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

// A random (version 4) UUID in its text form: 8-4-4-4-12 lower-case hex digits.
bool is_random_uuid_text(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // One comparison catches both mistakes: a dash in the wrong place and another character
        // where a dash belongs.
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    // Index 14 holds the version digit. Index 19 holds the variant, whose top bits are 10, leaving
    // 8, 9, a or b. The length check at the start makes both indexes valid.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

namespace fs = std::filesystem;

class QthStore : public ::testing::Test {
protected:
    fs::path file() const { return folder / "qth.json"; }
    std::string written() const { return test::read_file(file()); }

    test::TempDir folder;
};

TEST_F(QthStore, NoFileStartsEmptyAndTheFirstAddWritesIt) {
    // A missing file is a normal first start, not a problem, and opening the store does not create
    // it.
    QthContainer store(file());
    EXPECT_TRUE(store.qth_list().empty());
    EXPECT_FALSE(store.file_problem());
    EXPECT_FALSE(fs::exists(file()));

    ASSERT_TRUE(store.add_qth_entry("Home", "42"));
    // Names need not be unique; the entries are told apart by their identifiers.
    ASSERT_TRUE(store.add_qth_entry("Home"));
    ASSERT_EQ(store.qth_list().size(), 2u);
    const std::string uuid = store.qth_list()[0]->uuid_text();
    EXPECT_TRUE(is_random_uuid_text(uuid)) << uuid;
    EXPECT_NE(store.qth_list()[1]->uuid_text(), uuid);
    EXPECT_EQ(written(), "[{\"uuid\": \"" + uuid + "\", \"name\": \"Home\", \"locator\": \"\", \"mwlist_id\": \"42\"}, " +
                             "{\"uuid\": \"" + store.qth_list()[1]->uuid_text() +
                             "\", \"name\": \"Home\", \"locator\": \"\", \"mwlist_id\": \"\"}]");
}

TEST_F(QthStore, LoadsAnyJsonLayoutAndWritesItBackOnOneLine) {
    // The first name reaches the file as a JSON escape, the second as a plain UTF-8 character.
    // Both load alike, and both are written back as escapes.
    test::write_file(file(),
                     "[\n  {\"name\": \"K\\u00f6ln\", \"uuid\": \"u1\", \"extra\": 1},\n"
                     "  {\"uuid\": \"u2\", \"name\": \"Stra\u00dfe\", \"locator\": \"JO31ab\", \"mwlist_id\": 7}\n]\n");
    QthContainer store(file());
    ASSERT_EQ(store.qth_list().size(), 2u);
    EXPECT_EQ(store.qth_list()[0]->name_text(), "K\u00f6ln");
    EXPECT_EQ(store.qth_list()[0]->locator_text(), "");
    ASSERT_TRUE(store.save_qth_list());
    // Members in fixed order, the extra one gone, escapes lower case, a number kept as it was.
    EXPECT_EQ(written(),
              "[{\"uuid\": \"u1\", \"name\": \"K\\u00f6ln\", \"locator\": \"\", \"mwlist_id\": \"\"}, "
              "{\"uuid\": \"u2\", \"name\": \"Stra\\u00dfe\", \"locator\": \"JO31ab\", \"mwlist_id\": 7}]");

    // The inner parentheses hold a comma expression: the file is written first, then its path
    // becomes the constructor's single argument.
    QthContainer empty_list((test::write_file(folder / "empty.json", "[]"), folder / "empty.json"));
    EXPECT_TRUE(empty_list.qth_list().empty());
    ASSERT_TRUE(empty_list.save_qth_list());
    EXPECT_EQ(test::read_file(folder / "empty.json"), "[]");
}

TEST_F(QthStore, AFileThatFailsToLoadIsLeftUntouchedAndSetAsideAtTheFirstSave) {
    for (const auto& damaged : test::damaged_location_texts()) {
        SCOPED_TRACE(damaged.name);
        // Each case gets its own folder, because the file set aside by one would show up in the
        // folder listing of the next.
        test::TempDir here;
        test::write_file(here / "qth.json", damaged.bytes);
        QthContainer store(here / "qth.json");
        // Records read before the failing one are dropped too; nothing moves yet.
        EXPECT_TRUE(store.qth_list().empty());
        ASSERT_TRUE(store.file_problem());
        EXPECT_EQ(store.file_problem()->kind, StoreFileProblem::Kind::damaged);
        EXPECT_FALSE(store.file_problem()->set_aside_as);
        EXPECT_EQ(test::folder_names(here.path()), std::vector<std::string>{"qth.json"});
        EXPECT_EQ(test::read_file(here / "qth.json"), damaged.bytes);

        // The first save moves the damaged file out of the way before it writes, so the old bytes
        // survive under the new name and the new file holds just this entry.
        ASSERT_TRUE(store.add_qth_entry("Default"));
        EXPECT_EQ(store.file_problem()->set_aside_as, here / "qth.json.unreadable");
        EXPECT_EQ(test::read_file(here / "qth.json.unreadable"), damaged.bytes);
        EXPECT_EQ(QthContainer(here / "qth.json").qth_list().size(), 1u);
    }
}

TEST_F(QthStore, ADamagedFileThatCannotBeSetAsideIsNotSavedOverAndTheErrorSaysWhy) {
    test::TempDir here;
    // The text breaks off after the colon, so it is no complete JSON document.
    const std::string damaged = R"([{"uuid": "u1", "name": )";
    test::write_file(here / "qth.json", damaged);
    QthContainer store(here / "qth.json");
    set_folder_refusing_changes_for_testing(here.path());
    const Status saved = store.add_qth_entry("Default");
    // The refusal is not tied to this fixture, so it is lifted before the checks and cannot reach
    // later tests.
    set_folder_refusing_changes_for_testing(std::nullopt);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.message(), "Receiving locations not saved: " + (here / "qth.json").string() +
                                   " could not be read and could not be set aside (Permission denied); it is left as "
                                   "it is.");
    EXPECT_EQ(test::read_file(here / "qth.json"), damaged);
    // Tried once: a later save says the same without another try.
    EXPECT_EQ(store.add_qth_entry("Other").message(), saved.message());
}

TEST_F(QthStore, AFileThatCannotBeReadOrIsReadOnlyIsNotSavedTo) {
    const std::string text = R"([{"uuid": "u1", "name": "Home"}])";
    for (const test::FileCondition condition : test::kFileConditions) {
        SCOPED_TRACE(test::condition_name(condition));
        test::TempDir here;
        test::make_file_condition(here / "qth.json", condition, text);
        QthContainer store(here / "qth.json");
        ASSERT_TRUE(store.file_problem());
        const bool read_only = condition == test::FileCondition::read_only;
        EXPECT_EQ(store.file_problem()->kind,
                  read_only ? StoreFileProblem::Kind::read_only : StoreFileProblem::Kind::unreadable);
        // A read-only file still loads its one record; only saving is refused. In the other
        // conditions nothing could be read and the list is empty.
        EXPECT_EQ(store.qth_list().size(), read_only ? 1u : 0u);
        const Status saved = store.add_qth_entry("Default");
        EXPECT_FALSE(saved);
        EXPECT_NE(saved.message().find("Receiving locations not saved: "), std::string::npos);
        // Unlike a damaged file, one in these conditions is not set aside, and no second file
        // appears beside it.
        EXPECT_EQ(test::folder_names(here.path()), std::vector<std::string>{"qth.json"});
        if (read_only) {
            EXPECT_EQ(test::read_file(here / "qth.json"), text);
        }
    }
}

// A 1 GiB sparse qth.json took 1.1 GB of memory: a file larger than any list of
// locations is refused unread, with the reason and the limit (as the preferences
// say theirs), and never saved over.
TEST_F(QthStore, AFileLargerThanAnyLocationListIsRefusedUnread) {
    test::TempDir here;
    test::write_file(here / "qth.json", R"([{"uuid": "u1", "name": "Home"}])");
    // The file grows to 1 GiB without that much being written, sixteen times the limit of 64 MiB.
    // Its beginning is still a valid list, so the size alone is the reason for the refusal.
    std::filesystem::resize_file(here / "qth.json", std::uintmax_t{1} << 30);
    QthContainer store(here / "qth.json");
    ASSERT_TRUE(store.file_problem());
    EXPECT_EQ(store.file_problem()->kind, StoreFileProblem::Kind::unreadable);
    EXPECT_EQ(store.file_problem()->reason, "File too large: over 64 MiB");
    EXPECT_EQ(store_problem_notice(UserStore::receiving_locations, *store.file_problem()).text,
              "The receiving locations file " + (here / "qth.json").string() +
                  " cannot be read (File too large: over 64 MiB).\nIt is left as it is; receiving locations changed in "
                  "this session are not saved.");
    EXPECT_TRUE(store.qth_list().empty());
    EXPECT_FALSE(store.add_qth_entry("Default"));
    EXPECT_EQ(std::filesystem::file_size(here / "qth.json"), std::uintmax_t{1} << 30);
}

TEST_F(QthStore, TheFileIsPrivateAndAnEntryOfManyMembersLoadsInLinearTime) {
    // One record of 200000 members (a repeated one keeps its last value).
    std::string text = R"([{"uuid": "u1", "name": "first")";
    // Comparing each new member with all earlier ones would take about 20 billion steps for 200000
    // members, which would show as a very long test run.
    for (int i = 0; i < 200000; ++i) text += ", \"m" + std::to_string(i) + "\": " + std::to_string(i);
    text += R"(, "name": "Home"}])";
    test::write_file(file(), text);
    ::chmod(file().c_str(), 0644);
    QthContainer store(file());
    ASSERT_EQ(store.qth_list().size(), 1u);
    EXPECT_EQ(store.qth_list()[0]->name_text(), "Home");
    ASSERT_TRUE(store.save_qth_list());
    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    // The mask leaves only the permission bits. The file was readable by everyone before the save,
    // so 0600 shows that saving narrows the rights of an existing file too.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(written(), R"([{"uuid": "u1", "name": "Home", "locator": "", "mwlist_id": ""}])");
}

TEST_F(QthStore, LookupByIdentifierThenByNameRegardlessOfCase) {
    test::write_file(file(), R"([{"uuid": "a", "name": "Home"}, {"uuid": "", "name": "HOME"},
                                 {"uuid": "c", "name": "Stra\u00dfe"}, {"uuid": 5, "name": 6}])");
    QthContainer store(file());
    const auto& list = store.qth_list();
    EXPECT_EQ(store.get_entry("a"), list[0].get());
    EXPECT_EQ(store.get_entry("missing"), nullptr);
    EXPECT_EQ(store.get_entry("missing", "hOmE"), list[0].get());  // the first of two in list order
    EXPECT_EQ(store.get_entry("", "Home"), list[1].get());          // the empty identifier is searched for
    // The comparison folds case fully, so the sharp s equals "ss" and the two spellings match
    // although their lengths differ.
    EXPECT_EQ(store.get_entry(std::nullopt, "STRASSE"), list[2].get());
    EXPECT_EQ(store.get_entry(std::nullopt, "Home "), nullptr);  // no trimming
    EXPECT_EQ(store.get_entry(std::nullopt, "6"), nullptr);      // a name that is no text matches nothing
    EXPECT_EQ(store.get_entry(std::nullopt), nullptr);
}

TEST_F(QthStore, UpdateChangesInPlaceOrAppendsAndDeleteAlwaysSaves) {
    QthContainer store(file());
    ASSERT_TRUE(store.add_qth_entry("Home"));
    // This pointer is held across the update below to show that the entry is changed in place, not
    // replaced by a new object.
    QthEntry* home = store.qth_list()[0].get();

    // The copy is edited outside the store. It keeps its identifier, by which the update finds the
    // entry to overwrite.
    QthEntry edited = *home;
    edited.name = "Cottage";
    edited.locator = "IO91wm";
    ASSERT_TRUE(store.update_entry(edited));
    EXPECT_EQ(store.qth_list().size(), 1u);
    EXPECT_EQ(home->name_text(), "Cottage");  // the reference obtained earlier shows the change

    // A new entry is only handed out and does not join the list until it is passed to the update,
    // which appends it because its identifier is unknown.
    const QthEntry fresh = store.get_new_entry();
    EXPECT_EQ(store.qth_list().size(), 1u);
    ASSERT_TRUE(store.update_entry(fresh));
    ASSERT_EQ(store.qth_list().size(), 2u);
    EXPECT_EQ(store.qth_list()[1]->uuid, fresh.uuid);

    // With the file gone, its return proves that a delete saves even when no entry has the given
    // identifier.
    fs::remove(file());
    ASSERT_TRUE(store.delete_qth_entry("nobody"));
    EXPECT_TRUE(fs::exists(file()));
    ASSERT_TRUE(store.delete_qth_entry(home->uuid_text()));
    EXPECT_EQ(QthContainer(file()).qth_list().size(), 1u);
}

TEST_F(QthStore, TheProcessStoreIsLoadedOnce) {
    // The folder must be redirected before the path is asked for and the store is first used, as
    // the path depends on it. The reset drops any store an earlier test has loaded.
    set_user_folder_environment_for_testing(UserFolderEnvironment{folder.path().string(), "Linux"});
    reset_qth_container_for_testing();
    const fs::path path = get_qth_list_path();
    test::write_file(path, R"([{"uuid": "a", "name": "Home"}])");
    QthContainer& first = get_qth_container();
    // The file now holds an empty list; the entry still present below shows that it was not read
    // again.
    test::write_file(path, "[]");
    EXPECT_EQ(&get_qth_container(), &first);
    EXPECT_EQ(first.qth_list().size(), 1u);
    reset_qth_container_for_testing();
    set_user_folder_environment_for_testing(std::nullopt);
}

}  // namespace
}  // namespace brellix
