#include "platform/unreadable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace brellix {

namespace fs = std::filesystem;

int read_file_bytes(const fs::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    int reason = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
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
