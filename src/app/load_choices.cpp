/*
 * Decides whether a data file may be loaded, and words the refusals and the progress line. The
 * operating system is asked only through FileAccess: load_refusal runs the checks and hands a name
 * without a regular file to no_regular_file_refusal, which looks once more to find the reason. The
 * path and progress helpers work on text and numbers alone.
 */
#include "app/load_choices.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace brellix::app {

namespace {

std::string no_read_access_text(const std::string& path) { return "No read access to " + path; }

}  // namespace

bool FileAccess::can_read(const std::string& path) const { return ::access(path.c_str(), R_OK) == 0; }

bool FileAccess::can_write_folder(const std::string& folder) const {
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

bool FileAccess::is_regular_file(const std::string& path) const {
    // The error_code overload does not throw: a failed look counts as no regular file, and type_at
    // is asked for the reason afterwards.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::filesystem::file_type FileAccess::type_at(const std::string& path, std::error_code& error) const {
    return std::filesystem::status(path, error).type();
}

std::string folder_part(std::string_view path) {
    const auto separator = path.find_last_of('/');
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

std::string sidecar_path(std::string_view data_file_path) {
    const auto dot = data_file_path.find_last_of('.');
    // The dot stays in the stem, so /d/rec.brx gives "/d/rec." plus "bri"; a path with no dot,
    // such as rec, gets ".bri".
    const std::string_view stem = dot == std::string_view::npos ? data_file_path : data_file_path.substr(0, dot + 1);
    return std::string(stem) + (dot == std::string_view::npos ? ".bri" : "bri");
}

std::optional<LoadRefusal> load_refusal(const std::string& path, const FileAccess& access) {
    // What stands at the name first: a typo is no question of access.
    if (!access.is_regular_file(path)) return no_regular_file_refusal(path, access);
    if (!access.can_read(path)) return LoadRefusal{"Load Error", no_read_access_text(path)};
    const std::string folder = folder_part(path);
    if (!access.can_write_folder(folder)) return LoadRefusal{"Load Error", "No write access to path " + folder};
    return std::nullopt;
}

LoadRefusal no_regular_file_refusal(const std::string& path, const FileAccess& access) {
    std::error_code error;
    const auto type = access.type_at(path, error);
    if (!error) {
        const bool something = type != std::filesystem::file_type::not_found;
        return LoadRefusal{"Error", "File " + path + (something ? " is not a regular file." : " was not found.")};
    }
    // Only a name that is not there is "not found": one in a folder the user may
    // not enter may well be there.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return LoadRefusal{"Error", "File " + path + " was not found."};
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return LoadRefusal{"Load Error", no_read_access_text(path)};
    // What is left, a loop of links for example, is told in the system's own words.
    return LoadRefusal{"Load Error", "File " + path + " cannot be read (" + error.message() + ")."};
}

std::string loading_progress_text(double fraction) {
    // Rounds up: 0.123 becomes 13%, while exactly 0 stays 0%.
    return "Loading... " + std::to_string(static_cast<long long>(std::ceil(fraction * 100.0))) + "%";
}

}  // namespace brellix::app
