#include "platform/unreadable_file.h"

#include <string>

namespace brellix {

namespace fs = std::filesystem;

std::optional<fs::path> move_unreadable_file_aside(const fs::path& path) {
    std::error_code error;
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = path;
        candidate += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
        if (fs::exists(candidate, error) || error) continue;
        fs::rename(path, candidate, error);
        if (error) return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace brellix
