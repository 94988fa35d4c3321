#pragma once
// A file the program cannot read is never overwritten: it is renamed to a free
// name beside it ("<name>.unreadable", then "<name>.unreadable-2", ...) so the
// user keeps it, and the program starts afresh.

#include <filesystem>
#include <optional>

namespace brellix {

// The new path, or nothing when the file could not be moved.
std::optional<std::filesystem::path> move_unreadable_file_aside(const std::filesystem::path& path);

}  // namespace brellix
