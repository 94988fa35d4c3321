#pragma once
// The decisions of loading a data file into the window that need no screen: the
// access checks before a load, the sidecar's path and the progress text.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <string_view>

namespace brellix::app {

// The operating system's access tests; tests replace them (a test run as root may
// write everywhere).
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual bool can_read(const std::string& path) const;
    // An empty folder text fails.
    virtual bool can_write_folder(const std::string& folder) const;
    virtual bool is_regular_file(const std::string& path) const;
    // What stands at the name, following links; where nothing could be looked at
    // there, `error` says why (ENOENT or ENOTDIR: nothing is there; EACCES: a
    // folder on the way may not be entered).
    virtual std::filesystem::file_type type_at(const std::string& path, std::error_code& error) const;
};

// The text before the last path separator; empty for a bare file name.
std::string folder_part(std::string_view path);

// The viewing-state sidecar of a data file: its path up to the last ".", then
// "bri" (/a/b.c/rec.2024.brx -> /a/b.c/rec.2024.bri).
std::string sidecar_path(std::string_view data_file_path);

struct LoadRefusal {
    std::string title;
    std::string text;
};
// Why a load may not start, or nothing: no regular file at the name (nothing, or
// a folder, FIFO or device), no read access to the file, or no write access to
// its folder, looked at in this order.
std::optional<LoadRefusal> load_refusal(const std::string& path, const FileAccess& access);

// The box when no regular file stands at `path`: none at all ("Error", "File …
// was not found."), something else, a folder, a FIFO or a device ("Error", "File
// … is not a regular file."), or a name that may not be looked at, in a folder the
// user may not enter ("Load Error", "No read access to …", as for the file
// itself). Any other failure of the look gives its reason.
LoadRefusal no_regular_file_refusal(const std::string& path, const FileAccess& access);

// "Loading... " and the percentage, taken up to the next whole number.
std::string loading_progress_text(double fraction);

}  // namespace brellix::app
