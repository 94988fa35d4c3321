#pragma once
// A file system that refuses the rename that never replaces (EINVAL) and hard
// links (EPERM), as some network and FUSE file systems do, for the moves that
// never replace a file; the system's own calls come back at the end of the scope.

#include <cerrno>
#include <optional>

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

}  // namespace brellix::test
