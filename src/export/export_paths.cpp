/*
 * Cuts data file paths into the parts the exports need, tests folders for write access and words
 * the messages for the user. The cutting works on the text alone; only folder_is_writable asks the
 * operating system. Values inserted into messages pass through shown_text, while the fixed words
 * and line breaks are added outside it.
 */
#include "export/export_paths.h"

#include <unistd.h>

#include "platform/shown_text.h"

namespace brellix {

std::string path_without_extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a folder: "/d.x/rec" stays whole, while "/d.x/rec.brx"
    // loses ".brx".
    if (dot == std::string_view::npos || dot < name_start) return std::string(path);
    return std::string(path.substr(0, dot));
}

// Both "rec.brx" and "/rec.brx" give an empty result; export_folder tells the two apart.
std::string folder_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash));
}

std::string export_folder(std::string_view data_file_path) {
    // A bare file name lies in the working folder; an empty folder name would fail
    // every access test and turn each report of such a path into an error.
    const std::size_t slash = data_file_path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // For "/rec.brx" the text before the slash is empty, so the root folder is named explicitly.
    if (slash == 0) return "/";
    return std::string(data_file_path.substr(0, slash));
}

// A folder that does not exist also counts as not writable.
bool folder_is_writable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

namespace ExportMessage {

std::string could_not_load(std::string_view data_file_path) {
    return "Could not load " + shown_text(data_file_path);
}

std::string no_write_access(std::string_view folder, std::string_view data_file_path) {
    return "Error: No write access to " + shown_text(folder) + "\nAnalysis file path: " + shown_text(data_file_path);
}

std::string unsupported_analysis(std::string_view analysis_name) {
    return "Unsupported analysis \"" + shown_text(analysis_name) + "\"";
}

std::string not_drawn(std::string_view image_path, std::string_view reason) {
    return "Error: Could not create the image " + shown_text(image_path) + "\n" + shown_text(reason);
}

}  // namespace ExportMessage

std::string upper_ascii(std::string_view text) {
    std::string result(text);
    // Compares plain character ranges, so the locale has no influence and the bytes of non-ASCII
    // UTF-8 letters stay as they are.
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

int utc_hour(UtcTime time) { return civil_from_utc(time).hour; }

}  // namespace brellix
