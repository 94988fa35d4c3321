/*
 * Finds a free name for an import's data file, opens its temporary file early to show that the
 * folder can be written, and commits it under that name at the end. The search reserves nothing:
 * another process may take the name before the commit, so commit_data_file searches again when a
 * commit is refused. It needs the same OutputNameInputs as the first search for the new name to
 * follow the same pattern.
 */
#include "analysis/import_output_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "analysis/import_recording_list.h"
#include "platform/debug.h"
#include "platform/number_text.h"
#include "platform/shown_text.h"

namespace brellix {

namespace {

std::string two_digits(unsigned value) { return (value < 10 ? "0" : "") + integer_text(value); }

std::string date_name(UtcTime date) {
    const CivilTime civil = civil_from_utc(date);
    std::string year = integer_text(civil.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + two_digits(civil.month) + "-" + two_digits(civil.day);
}

// The path without the extension of its file name (from the file name's last dot).
std::string without_extension(const std::string& path) {
    // A dot before the last slash belongs to a folder: /rec.old/take has no extension and stays
    // whole.
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// A file of the name, or a symbolic link of the name even when it leads nowhere
// (the data file is never written through a link).
bool name_taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) || std::filesystem::is_symlink(path, error);
}

}  // namespace

std::string free_data_file_path(const OutputNameInputs& in) {
    const std::string folder = folder_of(in.first_recording_path);
    std::string suffix = in.file_suffix;
    // The separator is added only where it is missing: x and _x both give _x, and an empty suffix
    // adds nothing.
    if (!suffix.empty() && suffix.front() != '_') suffix.insert(0, "_");
    // Counter 0 tries the plain name. One recording /rec/a.wav with method f9k and suffix x gives
    // /rec/a_f9k_x.brx, then /rec/a_f9k_x_1.brx, and so on.
    for (std::int64_t counter = 0;; ++counter) {
        const std::string number = counter == 0 ? std::string() : "_" + integer_text(counter);
        const std::string tail = "_" + in.method_code + suffix + number + ".brx";
        const std::string path = in.recording_count == 1
                                     ? without_extension(in.first_recording_path) + tail
                                     : join_path(folder, date_name(in.last_recording_end) + tail);
        if (!name_taken(path)) return path;
    }
}

Status check_file_suffix(std::string_view file_suffix) {
    // The explicit length 3 keeps the NUL in the searched set; a view made from the plain literal
    // would end before it.
    if (file_suffix.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos) return succeeded();
    return failed("Error: The file suffix must not contain a path separator: " + shown_text(file_suffix));
}

Outcome<std::unique_ptr<AtomicFileWriter>> test_write_data_file(const std::string& data_file_path,
                                                               const std::string& folder,
                                                               std::string_view import_path_shown) {
    using Result = Outcome<std::unique_ptr<AtomicFileWriter>>;
    const std::string refusal =
        "Error: No write access to " + shown_text(folder) + "\nImport path: " + shown_text(import_path_shown);
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) return Result::failure(refusal);
    // A folder, FIFO or device of the name would only refuse the file at the very
    // end, after the whole import.
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link is judged as a link and not by what it
    // leads to. The type is none when the lookup failed; that case goes on to the writer's own
    // attempt below.
    const auto standing = std::filesystem::symlink_status(data_file_path, ignored).type();
    if (standing == std::filesystem::file_type::directory)
        return Result::failure("Error: A folder is in the way of the data file " + shown_text(data_file_path) +
                               "\nImport path: " + shown_text(import_path_shown));
    if (standing != std::filesystem::file_type::not_found && standing != std::filesystem::file_type::none &&
        standing != std::filesystem::file_type::regular && standing != std::filesystem::file_type::symlink)
        return Result::failure("Error: Something that is not a regular file is in the way of the data file " +
                               shown_text(data_file_path) + "\nImport path: " + shown_text(import_path_shown));
    try {
        return Result::success(std::make_unique<AtomicFileWriter>(data_file_path));
    } catch (const std::exception& error) {
        debug_print("test_write_data_file:", error.what());
        return Result::failure(refusal);
    }
}

std::string commit_data_file(AtomicFileWriter& file, const OutputNameInputs& inputs) {
    std::string path = file.target().string();
    // A folder at the name is not a taken file name for free_data_file_path: give up
    // after a few names rather than loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first try uses the name the temporary file was made for; each later one uses the
        // name found free just before it.
        if (file.commit_as_new(path)) return path;
        path = free_data_file_path(inputs);
    }
    throw std::system_error(EEXIST, std::generic_category(), "no free name for the data file " + path);
}

std::string import_path_text(const nlohmann::ordered_json& import_path) {
    if (import_path.is_string()) return import_path.get<std::string>();
    if (!import_path.is_array()) return import_path.dump();
    std::string text = "[";
    for (std::size_t i = 0; i < import_path.size(); ++i) {
        if (i > 0) text += ", ";
        if (!import_path[i].is_string()) {
            text += import_path[i].dump();
            continue;
        }
        text += '\'';
        for (char c : import_path[i].get<std::string>()) {
            // Quotes and backslashes get a backslash, so the entry it's is shown as 'it\'s' and
            // its closing quote stays recognisable.
            if (c == '\\' || c == '\'') text += '\\';
            text += c;
        }
        text += '\'';
    }
    return text + "]";
}

}  // namespace brellix
