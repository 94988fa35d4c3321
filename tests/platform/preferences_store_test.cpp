/*
 * Checks the preferences from single Python literals, through the text of a whole file, up to the
 * store that keeps them on disk. The store reads its file when constructed, answers from memory
 * and rewrites the file whole on each change. What it found wrong is kept in file_problem: a
 * damaged file is moved aside before the first write, while an unreadable or read-only one is left
 * alone and saving fails. The disk tests work in temporary folders and often reopen the file with
 * a second store to see what was really saved.
 */
#include "platform/preferences_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/python_literal.h"
#include "platform/regular_file.h"
#include "platform/unreadable_file.h"
#include "support/damaged_files.h"
#include "support/links_refused.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct LiteralCase {
    const char* text;
    const char* json;  // expected value as JSON text
};

TEST(PythonLiteral, ReadsWhatEarlierWritersProduced) {
    // Each text must give the JSON value beside it. Tuples and lists both become arrays, but "(5)"
    // is just 5, since the comma makes the tuple. Unknown escapes such as \d keep their backslash,
    // adjacent strings are joined, and integers cover the signed and unsigned 64-bit ranges up to
    // their ends.
    const LiteralCase cases[] = {
        {"'plain'", R"("plain")"},
        {R"("double 'quoted'")", R"("double 'quoted'")"},
        {R"('it\'s \\ a\ttab\nline')", R"("it's \\ a\ttab\nline")"},
        {R"('\x41\101\u00f6\U0001F600')", R"("AAö😀")"},
        {R"('keep \d unknown escapes')", R"("keep \\d unknown escapes")"},
        {R"(r'C:\raw\path')", R"("C:\\raw\\path")"},
        {R"(u'legacy unicode')", R"("legacy unicode")"},
        {"'joined' \"parts\"", R"("joinedparts")"},
        {"'''triple\nquoted'''", R"("triple\nquoted")"},
        {"'Grüße'", R"("Grüße")"},
        {"0", "0"},
        {"-17", "-17"},
        {"1_000_000", "1000000"},
        {"0x1F", "31"},
        {"-0o17", "-15"},
        {"0b101", "5"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"0.5", "0.5"},
        {"1.", "1.0"},
        {".25", "0.25"},
        {"-1e-05", "-1e-05"},
        {"2.5E+16", "2.5e+16"},
        {"True", "true"},
        {"False", "false"},
        {"None", "null"},
        {"(1200, 800)", "[1200,800]"},
        {"(5,)", "[5]"},
        {"(5)", "5"},
        {"()", "[]"},
        {"[1, 'two', [3.0, None],]", R"([1,"two",[3.0,null]])"},
        {"{'b': {'x': (1, 2)}, 'a': [], }", R"({"b":{"x":[1,2]},"a":[]})"},
        {"{\n  'f10k': {'title': '',  # a comment\n           'measurements_per_minute': 60},\n}",
         R"({"f10k":{"title":"","measurements_per_minute":60}})"},
        {"- - 3", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_python_literal(c.text), Json::parse(c.json));
    }
    // This value overflows a double and must become infinity. It can't stand in the table because
    // the JSON parser refuses such a number.
    EXPECT_TRUE(parse_python_literal("1e999").get<double>() > 1e308);
    // JSON numbers compare by value, so 2 equals 2.0 and the table can't tell them apart. The kind
    // matters because a preference's type is compared with that of its default.
    EXPECT_TRUE(parse_python_literal("2").is_number_integer());
    EXPECT_TRUE(parse_python_literal("2.0").is_number_float());
}

TEST(PythonLiteral, RefusesWhatIsNotALiteral) {
    const char* cases[] = {
        "os.system('rm -rf /')", "__import__('os')", "len([])", "b'bytes'", "{1, 2}", "{1: 'int key'}",
        "3j", "012", "1__0", "1_", "0x", "'unterminated", "'line\nbreak'", "[1, 2", "{'a' 1}", "(1 2)",
        "'\xff'", R"('\ud800')", R"('\N{BULLET}')", "-'text'", "true", "",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
        "99999999999999999999",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_python_literal(text), PythonLiteralError);
    }
}

TEST(PythonLiteral, WrittenTextReadsBackUnchanged) {
    const Json value = Json::parse(R"({"title": "it's a \\ \"test\"\nwith\ttabs \u0001 and Grüße",
        "sizes": [1200, 800], "volume": 0.123, "big": 1e300, "tiny": 1e-05, "whole": 100000.0,
        "none": null, "flags": [true, false], "nested": {"": {"x": -1}}})");
    const std::string text = python_literal_text(value);
    // Writing and reading must be inverse, including control characters, empty keys and the order
    // of keys.
    EXPECT_EQ(parse_python_literal(text), value);
    EXPECT_EQ(python_literal_text(Json("it's")), R"('it\'s')");
    // A whole real keeps its ".0"; written as 100000, it would read back as an integer.
    EXPECT_EQ(python_literal_text(Json::parse("[1.0, 100000.0, 1e-05, -0.5]")), "[1.0, 100000.0, 1e-05, -0.5]");
    // Python has no literal for infinity, so the writer uses a number that overflows to it on
    // reading, as checked above for "1e999".
    EXPECT_EQ(python_literal_text(Json(std::numeric_limits<double>::infinity())), "1e999");
}

struct LegacyFile {
    const char* name;
    const char* text;
    const char* entries;  // expected entries as a JSON object, in order
};

TEST(PreferencesText, ReadsFilesOfEarlierInstallations) {
    // Only the preferences count: assignments to other names, such as format_version or dynamic,
    // are skipped. The skipping must follow brackets, because the value of dynamic runs over two
    // lines in one case and its second line is not a statement of its own.
    const LegacyFile cases[] = {
        {"aligned single quotes",
         "# Preferences\n# version 3\n#####\npreferences = {}\n"
         "preferences['win_size']    = (1200, 800)\n"
         "preferences['import_path'] = '/home/dx/rec'\n"
         "preferences['volume']      = 0.5\n#####\ndynamic = {}\n",
         R"({"win_size": [1200, 800], "import_path": "/home/dx/rec", "volume": 0.5})"},
        {"double quotes, escapes and CRLF",
         "preferences = {}\r\npreferences[\"title\"] = \"Night \\\"scan\\\"\"\r\n"
         "preferences[\"path\"] = 'C:\\\\SDR\\\\rec'\r\n",
         R"({"title": "Night \"scan\"", "path": "C:\\SDR\\rec"})"},
        {"nested settings across lines",
         "preferences['import_parameters'] = {'f10k': {'measurements_per_minute': 60,\n"
         "                                             'calibration_method': 'OFF'},\n"
         "                                    'advanced_settings': {'sdrsharp_filenametime_mode': False}}\n"
         "preferences['max_threads'] = 4  # set by hand\n",
         R"({"import_parameters": {"f10k": {"measurements_per_minute": 60, "calibration_method": "OFF"},
             "advanced_settings": {"sdrsharp_filenametime_mode": false}}, "max_threads": 4})"},
        {"byte order mark, later key wins in place, other statements skipped",
         "\xEF\xBB\xBFpreferences['a'] = 1\nformat_version = 2\ndynamic = {'x': [1,\n 2]}\n"
         "preferences['b'] = None\npreferences['a'] = u'two';\n",
         R"({"a": "two", "b": null})"},
        {"the whole set as one dictionary", "preferences = {'a': 1, 'b': (2,)}\n", R"({"a": 1, "b": [2]})"},
        {"empty file", "", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A default-constructed Json is null, which would not equal the {} expected for the empty
        // file.
        Json read = Json::object();
        for (const auto& [key, value] : parse_preferences_text(c.text)) read[key] = value;
        EXPECT_EQ(read, Json::parse(c.entries));
        // The text also tells 1 from 1.0, which compare equal as values.
        EXPECT_EQ(read.dump(), Json::parse(c.entries).dump());  // key order too
    }
}

TEST(PreferencesText, RefusesBrokenFiles) {
    // Other assignments may be skipped, but a statement that changes preferences in a way the
    // reader doesn't know, such as the update call, is an error and not something to pass over.
    const char* cases[] = {
        "preferences['a'] = (1, 2\n",          // truncated
        "preferences['a'] = open('/etc/x')\n",  // a call
        "preferences[1] = 2\n",                 // key that is not a text
        "preferences['a'] 2\n",
        "preferences['a'] = 1 2\n",
        "\x89PNG\r\n\x1a\n",
        "preferences.update(a=1)\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_preferences_text(text), PythonLiteralError);
    }
}

TEST(PreferencesText, GoldenFile) {
    const PreferencesStore::Entries entries = {
        {"version", 999999999},
        {"win_size", Json::parse("[1200, 800]")},
        {"volume", 0.123},
        {"demodulator", nullptr},
        {"mwlist_email", "o'brien@example.org"},
        {"import_parameters", Json::parse(R"({"f10k": {"title": "Night\nscan", "measurements_per_minute": 60},
                                              "advanced_settings": {"sdrsharp_filenametime_mode": false}})")},
    };
    // The equals signs line up one space after the longest key. 'import_parameters' has 17 letters
    // and 'version' has 7, so the latter is followed by 11 spaces.
    const std::string expected =
        "# Brellix preferences. The program rewrites this file whole; edit it only while\n"
        "# the program is not running. Every value is a Python literal.\n"
        "preferences_format_version = 1\n"
        "################################################################################\n"
        "preferences = {}\n"
        "preferences['version']           = 999999999\n"
        "preferences['win_size']          = [1200, 800]\n"
        "preferences['volume']            = 0.123\n"
        "preferences['demodulator']       = None\n"
        "preferences['mwlist_email']      = 'o\\'brien@example.org'\n"
        "preferences['import_parameters'] = {'f10k': {'title': 'Night\\nscan', 'measurements_per_minute': 60}, "
        "'advanced_settings': {'sdrsharp_filenametime_mode': False}}\n"
        "################################################################################\n"
        "dynamic = {}\n";
    EXPECT_EQ(preferences_text(entries), expected);
    // The format version and the dynamic line are skipped on reading, so exactly the entries come
    // back, in the same order.
    EXPECT_EQ(parse_preferences_text(expected), entries);
}

// Gives only the permission bits. A file that can't be examined gives 0, which differs from every
// mode expected in these tests, so a missing file fails the comparison.
mode_t file_mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(PreferencesStore, MissingFileGivesDefaultsAndIsCreatedPrivateOnFirstWrite) {
    test::TempDir folder;
    PreferencesStore store(folder.path(), "preferences.py");
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.get("max_threads"));
    EXPECT_EQ(store.get("max_threads", 0), 0);
    // Opening a store must not create the file; only the first write does.
    EXPECT_FALSE(fs::exists(folder / "preferences.py"));
    EXPECT_FALSE(store.file_problem());

    ASSERT_TRUE(store.update({{"b", 2}, {"a", "x"}}));
    // Changing an existing key keeps its place, so b still comes before a after reopening.
    ASSERT_TRUE(store.update("b", 3));
    EXPECT_EQ(file_mode(folder / "preferences.py"), 0600u);
    PreferencesStore reopened(folder / "preferences.py");
    EXPECT_EQ(reopened.entries(), (PreferencesStore::Entries{{"b", 3}, {"a", "x"}}));

    // Unlike update, replace drops the keys it isn't given: a and b are gone afterwards.
    ASSERT_TRUE(reopened.replace({{"version", 7}}));
    EXPECT_EQ(PreferencesStore(folder / "preferences.py").entries(), (PreferencesStore::Entries{{"version", 7}}));
    // Only the final file is left: no temporary files beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(PreferencesStore, AnOlderFileWithWiderAccessIsNarrowedAtTheNextWrite) {
    test::TempDir folder;
    test::write_file(folder / "preferences.py", "preferences['mwlist_omid'] = '1234'\n");
    ::chmod((folder / "preferences.py").c_str(), 0644);
    PreferencesStore store(folder / "preferences.py");
    ASSERT_TRUE(store.update("volume", 0.5));
    // The mode isn't taken over from the old file: 0644 becomes 0600 as soon as the store writes,
    // here by a change to an unrelated key.
    EXPECT_EQ(file_mode(folder / "preferences.py"), 0600u);
}

TEST(PreferencesStore, WrongTypedValuesFallBackToTheirDefaults) {
    test::TempDir folder;
    test::write_file(folder / "preferences.py",
                     "preferences['max_threads'] = '4'\n"
                     "preferences['volume'] = 1\n"
                     "preferences['win_size'] = None\n"
                     "preferences['update_check'] = True\n"
                     "preferences['import_parameters'] = []\n"
                     "preferences['highpass'] = 100.5\n"
                     "preferences['demodulator'] = 'AM'\n");
    PreferencesStore store(folder / "preferences.py");
    // The type of the default decides what is accepted. The file holds the text '4', which is not
    // converted to a number, so the default 0 is returned.
    EXPECT_EQ(store.get("max_threads", 0), 0);
    EXPECT_EQ(store.get("volume", 0.5), 1);  // an integer serves where a real is expected
    EXPECT_EQ(store.get("win_size", Json::parse("[1200, 800]")), Json::parse("[1200, 800]"));
    EXPECT_EQ(store.get("update_check", "ask"), "ask");
    EXPECT_EQ(store.get("import_parameters", Json::object()), Json::object());
    // The widening works one way only: a stored real, 100.5, is not rounded to serve as an
    // integer.
    EXPECT_EQ(store.get("highpass", 100), 100);
    EXPECT_EQ(store.get("demodulator", nullptr), "AM");  // a null default takes anything
}

TEST(PreferencesText, ADamagedStatementIsPassedOverAndTheOthersAreRead) {
    // Reading goes on after the end of the line where a statement failed.
    const PreferencesReading reading = read_preferences_text(
        "preferences['a'] = 1\n"
        "preferences['b'] = [1,\n"
        "   oops]\n"
        "preferences['c'] = 'x' + 'y'\n"
        "preferences['d'] = 4\n");
    EXPECT_EQ(reading.entries, (PreferencesStore::Entries{{"a", 1}, {"d", 4}}));
    EXPECT_EQ(reading.unreadable_statements, 2u);
    EXPECT_EQ(reading.first_problem_line, 3u);
    EXPECT_EQ(reading.first_problem, "'oops' is not a literal");
    // parse_preferences_text is the strict counterpart: one damaged statement makes it throw, even
    // though the line before it is readable.
    EXPECT_THROW(parse_preferences_text("preferences['a'] = 1\npreferences['b'] = 2 2\n"), PythonLiteralError);
}

TEST(PreferencesText, ManyKeysAndLongValuesReadInLinearTime) {
    // 100000 keys, every one twice (the later value wins in the first place), and
    // a dictionary of 100000 entries with repeated keys.
    std::string text;
    // The second pass repeats every key with a value one higher, so k7 ends as 8. Searching the
    // list of entries for each of the 200000 lines would make the work grow with the square of the
    // count.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 100000; ++i)
            text += "preferences['k" + std::to_string(i) + "'] = " + std::to_string(i + pass) + "\n";
    text += "preferences['d'] = {";
    for (int i = 0; i < 100000; ++i) text += "'e" + std::to_string(i % 50000) + "': " + std::to_string(i) + ", ";
    text += "}\n";
    const PreferencesStore::Entries entries = parse_preferences_text(text);
    // 100000 distinct keys and the one dictionary; the repeated lines add no entries.
    ASSERT_EQ(entries.size(), 100001u);
    EXPECT_EQ(entries[7], (std::pair<std::string, Json>{"k7", 8}));
    const Json& dictionary = entries.back().second;
    ASSERT_EQ(dictionary.size(), 50000u);
    // The keys repeat after 50000, so e0 is given 0 first and 50000 later. It keeps its first
    // place and takes the later value.
    EXPECT_EQ(dictionary.begin().key(), "e0");
    EXPECT_EQ(dictionary.begin().value(), 50000);
}

TEST(PreferencesStore, ADamagedFileStaysUntilItIsSetAsideAndTheReadableSettingsCount) {
    for (const auto& damaged : test::damaged_preference_texts()) {
        SCOPED_TRACE(damaged.name);
        test::TempDir folder;
        const fs::path file = folder / "preferences.py";
        test::write_file(file, damaged.bytes);
        // Takes the first name the store would use for setting the file aside, which forces it to
        // find another and must not cost this older file its content.
        test::write_file(folder / "preferences.py.unreadable", "an earlier one");
        PreferencesStore store(file);
        ASSERT_TRUE(store.file_problem());
        const StoreFileProblem& problem = *store.file_problem();
        EXPECT_EQ(problem.kind, StoreFileProblem::Kind::damaged);
        EXPECT_EQ(problem.path, file);
        EXPECT_TRUE(problem.reason.starts_with("line ")) << problem.reason;
        // The sample named "junk" has no readable setting, so its defaults apply. The other
        // samples still yield max_threads = 3.
        const bool junk = std::string(damaged.name) == "junk";
        EXPECT_EQ(problem.partly_read, !junk);
        EXPECT_EQ(store.get("max_threads", 0), junk ? 0 : 3);
        // Opening changed nothing on disk.
        EXPECT_EQ(test::read_file(file), damaged.bytes);

        // The first write sets the file aside under a free name, bytes unchanged.
        ASSERT_TRUE(store.update("volume", 0.25));
        // The problem stays available after the successful save and now also carries the new name,
        // so a message can tell the user where the old file went.
        ASSERT_TRUE(store.file_problem()->set_aside_as);
        EXPECT_EQ(*store.file_problem()->set_aside_as, folder / "preferences.py.unreadable-2");
        EXPECT_EQ(test::read_file(folder / "preferences.py.unreadable-2"), damaged.bytes);
        EXPECT_EQ(test::read_file(folder / "preferences.py.unreadable"), "an earlier one");
        PreferencesStore reopened(file);
        EXPECT_FALSE(reopened.file_problem());
        EXPECT_EQ(reopened.get("volume", 0.5), 0.25);
        // The setting read from the damaged file was written to the new one along with the change,
        // so setting the file aside loses nothing that was readable.
        EXPECT_EQ(reopened.get("max_threads", 0), junk ? 0 : 3);
    }
}

TEST(PreferencesStore, SettingADamagedFileAsideTellsWhereItWent) {
    test::TempDir folder;
    test::write_file(folder / "preferences.py", "preferences['a'] = (1,\n");
    PreferencesStore store(folder / "preferences.py");
    store.set_damaged_file_aside();
    ASSERT_TRUE(store.file_problem());
    EXPECT_EQ(store.file_problem()->set_aside_as, folder / "preferences.py.unreadable");
    // Setting aside only moves the file. No new one is written until a setting changes.
    EXPECT_FALSE(fs::exists(folder / "preferences.py"));
    store.set_damaged_file_aside();  // once only
    EXPECT_FALSE(fs::exists(folder / "preferences.py.unreadable-2"));
}

TEST(PreferencesStore, ADamagedFileIsSetAsideWhereTheFileSystemRefusesBothTheNoReplaceRenameAndLinks) {
    test::TempDir folder;
    // The first line is readable and the second is cut short, so max_threads must be carried into
    // the new file.
    const std::string damaged = "preferences['max_threads'] = 3\npreferences['a'] = (1,\n";
    test::write_file(folder / "preferences.py", damaged);
    {
        // The inner block ends this object's lifetime before the results are checked and the file
        // is reopened. While it lives, the store has to set the file aside by some way other than
        // the two refused ones.
        const test::NeitherNoReplaceRenameNorLinks file_system;
        PreferencesStore store(folder / "preferences.py");
        EXPECT_TRUE(store.update("volume", 0.25));
        ASSERT_TRUE(store.file_problem());
        EXPECT_EQ(store.file_problem()->set_aside_as, folder / "preferences.py.unreadable");
    }
    EXPECT_EQ(test::read_file(folder / "preferences.py.unreadable"), damaged);
    PreferencesStore reopened(folder / "preferences.py");
    EXPECT_FALSE(reopened.file_problem());
    EXPECT_EQ(reopened.get("volume", 0.5), 0.25);
    EXPECT_EQ(reopened.get("max_threads", 0), 3);
}

TEST(PreferencesStore, ADamagedFileThatCannotBeSetAsideSaysWhy) {
    test::TempDir folder;
    test::write_file(folder / "preferences.py", "preferences['a'] = (1,\n");
    PreferencesStore store(folder / "preferences.py");
    // Makes changes in this folder fail as if permission were denied, so the damaged file can't be
    // moved.
    set_folder_refusing_changes_for_testing(folder.path());
    const Status saved = store.update("volume", 0.25);
    // Reset before the first check, because a failing ASSERT leaves the test at once and the
    // setting would carry over into later tests.
    set_folder_refusing_changes_for_testing(std::nullopt);
    EXPECT_FALSE(saved);
    // The debug line of the failed save gives the reason too.
    EXPECT_EQ(saved.message(), "Preferences not saved: " + (folder / "preferences.py").string() +
                                   " could not be read and could not be set aside (Permission denied); it is left as "
                                   "it is.");
    ASSERT_TRUE(store.file_problem());
    EXPECT_TRUE(store.file_problem()->set_aside_failed);
    EXPECT_EQ(store_problem_notice(UserStore::preferences, *store.file_problem()).text,
              "The preferences file " + (folder / "preferences.py").string() +
                  " could not be read (" + store.file_problem()->reason +
                  ").\nIt could not be set aside (Permission denied) and is left as it is; default settings "
                  "are used and settings changed in this session are not saved.");
    // Since the damaged file couldn't be moved, the save had to give up and not replace it: those
    // bytes are the only copy.
    EXPECT_EQ(test::read_file(folder / "preferences.py"), "preferences['a'] = (1,\n");
}

TEST(PreferencesStore, AFileThatCannotBeReadOrIsReadOnlyIsNeverWrittenOver) {
    const std::string text = "preferences['max_threads'] = 3\n";
    for (const test::FileCondition condition : test::kFileConditions) {
        SCOPED_TRACE(test::condition_name(condition));
        test::TempDir folder;
        const fs::path file = folder / "preferences.py";
        test::make_file_condition(file, condition, text);
        PreferencesStore store(file);
        ASSERT_TRUE(store.file_problem());
        const bool read_only = condition == test::FileCondition::read_only;
        EXPECT_EQ(store.file_problem()->kind,
                  read_only ? StoreFileProblem::Kind::read_only : StoreFileProblem::Kind::unreadable);
        // A read-only file is still read, so its value 3 counts. An unreadable one gives nothing
        // and the default 0 applies.
        EXPECT_EQ(store.get("max_threads", 0), read_only ? 3 : 0);
        store.set_damaged_file_aside();  // not a damaged file: nothing moves
        const Status written = store.update("max_threads", 2);
        EXPECT_FALSE(written);
        EXPECT_NE(written.message().find("Preferences not saved: " + file.string()), std::string::npos) << written.message();
        EXPECT_EQ(store.get("max_threads", 0), 2);  // the change stays in memory
        // The failed save must leave neither a temporary file nor a copy set aside.
        EXPECT_EQ(test::folder_names(folder.path()), std::vector<std::string>{"preferences.py"});
        if (read_only) {
            EXPECT_EQ(test::read_file(file), text);
            // The mode stays as it was; the narrowing to 0600 belongs to a successful write only.
            EXPECT_EQ(file_mode(file), 0444u);
        }
    }
}

// A store far larger than any real one (a 1 GiB sparse file) is refused unread,
// so it takes no memory, with a message that says why; it is never written over.
// A name that leads to a device that never ends is refused unread as well.
TEST(PreferencesStore, AFileLargerThanAnyPreferencesIsRefusedUnreadWithAMessage) {
    test::TempDir folder;
    const fs::path file = folder / "preferences.py";
    test::write_file(file, "preferences['max_threads'] = 3\n");
    // Extends the file with a hole to 1 GiB. Its first line remains a valid preference, so a
    // reader that looked at the content at all could find max_threads = 3; the default 0 below
    // shows that nothing was taken from it.
    fs::resize_file(file, std::uintmax_t{1} << 30);
    PreferencesStore store(file);
    ASSERT_TRUE(store.file_problem());
    EXPECT_EQ(store.file_problem()->kind, StoreFileProblem::Kind::unreadable);
    EXPECT_EQ(store.file_problem()->reason, "File too large: over 64 MiB");
    EXPECT_EQ(store_problem_notice(UserStore::preferences, *store.file_problem()).text,
              "The preferences file " + file.string() +
                  " cannot be read (File too large: over 64 MiB).\nIt is left as it is; settings changed in this "
                  "session are not saved.");
    EXPECT_EQ(store.get("max_threads", 0), 0);
    EXPECT_FALSE(store.update("max_threads", 2));
    EXPECT_EQ(fs::file_size(file), std::uintmax_t{1} << 30);
    EXPECT_EQ(test::folder_names(folder.path()), std::vector<std::string>{"preferences.py"});

    fs::remove(file);
    // A device reports no useful size, so a size check alone would let it through and reading
    // would never reach an end. The kind of file has to be checked as well.
    fs::create_symlink("/dev/zero", file);
    PreferencesStore endless(file);
    ASSERT_TRUE(endless.file_problem());
    EXPECT_EQ(endless.file_problem()->reason, "Not a regular file");
}

TEST(UnreadableFile, ReadingStopsAtTheLimit) {
    test::TempDir folder;
    const fs::path file = folder / "store";
    test::write_file(file, "0123456789");
    std::string content;
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with a limit of 9.
    EXPECT_EQ(read_file_bytes(file, content, 10), 0);
    EXPECT_EQ(content, "0123456789");
    // Emptied first, so the check after the next call shows that a refused read leaves no partial
    // content behind.
    content.clear();
    EXPECT_EQ(read_file_bytes(file, content, 9), EFBIG);
    EXPECT_TRUE(content.empty());
    // This result is separate from the errno values used for the other failures, such as EFBIG and
    // ENOENT.
    EXPECT_EQ(read_file_bytes("/dev/zero", content, 100000), kNotARegularFile);
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(read_file_bytes(folder / "missing", content), ENOENT);
    EXPECT_EQ(file_read_failure_text(EFBIG, 9), "File too large: over 9 bytes");
    // Limits of whole mebibytes are shown in MiB and small ones in bytes: 256 shifted left by 20
    // bits gives "256 MiB", while 9 stays "9 bytes".
    EXPECT_EQ(file_read_failure_text(EFBIG, std::uintmax_t{256} << 20), "File too large: over 256 MiB");
    EXPECT_EQ(file_read_failure_text(ENOENT), "No such file or directory");
}

TEST(StoreFileProblemTexts, TheBatchLineAndTheWindowBoxSayWhatHappened) {
    // The problem is built by hand, so the texts are checked without any file on disk. The same
    // problem is described twice, before and after it has a set_aside_as name, and the wording
    // changes with it.
    StoreFileProblem problem = store_file_problem(StoreFileProblem::Kind::damaged, "/h/.brellix/preferences.py",
                                                  "line 2: text is not valid UTF-8");
    problem.partly_read = true;
    EXPECT_EQ(store_problem_log_line(UserStore::preferences, problem),
              "Preferences file /h/.brellix/preferences.py could not be read (line 2: text is not valid UTF-8); it "
              "is left as it is and the settings that could be read are used.");
    problem.set_aside_as = "/h/.brellix/preferences.py.unreadable";
    const StoreProblemNotice notice = store_problem_notice(UserStore::preferences, problem);
    EXPECT_EQ(notice.title, "Preferences");
    EXPECT_EQ(notice.text,
              "The preferences file /h/.brellix/preferences.py could not be read (line 2: text is not valid UTF-8).\n"
              "It was set aside as /h/.brellix/preferences.py.unreadable; the settings that could be read are used.");
    const StoreFileProblem read_only =
        store_file_problem(StoreFileProblem::Kind::read_only, "/h/.brellix/qth.json", "read-only");
    // The store's name comes from the UserStore value: it is capitalised at the start of the log
    // line and lower case inside the sentence of the notice.
    EXPECT_EQ(store_problem_log_line(UserStore::receiving_locations, read_only),
              "Receiving locations file /h/.brellix/qth.json is read-only; it is used as it is and nothing is saved to it.");
    EXPECT_EQ(store_problem_notice(UserStore::receiving_locations, read_only).text,
              "The receiving locations file /h/.brellix/qth.json is read-only.\nIt is left as it is; receiving "
              "locations changed in this session are not saved.");
}

TEST(PreferencesStore, AReadOnlyFileThatIsDamagedTooSaysBoth) {
    test::TempDir folder;
    test::make_file_condition(folder / "preferences.py", test::FileCondition::read_only,
                              "preferences['max_threads'] = 3\npreferences['volume'] = 10**40\n");
    PreferencesStore store(folder / "preferences.py");
    ASSERT_TRUE(store.file_problem());
    // Read-only takes precedence over damaged, because it decides what may be done with the file:
    // nothing is moved or saved. The damage is still reported at the end of the log line.
    EXPECT_EQ(store.file_problem()->kind, StoreFileProblem::Kind::read_only);
    EXPECT_EQ(store.get("max_threads", 0), 3);
    EXPECT_EQ(store_problem_log_line(UserStore::preferences, *store.file_problem()),
              "Preferences file " + (folder / "preferences.py").string() +
                  " is read-only; it is used as it is and nothing is saved to it. Part of it could not be read "
                  "(line 2: unexpected text after a preference).");
    store.set_damaged_file_aside();
    EXPECT_EQ(test::folder_names(folder.path()), std::vector<std::string>{"preferences.py"});
}

}  // namespace
}  // namespace brellix
