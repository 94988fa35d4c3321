#include "platform/osapi_process.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/debug.h"
#include "platform/number_text.h"
#include "platform/os_platform.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace brellix::osapi_process {

namespace {

Status apply_nice(int wanted);
Status apply_windows_thread_priority(int value);

}  // namespace

std::optional<PriorityRequest> priority_request(std::string_view os_name, int prio) {
    // Guards the table lookups below. Level 1 becomes nice 4 on Linux and thread priority -1 on
    // Windows.
    if (prio < PRIO_IDLE || prio > PRIO_REALTIME) return std::nullopt;
    const auto index = static_cast<std::size_t>(prio);
    if (os_name == kWindowsName) return PriorityRequest{PriorityRequest::Kind::windows_thread_priority,
                                                        kWindowsThreadPriorities[index]};
    if (os_name == kLinuxName || os_name == kMacOsName)
        return PriorityRequest{PriorityRequest::Kind::nice, kNiceValues[index]};
    return PriorityRequest{PriorityRequest::Kind::nothing, 0};
}

Status set_priority(int prio) {
    const auto request = priority_request(operating_system_name(), prio);
    // An unknown level is a failure, whereas an unknown system gives the kind "nothing" and counts
    // as success.
    if (!request) return failed("Unknown priority level " + integer_text(prio));
    switch (request->kind) {
        case PriorityRequest::Kind::nice: return apply_nice(request->value);
        case PriorityRequest::Kind::windows_thread_priority: return apply_windows_thread_priority(request->value);
        case PriorityRequest::Kind::nothing: break;
    }
    return succeeded();
}

namespace {

#if defined(__linux__)

Status apply_nice(int wanted) {
    // On Linux the nice value belongs to each thread; PRIO_PROCESS with a thread
    // id sets that thread's alone.
    const auto thread_id = static_cast<id_t>(::gettid());
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells it from an error.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread_id);
    if (current == -1 && errno != 0)
        return failed(std::string("Cannot read the thread priority: ") + std::strerror(errno));
    // A higher nice value means a lower priority. A thread at 12 asked for 0 stays at 12 and
    // reports success; one at 0 asked for 4 goes on to setpriority().
    if (wanted <= current) {
        if (wanted < current) debug_print("priority stays at nice", current, "instead of", wanted);
        return succeeded();
    }
    if (::setpriority(PRIO_PROCESS, thread_id, wanted) != 0) {
        // Copied at once, because later library calls may overwrite the text strerror() returns.
        const std::string reason = std::strerror(errno);
        debug_print("cannot set nice", wanted, reason);
        return failed("Cannot set the thread priority: " + reason);
    }
    return succeeded();
}

#else

// macOS has no per-thread nice value; changing the process's would slow the
// window down with its workers, so threads stay as they are.
Status apply_nice(int) { return succeeded(); }

#endif

#if !defined(_WIN32)
Status apply_windows_thread_priority(int) { return failed("Windows thread priorities exist only on Windows"); }
#endif

}  // namespace

}  // namespace brellix::osapi_process

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

namespace brellix::osapi_process {
namespace {
Status apply_windows_thread_priority(int value) {
    // GetCurrentThread() returns a pudo handle that needs no closing. Unlike the nice value, this
    // priority can be raised again later.
    if (!::SetThreadPriority(::GetCurrentThread(), value)) return failed("Cannot set the thread priority");
    return succeeded();
}
}  // namespace
}  // namespace brellix::osapi_process
#endif
