/*
 * Reads a delimited text table into records of owned strings, and locates the folder such tables
 * lie in. read_table_file takes in the whole file and passes it to parse_table_text, which checks
 * the encoding before it splits anything and then cuts the text line by line. One bad line gives
 * up the whole table, so a caller gets either all records or a message.
 */
#include "stations/table_file.h"

#include <optional>
#include <sstream>

#include "platform/os_platform.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace brellix::stations {

namespace fs = std::filesystem;

namespace {

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decode_utf8(text, i).length;
        // A length of 0 marks bytes that do not decode; returning here also keeps the loop from
        // standing still.
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The result has one field more than there are separators, empty ones included: "a;b;" split at
// ";" gives "a", "b" and "". An empty line gives one empty field.
std::vector<std::string> split_at(std::string_view line, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const auto at = line.find(separator);
        parts.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos) return parts;
        line.remove_prefix(at + 1);
    }
}

std::optional<fs::path>& resources_override() {
    static std::optional<fs::path> folder;
    return folder;
}

}  // namespace

Outcome<std::vector<TableRecord>> parse_table_text(std::string_view text, char separator, std::size_t field_count,
                                                   const std::string& name) {
    using Result = Outcome<std::vector<TableRecord>>;
    if (!is_utf8(text)) return Result::failure(name + " is not UTF-8 text");
    std::vector<TableRecord> records;
    std::size_t line_number = 0;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // CR LF has to count as one end; taken as two, it would put an empty line after each
        // record.
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        text.remove_prefix(next);
        ++line_number;
        TableRecord fields = split_at(line, separator);
        if (fields.size() != field_count)
            return Result::failure(name + " line " + std::to_string(line_number) + ": " + std::to_string(fields.size()) +
                                   " fields instead of " + std::to_string(field_count));
        records.push_back(std::move(fields));
    }
    return Result::success(std::move(records));
}

Outcome<std::vector<TableRecord>> read_table_file(const fs::path& path, char separator, std::size_t field_count) {
    RegularFileStream file(path);
    std::ostringstream content;
    // An empty file sets the fail bit of content, not of file, so it becomes an empty text with no
    // records rather than a read failure.
    if (file) content << file.rdbuf();
    if (!file || file.bad()) return Outcome<std::vector<TableRecord>>::failure("Cannot read " + path.string());
    return parse_table_text(content.str(), separator, field_count, path.string());
}

fs::path resources_folder() {
    if (resources_override()) return *resources_override();
    return program_folder() / "resources";
}

void set_resources_folder_for_testing(std::optional<fs::path> folder) { resources_override() = std::move(folder); }

}  // namespace brellix::stations
