#include "platform/preferences_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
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

void set_entry(Entries& entries, std::string key, Value value) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    if (found != entries.end()) found->second = std::move(value);
    else entries.emplace_back(std::move(key), std::move(value));
}

// Reads preference statements line by line. Only assignments to `preferences`
// count; other statements of a name (the format line, `dynamic = {}`) are
// skipped; anything else means the text is not a preferences file.
class PreferencesTextReader {
public:
    explicit PreferencesTextReader(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    Entries read() {
        Entries entries;
        while (pos_ < text_.size()) {
            skip_blanks();
            if (pos_ >= text_.size()) break;
            const char c = text_[pos_];
            if (c == '\n' || c == '\r' || c == '#' || c == ';') {
                skip_line();
            } else if (is_identifier_start(c)) {
                statement(entries);
            } else {
                throw PythonLiteralError("not a preference statement", pos_);
            }
        }
        return entries;
    }

private:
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
        return pos_ < text_.size() && text_[pos_] == '=' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '=');
    }

    void statement(Entries& entries) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && is_identifier_char(text_[pos_])) ++pos_;
        const std::string_view name = text_.substr(start, pos_ - start);
        skip_blanks();
        if (name != "preferences") {
            // Another name's statement; a literal assigned to it may span lines.
            if (at_assignment()) {
                ++pos_;
                const std::size_t value_position = pos_;
                try {
                    parse_python_literal(text_, pos_);
                } catch (const PythonLiteralError&) {
                    pos_ = value_position;
                }
            }
            skip_line();
            return;
        }
        if (pos_ < text_.size() && text_[pos_] == '[') {
            ++pos_;
            const std::size_t key_position = pos_;
            const Value key = parse_python_literal(text_, pos_);
            if (!key.is_string()) throw PythonLiteralError("preference key that is not a text", key_position);
            expect(']');
            expect('=');
            Value value = parse_python_literal(text_, pos_);
            set_entry(entries, key.get<std::string>(), std::move(value));
            end_of_statement();
        } else if (at_assignment()) {
            ++pos_;
            const std::size_t value_position = pos_;
            const Value whole = parse_python_literal(text_, pos_);
            if (!whole.is_object()) throw PythonLiteralError("preferences must be a dictionary", value_position);
            entries.clear();
            for (const auto& [key, value] : whole.items()) entries.emplace_back(key, value);
            end_of_statement();
        } else {
            throw PythonLiteralError("not a preference statement", start);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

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

// Writes the file through the atomic writer with owner-only access: a new file is
// made 0600, an older one with wider access (a replaced file keeps its mode) is
// narrowed first. A symbolic link at the name is replaced, its target untouched.
void write_private_file(const fs::path& path, std::string_view text) {
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(path, error))) ::chmod(path.c_str(), 0600);
    replace_file_atomically(path, text, 0600);
}

// Reads the whole file; 0 or the errno value of the failure.
int read_whole_file(const fs::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    int reason = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            reason = errno;
            break;
        }
    }
    ::close(fd);
    return reason;
}

}  // namespace

Entries parse_preferences_text(std::string_view text) { return PreferencesTextReader(text).read(); }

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
    if (!fs::exists(path_, error) && !error) return;
    std::string content;
    if (const int reason = read_whole_file(path_, content); reason != 0) {
        writable_ = false;
        opening_problem_ = "Cannot read " + path_.string() + " (" + std::strerror(reason) +
                           "); it is left as it is and preferences are not saved.";
        return;
    }
    try {
        entries_ = parse_preferences_text(content);
        return;
    } catch (const PythonLiteralError&) {
    }
    if (const auto aside = move_unreadable_file_aside(path_)) {
        opening_problem_ = "The preferences file could not be read and was moved to " + aside->string() + ".";
    } else {
        writable_ = false;
        opening_problem_ = "Cannot read " + path_.string() +
                           " and cannot move it aside; it is left as it is and preferences are not saved.";
    }
}

std::optional<PreferencesStore::Value> PreferencesStore::get(std::string_view key) const {
    for (const auto& [stored_key, value] : entries_)
        if (stored_key == key) return value;
    return std::nullopt;
}

PreferencesStore::Value PreferencesStore::get(std::string_view key, const Value& fallback) const {
    std::optional<Value> stored = get(key);
    if (stored && same_kind(*stored, fallback)) return std::move(*stored);
    return fallback;
}

Status PreferencesStore::update(const Entries& entries) {
    for (const auto& [key, value] : entries) set_entry(entries_, key, value);
    return write();
}

Status PreferencesStore::update(std::string_view key, Value value) {
    set_entry(entries_, std::string(key), std::move(value));
    return write();
}

Status PreferencesStore::replace(const Entries& entries) {
    entries_.clear();
    for (const auto& [key, value] : entries) set_entry(entries_, key, value);
    return write();
}

Status PreferencesStore::write() const {
    if (!writable_) return failed("Preferences not saved: " + opening_problem_);
    try {
        write_private_file(path_, preferences_text(entries_));
    } catch (const std::exception& failure) {
        return failed(std::string("Preferences not saved: ") + failure.what());
    }
    return succeeded();
}

}  // namespace brellix
