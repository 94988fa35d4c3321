#pragma once
// A file the program cannot use is never overwritten: it is renamed to a free
// name beside it ("<name>.unreadable", then "<name>.unreadable-2", ...) so the
// user keeps it, and the program starts afresh.

#include <filesystem>
#include <optional>
#include <string>

namespace brellix {

// Reads a whole file into `content`; 0, or the errno value of the failure (a
// folder of the name gives EISDIR).
int read_file_bytes(const std::filesystem::path& path, std::string& content);

// The new path, or nothing when the file could not be moved.
std::optional<std::filesystem::path> move_unreadable_file_aside(const std::filesystem::path& path);

}  // namespace brellix
