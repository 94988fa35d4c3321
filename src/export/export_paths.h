#pragma once
// What every image export shares before it draws: the names of the images beside
// the data file, the write check of the data file's folder, the messages shown to
// the user, and the texts made from paths and dates.

#include <functional>
#include <string>
#include <string_view>

#include "platform/utc_time.h"

namespace brellix {

// The path without its extension: the last dot of the file name and what follows
// it. Dots in folder names do not count; a file name without a dot stays whole.
std::string path_without_extension(std::string_view path);

// Everything before the last "/" of the path; empty when it has none.
std::string folder_part(std::string_view path);

// The folder that is checked and written for a data file path: its folder part,
// or "." (the working folder) when the path has no folder part.
std::string export_folder(std::string_view data_file_path);

// Answers whether files may be written in a folder. Tests inject their own (the
// tests run as root, for whom every folder is writable).
using WriteAccessTest = std::function<bool(const std::string& folder)>;
bool folder_is_writable(const std::string& folder);

// The messages' own line breaks are theirs; what they take from outside (paths,
// names from the data file, the reasons of lower layers) shows escaped, so that a
// log shows each message with its own lines only.
namespace ExportMessage {
std::string could_not_load(std::string_view data_file_path);
std::string no_write_access(std::string_view folder, std::string_view data_file_path);
std::string unsupported_analysis(std::string_view analysis_name);
inline constexpr std::string_view UNEXPECTED = "Unexpected error";
inline constexpr std::string_view TITLE = "Image creation error";
std::string not_drawn(std::string_view image_path, std::string_view reason);
}  // namespace ExportMessage

// The text with ASCII letters in upper case (analysis names in headers).
std::string upper_ascii(std::string_view text);

// The hour of day (0 to 23) of a UTC time.
int utc_hour(UtcTime time);

}  // namespace brellix
