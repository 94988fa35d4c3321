/*
 * Reads files whole under a size limit, words the failures, and renames files that cannot be used
 * to a free name beside them. Failures travel as errno-style codes in return values: a read hands
 * its code to the text function, which puts the limit after it for EFBIG. Setting a file aside
 * works in a loop that builds a suffix, fits the name to the folder's limit and tries the rename,
 * until one succeeds or a failure other than a taken name ends it.
 */
#include "platform/unreadable_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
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
        // The size only serves as a reservation; the loop below reads until end of file and counts
        // the bytes that really arrive.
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
            // EINTR does not get here: the loop simply reads again, as a signal is no failure of
            // the file.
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
        // Whole mebibytes are found by shifting down and back: 67108864 gives 64, which shifts
        // back to the same number, so "64 MiB"; 1000 gives 0, which does not, so "1000 bytes".
        const std::uintmax_t mib = max_bytes >> 20;
        text += ": over " + (mib << 20 == max_bytes ? std::to_string(mib) + " MiB" : std::to_string(max_bytes) + " bytes");
    }
    return text;
}

namespace {

std::string aside_suffix(int n, AsideNumbering numbering) {
    if (n == 0) return ".unreadable";
    // For n = 1 this gives ".unreadable-2" or ".unreadable.1": the dash form counts the plain name
    // as the first.
    return numbering == AsideNumbering::dash_from_two ? ".unreadable-" + std::to_string(n + 1)
                                                       : ".unreadable." + std::to_string(n);
}

}  // namespace

FileSetAside set_file_aside(const fs::path& path, AsideNumbering numbering) {
    const fs::path folder = path.parent_path();
    const std::string name = path.filename().string();
    const std::size_t limit = longest_file_name(folder);
    for (int n = 0; n < kMaxAsideNames; ++n) {
        const std::string suffix = aside_suffix(n, numbering);
        const std::string aside_name = name_with_suffix_within(name, suffix, limit);
        if (aside_name.empty()) return {std::nullopt, "its name leaves no room for \"" + suffix + "\""};
        const fs::path aside = folder / aside_name;
        const int error = rename_without_replacing(path, aside);
        if (error == 0) return {aside, {}};
        // EEXIST from the rename is the only test for a taken name, so it alone moves on to the
        // next suffix.
        if (error != EEXIST) return {std::nullopt, std::generic_category().message(error)};
    }
    return {std::nullopt, "no free name is left for it (.unreadable to " +
                              aside_suffix(kMaxAsideNames - 1, numbering) + " are taken)"};
}

FileSetAside move_unreadable_file_aside(const fs::path& path) {
    return set_file_aside(path, AsideNumbering::dash_from_two);
}

std::size_t longest_file_name(const fs::path& folder) {
    // pathconf gives -1 both on an error and where there is no fixed limit; both end in NAME_MAX.
    // A bare file name has an empty parent path, hence ".".
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string name_with_suffix_within(const std::string& name, const std::string& suffix, std::size_t limit) {
    if (name.size() + suffix.size() <= limit) return name + suffix;
    const std::string extension = fs::path(name).extension().string();
    // The inner min keeps this unsigned subtraction from wrapping when extension and suffix alone
    // exceed the limit. With limit 255, a 250-byte name ending in ".json" and ".unreadable", room
    // is 255 - 16 = 239, and 239 + 5 + 11 fills the limit exactly.
    const std::size_t room = limit - std::min(limit, extension.size() + suffix.size());
    std::size_t cut = std::min(room, name.size() - extension.size());
    // Not inside a character: its continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    // An empty result makes set_file_aside give up instead of renaming to a bare extension and
    // suffix.
    if (cut == 0) return {};
    return name.substr(0, cut) + extension + suffix;
}

}  // namespace brellix
