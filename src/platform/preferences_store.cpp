/*
 * Turns preferences text into ordered key-value entries and back, and keeps the entries in memory
 * for a store that rewrites its file after a change. Opening a store runs load(), which passes the
 * file's bytes to the line reader and records in problem_ and writable_ what was wrong and whether
 * writing is allowed. Lookups use the entries in memory alone. The updating methods change
 * entries_ first and then call write(), which sets a damaged file aside, checks writable_ and
 * replaces the file. Whenever writable_ is false, problem_ holds the reason, and write() relies on
 * that.
 */
#include "platform/preferences_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/key_index.h"
#include "platform/osapi_directories.h"
#include "platform/python_literal.h"
#include "platform/unreadable_file.h"

namespace brellix {

namespace fs = std::filesystem;

namespace {

using Value = PreferencesStore::Value;
using Entries = PreferencesStore::Entries;

constexpr std::string_view banner =
    "################################################################################\n";

bool is_identifier_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }

// Entries with an index of their keys, so that reading n assignments is linear.
class IndexedEntries {
public:
    // A known key keeps its place and takes the new value; a new key goes to the end. The hash is
    // taken before the key is moved from, and a place not below the number of entries means that
    // the key is new.
    void set(std::string key, Value value) {
        const std::uint32_t hash = KeyIndex::hash_of(key);
        const std::size_t place = index_.find(
            key, hash, [this](std::size_t at) -> const std::string& { return entries_[at].first; }, entries_.size());
        if (place < entries_.size()) {
            entries_[place].second = std::move(value);
            return;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        // The index holds places in entries_, so both must grow together; the entry just added is
        // the last one.
        index_.add(hash, entries_.size() - 1);
    }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    // Moves the entries out but leaves the index with their old places, so nothing may be set
    // afterwards without a clear() first.
    Entries take() { return std::move(entries_); }

private:
    Entries entries_;
    KeyIndex index_;
};

// Same rule as IndexedEntries::set, but for a plain vector: a linear search for each key and no
// index to keep in step.
void set_entry(Entries& entries, std::string key, Value value) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    if (found != entries.end()) found->second = std::move(value);
    else entries.emplace_back(std::move(key), std::move(value));
}

// Reads preference statements line by line. Only assignments to `preferences`
// count; other statements of a name (the format line, `dynamic = {}`) are
// skipped. A statement that cannot be read is noted and passed over to the end of
// the line where reading it failed: reading never goes back, so it is linear.
class PreferencesTextReader {
public:
    explicit PreferencesTextReader(std::string_view text) : text_(text) {
        // The UTF-8 byte order mark is stepped over, not cut off, so offsets still count from the
        // start of the given text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    PreferencesReading read() {
        PreferencesReading reading;
        while (pos_ < text_.size()) {
            skip_blanks();
            if (pos_ >= text_.size()) break;
            const char c = text_[pos_];
            if (c == '\n' || c == '\r' || c == '#' || c == ';') {
                skip_line();
                continue;
            }
            const std::size_t start = pos_;
            try {
                if (!is_identifier_start(c)) throw PythonLiteralError("not a preference statement", pos_);
                statement();
            } catch (const PythonLiteralError& problem) {
                note(reading, problem);
                // Reading resumes at the failure, but never before the statement's start. As the
                // character at the start is no line break, skip_line() then moves past it at
                // least, so the loop always gets on.
                pos_ = std::max(start, std::min(problem.offset(), text_.size()));
                skip_line();
            }
        }
        reading.entries = entries_.take();
        return reading;
    }

private:
    void note(PreferencesReading& reading, const PythonLiteralError& problem) const {
        if (reading.unreadable_statements++ > 0) return;
        const std::size_t offset = std::min(problem.offset(), text_.size());
        reading.first_problem_offset = offset;
        // Counts the line breaks before the offset. With "preferences['a'] = 1" on the first line,
        // a stray "7" opening the second has offset 21, one break lies before it, and the line is
        // 2. Only the first problem gets this far, so the text is scanned for it once.
        reading.first_problem_line =
            1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        std::string what = problem.what();
        // The reason is kept without its offset, because load() puts the line number in front of
        // it for the user.
        if (const auto at = what.rfind(" at offset "); at != std::string::npos) what.resize(at);
        reading.first_problem = std::move(what);
    }

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\f')) ++pos_;
    }
    void skip_line() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        if (pos_ < text_.size()) ++pos_;
    }
    void expect(char c) {
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != c)
            throw PythonLiteralError(std::string("'") + c + "' expected", pos_);
        ++pos_;
    }
    // After a statement only blanks, a ";" or a comment may follow on its line.
    void end_of_statement() {
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r' && text_[pos_] != '#' &&
            text_[pos_] != ';')
            throw PythonLiteralError("unexpected text after a preference", pos_);
        skip_line();
    }
    bool at_assignment() {
        skip_blanks();
        // A second "=" makes it a comparison, which is no assignment; a "=" that ends the text
        // still counts as one.
        return pos_ < text_.size() && text_[pos_] == '=' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '=');
    }

    // Another name's statement; a literal assigned to it may span lines. One that
    // does not read is passed over like a comment, from where it failed.
    void other_statement() {
        // The literal is parsed only to find its end, so that the inner lines of a dictionary
        // spread over several lines are not taken for statements of their own. Its value is
        // dropped, and a failure here is not counted as an unreadable statement.
        if (at_assignment()) {
            ++pos_;
            try {
                parse_python_literal(text_, pos_);
            } catch (const PythonLiteralError& problem) {
                pos_ = std::max(pos_, std::min(problem.offset(), text_.size()));
            }
        }
        skip_line();
    }

    void statement() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && is_identifier_char(text_[pos_])) ++pos_;
        // The name is read whole before it is compared, so "preferences_format_version" is another
        // name and not "preferences" with something after it.
        const std::string_view name = text_.substr(start, pos_ - start);
        skip_blanks();
        if (name != "preferences") {
            other_statement();
            return;
        }
        if (pos_ < text_.size() && text_[pos_] == '[') {
            ++pos_;
            // Kept because parsing moves pos_ past the key, while the error about a key such as 5
            // has to point at the key itself.
            const std::size_t key_position = pos_;
            Value key = parse_python_literal(text_, pos_);
            if (!key.is_string()) throw PythonLiteralError("preference key that is not a text", key_position);
            expect(']');
            expect('=');
            Value value = parse_python_literal(text_, pos_);
            // The rest of the line is checked before the entry is stored: "preferences['a'] = 1 2"
            // throws at the 2 and leaves an earlier value of 'a' as it was.
            end_of_statement();
            entries_.set(std::move(key.get_ref<std::string&>()), std::move(value));
        } else if (at_assignment()) {
            ++pos_;
            const std::size_t value_position = pos_;
            Value whole = parse_python_literal(text_, pos_);
            if (!whole.is_object()) throw PythonLiteralError("preferences must be a dictionary", value_position);
            end_of_statement();
            // A whole dictionary replaces everything read so far: after "preferences['a'] = 1" and
            // "preferences = {'b': 2}" only 'b' is left. Clearing comes after the checks, so an
            // unreadable dictionary erases nothing.
            entries_.clear();
            for (auto& [key, value] : whole.items()) entries_.set(key, std::move(value));
        } else {
            throw PythonLiteralError("not a preference statement", start);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    IndexedEntries entries_;
};

// Decides whether a stored value may stand in for the fallback. Signed and unsigned integers count
// as one kind, since which of them a value has depends on its size and on how the caller built it.
// A real fallback such as 0.5 also takes a stored 2, but an integer fallback does not take 2.0.
bool same_kind(const Value& stored, const Value& fallback) {
    switch (fallback.type()) {
        case Value::value_t::null: return true;
        case Value::value_t::string: return stored.is_string();
        case Value::value_t::boolean: return stored.is_boolean();
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned: return stored.is_number_integer();
        case Value::value_t::number_float: return stored.is_number();
        case Value::value_t::array: return stored.is_array();
        case Value::value_t::object: return stored.is_object();
        default: return stored.type() == fallback.type();
    }
}

}  // namespace

PreferencesReading read_preferences_text(std::string_view text) { return PreferencesTextReader(text).read(); }

Entries parse_preferences_text(std::string_view text) {
    PreferencesReading reading = read_preferences_text(text);
    if (reading.unreadable_statements > 0) throw PythonLiteralError(reading.first_problem, reading.first_problem_offset);
    // A member of a local object is not moved on return by itself; without std::move all entries
    // would be copied.
    return std::move(reading.entries);
}

// Builds the left sides first to learn the widest, then pads the others so that the "=" signs line
// up. For the keys 'a' and 'max_threads' the left sides have 16 and 26 characters, so the first
// gets 10 blanks.
std::string preferences_text(const Entries& entries) {
    std::vector<std::string> targets;
    std::size_t width = 0;
    for (const auto& entry : entries) {
        targets.push_back("preferences[" + python_literal_text(entry.first) + "]");
        width = std::max(width, targets.back().size());
    }
    std::string text =
        "# Brellix preferences. The program rewrites this file whole; edit it only while\n"
        "# the program is not running. Every value is a Python literal.\n"
        "preferences_format_version = 1\n";
    text += banner;
    // Must stand before the assignments: on reading, this line clears the entries collected up to
    // there.
    text += "preferences = {}\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += targets[i];
        text.append(width - targets[i].size(), ' ');
        text += " = ";
        text += python_literal_text(entries[i].second);
        text += '\n';
    }
    text += banner;
    text += "dynamic = {}\n";
    return text;
}

PreferencesStore::PreferencesStore(const fs::path& folder, const std::string& file_name)
    : PreferencesStore(folder / file_name) {}

PreferencesStore::PreferencesStore(fs::path file) : path_(std::move(file)) { load(); }

PreferencesStore PreferencesStore::open_default() {
    const auto [folder, file_name] = get_preferences_path();
    return PreferencesStore(fs::path(folder), file_name);
}

void PreferencesStore::load() {
    std::error_code error;
    // Only a file known to be missing gives an empty, writable store. When the check itself fails,
    // the read below is still tried, so that its failure blocks later writes.
    if (!fs::exists(path_, error) && !error) return;
    std::string content;
    if (const int reason = read_file_bytes(path_, content); reason != 0) {
        writable_ = false;
        problem_ = store_file_problem(StoreFileProblem::Kind::unreadable, path_, file_read_failure_text(reason));
        return;
    }
    PreferencesReading reading = read_preferences_text(content);
    entries_ = std::move(reading.entries);
    if (reading.unreadable_statements > 0) {
        std::string reason = "line " + std::to_string(reading.first_problem_line) + ": " + reading.first_problem;
        // The first problem is already in the text, so three unreadable statements give ", and 2
        // more".
        if (reading.unreadable_statements > 1)
            reason += ", and " + std::to_string(reading.unreadable_statements - 1) + " more";
        problem_ = store_file_problem(StoreFileProblem::Kind::damaged, path_, std::move(reason));
        problem_->partly_read = !entries_.empty();
    }
    // Checked last so that it overrides "damaged": write() then names the read-only state as its
    // reason, while the reason text and partly_read of the damage are kept.
    if (is_read_only_file(path_)) {
        writable_ = false;
        if (!problem_) problem_ = store_file_problem(StoreFileProblem::Kind::read_only, path_, "read-only");
        else problem_->kind = StoreFileProblem::Kind::read_only;
    }
}

void PreferencesStore::set_damaged_file_aside() {
    // If the damaged file cannot be moved, writing is turned off, because the next write would
    // otherwise replace the only copy of it.
    if (problem_ && !set_damaged_store_file_aside(*problem_, path_)) writable_ = false;
}

std::optional<PreferencesStore::Value> PreferencesStore::get(std::string_view key) const {
    for (const auto& [stored_key, value] : entries_)
        if (stored_key == key) return value;
    // Nothing stored differs from a stored None, which comes back as a null value.
    return std::nullopt;
}

PreferencesStore::Value PreferencesStore::get(std::string_view key, const Value& fallback) const {
    std::optional<Value> stored = get(key);
    if (stored && same_kind(*stored, fallback)) return std::move(*stored);
    return fallback;
}

Status PreferencesStore::update(const Entries& entries) {
    // All changes are made in memory before the one write, so a batch never reaches the file half
    // done.
    for (const auto& [key, value] : entries) set_entry(entries_, key, value);
    return write();
}

Status PreferencesStore::update(std::string_view key, Value value) {
    set_entry(entries_, std::string(key), std::move(value));
    return write();
}

Status PreferencesStore::replace(const Entries& entries) {
    entries_.clear();
    // Goes through set_entry() so that a key given twice ends up as one entry with the last value.
    for (const auto& [key, value] : entries) set_entry(entries_, key, value);
    return write();
}

Status PreferencesStore::write() {
    // Has to come before the check of writable_, which it may turn off.
    set_damaged_file_aside();
    if (!writable_) {
        // problem_ is read without a test: each place that sets writable_ to false has a problem_
        // set as well.
        const std::string why = problem_->kind == StoreFileProblem::Kind::read_only ? " is read-only"
                                : problem_->kind == StoreFileProblem::Kind::unreadable
                                    ? " cannot be read (" + problem_->reason + ")"
                                    : " could not be read and " + could_not_set_aside(*problem_);
        return failed("Preferences not saved: " + path_.string() + why + "; it is left as it is.");
    }
    // Failures while building or replacing the file are thrown; they become a message here, and
    // entries_ keeps the change.
    try {
        replace_private_file_atomically(path_, preferences_text(entries_));
    } catch (const std::exception& failure) {
        return failed(std::string("Preferences not saved: ") + failure.what());
    }
    return succeeded();
}

}  // namespace brellix
