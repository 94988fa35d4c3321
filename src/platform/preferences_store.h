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
// Opening never fails: a missing file gives an empty store; a file that does not
// parse is moved aside (opened_from() tells where) and the store starts empty; a
// file that cannot be read at all is left alone and the store refuses to write
// over it.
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

    // What happened to an unusable file at opening: the path it was moved to, or
    // the reason it is left alone (then writes are refused). Empty when the file
    // was read or did not exist.
    const std::string& opening_problem() const { return opening_problem_; }

private:
    void load();
    Status write() const;

    std::filesystem::path path_;
    Entries entries_;
    std::string opening_problem_;
    bool writable_ = true;
};

// Reads the key assignments of a preferences text, in order (a later assignment
// of the same key replaces the earlier value in place). Throws PythonLiteralError
// when the text is not a preferences file.
PreferencesStore::Entries parse_preferences_text(std::string_view text);

// The whole file text for the given entries.
std::string preferences_text(const PreferencesStore::Entries& entries);

}  // namespace brellix
