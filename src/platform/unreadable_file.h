#pragma once
// A file the program cannot use is never overwritten: it is renamed to a free
// name beside it ("<name>.unreadable", then "<name>.unreadable-2", ...) so the
// user keeps it, and the program starts afresh.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brellix {

// The largest store of the user's settings that is read (preferences, receiving
// locations): far above what any real one holds (a few kilobytes to a few
// megabytes), so a file beyond it is no such store, and reading it whole would
// take as much memory as it is large.
inline constexpr std::uintmax_t kMaxUserStoreBytes = std::uintmax_t{64} << 20;

// Reads a whole file into `content`; 0, or the reason of the failure as
// open_regular_file gives it (EISDIR for a folder of the name, kNotARegularFile
// for a FIFO or a device, never waiting on one). A file of more than `max_bytes`
// bytes is not read: EFBIG, `content` left empty.
int read_file_bytes(const std::filesystem::path& path, std::string& content,
                    std::uintmax_t max_bytes = kMaxUserStoreBytes);

// The reason of a read_file_bytes failure for a message: the system's text, and
// for a file over the limit the limit too ("File too large: over 64 MiB").
std::string file_read_failure_text(int reason, std::uintmax_t max_bytes = kMaxUserStoreBytes);

// How the names after "<name>.unreadable" are numbered: "<name>.unreadable-2",
// "-3", ... (the settings stores) or "<name>.unreadable.1", ".2", ... (the viewing
// states beside data files).
enum class AsideNumbering { dash_from_two, dot_from_one };
// How many names a file is tried under before it is left where it is.
inline constexpr int kMaxAsideNames = 1000;

// Where a file was set aside, or why it stays where it is.
struct FileSetAside {
    std::optional<std::filesystem::path> path;
    std::string why;  // when it stays
};

// Moves the file to the first free name of "<name>.unreadable" and the numbered
// ones after it, beside it and never over anything. A name too long for the
// folder with such an ending is cut short before its extension. The search ends
// at the first failure other than a taken name, and after kMaxAsideNames names.
FileSetAside set_file_aside(const std::filesystem::path& path, AsideNumbering numbering);

// set_file_aside with the settings stores' numbering.
FileSetAside move_unreadable_file_aside(const std::filesystem::path& path);

// The longest file name, in bytes, that `folder` takes (NAME_MAX where the
// system does not say).
std::size_t longest_file_name(const std::filesystem::path& folder);

// `name` + `suffix`, where that is longer than `limit` bytes with the part of
// `name` before its extension cut short (at a character boundary) so that the
// whole fits; empty when not even one character of it would be left.
std::string name_with_suffix_within(const std::string& name, const std::string& suffix, std::size_t limit);

}  // namespace brellix
