/*
 * Joins a relative file name to the given folder and tidies the result as text, without looking at
 * the disk.
 */
#include "app/start_file.h"

#include <filesystem>

namespace brellix::app {

std::string absolute_start_file(std::string_view typed, std::string_view current_folder) {
    const std::filesystem::path path(typed);
    // An empty name stays empty; joined, it would turn into the folder itself.
    if (path.is_absolute() || typed.empty()) return std::string(typed);
    return (std::filesystem::path(current_folder) / path).lexically_normal().string();
}

}  // namespace brellix::app
