#include "platform/unreadable_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace brellix {

namespace fs = std::filesystem;

int read_file_bytes(const fs::path& path, std::string& content, std::uintmax_t max_bytes) {
    int reason = 0;
    const int fd = open_regular_file(path, reason);
    if (fd < 0) return reason;
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
            ::close(fd);
            return EFBIG;
        }
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // A file that grows while it is read stops at the limit too.
            if (content.size() + static_cast<std::size_t>(n) > max_bytes) {
                content.clear();
                content.shrink_to_fit();
                reason = EFBIG;
                break;
            }
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            reason = errno;
            break;
        }
    }
    ::close(fd);
    return reason;
}

std::string file_read_failure_text(int reason, std::uintmax_t max_bytes) {
    std::string text = open_failure_text(reason);
    if (reason == EFBIG) {
        const std::uintmax_t mib = max_bytes >> 20;
        text += ": over " + (mib << 20 == max_bytes ? std::to_string(mib) + " MiB" : std::to_string(max_bytes) + " bytes");
    }
    return text;
}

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

std::size_t longest_file_name(const fs::path& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string name_with_suffix_within(const std::string& name, const std::string& suffix, std::size_t limit) {
    if (name.size() + suffix.size() <= limit) return name + suffix;
    const std::string extension = fs::path(name).extension().string();
    const std::size_t room = limit - std::min(limit, extension.size() + suffix.size());
    std::size_t cut = std::min(room, name.size() - extension.size());
    // Not inside a character: its continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) return {};
    return name.substr(0, cut) + extension + suffix;
}

}  // namespace brellix
