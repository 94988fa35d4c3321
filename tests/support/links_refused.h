#pragma once
// File systems that refuse the rename that never replaces (EINVAL) and hard links
// (EPERM), as some network and FUSE file systems do, for the moves that never
// replace a file; the system's own calls come back at the end of the scope.

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/atomic_file.h"

namespace brellix::test {

inline int refuse_no_replace_rename(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

inline int refuse_link(const char*, const char*) {
    errno = EPERM;
    return -1;
}

class NoReplaceMoveCallsFor {
public:
    explicit NoReplaceMoveCallsFor(NoReplaceMoveCalls calls) { set_no_replace_move_calls_for_testing(calls); }
    ~NoReplaceMoveCallsFor() { set_no_replace_move_calls_for_testing(std::nullopt); }
    NoReplaceMoveCallsFor(const NoReplaceMoveCallsFor&) = delete;
    NoReplaceMoveCallsFor& operator=(const NoReplaceMoveCallsFor&) = delete;
};

// Neither call works: only the copy is left.
struct NeitherNoReplaceRenameNorLinks : NoReplaceMoveCallsFor {
    NeitherNoReplaceRenameNorLinks() : NoReplaceMoveCallsFor({refuse_no_replace_rename, refuse_link}) {}
};

// A plain rename that refuses a new name with a ':' as exFAT through FUSE does: ENOENT.
inline int rename_refusing_colons_with_enoent(const char* from, const char* to) {
    if (std::filesystem::path(to).filename().string().find(':') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    return ::rename(from, to);
}

// exFAT through FUSE (exfat-fuse on a USB stick): neither the no-replace rename
// (EINVAL) nor links (EPERM), and ENOENT for a rename to a name with a ':'.
struct ExfatThroughFuse : NoReplaceMoveCallsFor {
    ExfatThroughFuse()
        : NoReplaceMoveCallsFor({refuse_no_replace_rename, refuse_link, rename_refusing_colons_with_enoent}) {}
};

}  // namespace brellix::test
