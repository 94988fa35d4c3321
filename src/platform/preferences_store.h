#pragma once
// The user's preferences: a key-value store kept in "preferences.py" in the
// per-user folder (see get_preferences_path()).
//
// The file is Python literal text, one assignment per key:
//     preferences['max_threads'] = 0
// It is read as literals and never evaluated; files written by earlier
// installations (either quote style, escapes, tuples, nesting, comments) load.
// Every update or replace rewrites the whole file once, atomically, with mode
// 0600 (the file holds the MWLIST identity).
//
// Opening never fails, and a file the store cannot use is never written over
// without a word (file_problem() tells what happened, for the user to be told):
// - a missing file gives an empty store;
// - a damaged file (a statement that is no literal, a stray byte) gives the
//   statements that could be read; the file itself stays until the first write
//   or set_damaged_file_aside() moves it aside under a new name;
// - a file that cannot be read, or that the user made read-only, is left as it
//   is and every write is refused with a message.
// Reading is linear in the size of the file.
//
// Values are nlohmann::ordered_json (texts, integers apart from reals, reals,
// booleans, null for None, lists for lists and tuples, dictionaries). The keys and
// defaults belong to their users (preference_keys.h); the store knows none.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "platform/store_file_problem.h"

namespace brellix {

class PreferencesStore {
public:
    using Value = nlohmann::ordered_json;
    using Entries = std::vector<std::pair<std::string, Value>>;

    // Opens the store on folder/file_name and reads the file.
    PreferencesStore(const std::filesystem::path& folder, const std::string& file_name);
    explicit PreferencesStore(std::filesystem::path file);
    // The store at get_preferences_path().
    static PreferencesStore open_default();

    // The stored value, or nothing when the key is not stored.
    std::optional<Value> get(std::string_view key) const;

    // The stored value when it has the default's kind, else the default: a text
    // for a text, a boolean for a boolean, an integer for an integer, any number
    // for a real, a list for a list, a dictionary for a dictionary; a null default
    // takes whatever is stored. So a hand-edited value of the wrong type never
    // reaches the caller.
    Value get(std::string_view key, const Value& fallback) const;

    // Adds or replaces the given keys (in order; a new key goes to the end) and
    // rewrites the file once. On a write failure the change stays in memory and
    // the message says what failed.
    Status update(const Entries& entries);
    Status update(std::string_view key, Value value);
    // Erases every key, stores the given ones and rewrites the file once.
    Status replace(const Entries& entries);

    // Every stored key and value, in file order.
    const Entries& entries() const { return entries_; }
    const std::filesystem::path& path() const { return path_; }

    // What was wrong with the file when it was opened; none when it was read
    // whole or did not exist.
    const std::optional<StoreFileProblem>& file_problem() const { return problem_; }
    // Moves a damaged file aside now (the next write would do it too), so that
    // the message about it can say where it went. Does nothing for other files.
    void set_damaged_file_aside();

private:
    void load();
    Status write();

    std::filesystem::path path_;
    Entries entries_;
    std::optional<StoreFileProblem> problem_;
    bool writable_ = true;
};

// The key assignments of a preferences text, in order (a later assignment of the
// same key replaces the earlier value in place), and the statements that could
// not be read: each is passed over up to the end of the line where reading it
// failed, and reading goes on from there.
struct PreferencesReading {
    PreferencesStore::Entries entries;
    std::size_t unreadable_statements = 0;
    // The first statement that could not be read: its line (from 1), the offset
    // where reading failed and why.
    std::size_t first_problem_line = 0;
    std::size_t first_problem_offset = 0;
    std::string first_problem;
};
PreferencesReading read_preferences_text(std::string_view text);

// The same for a text that must be whole: throws PythonLiteralError for the
// first statement that cannot be read.
PreferencesStore::Entries parse_preferences_text(std::string_view text);

// The whole file text for the given entries.
std::string preferences_text(const PreferencesStore::Entries& entries);

}  // namespace brellix
