#pragma once
// Scheduling priority of the calling worker thread. Workers are threads here, so
// a level applies to the thread that asks for it, never to the whole program: a
// nice value of the thread on Linux, a thread priority on Windows.

#include <array>
#include <optional>
#include <string_view>

#include "platform/outcome.h"

namespace brellix::osapi_process {

enum Priority : int {
    PRIO_IDLE = 0,
    PRIO_BELOW_NORMAL = 1,
    PRIO_NORMAL = 2,
    PRIO_ABOVE_NORMAL = 3,
    PRIO_HIGH = 4,
    PRIO_REALTIME = 5,
};

// Nice value of each level on Linux and macOS. No entry is negative: the upper
// levels leave a thread at normal priority.
inline constexpr std::array<int, 6> kNiceValues = {12, 4, 0, 0, 0, 0};
// Windows thread priorities (THREAD_PRIORITY_IDLE, _BELOW_NORMAL, _NORMAL,
// _ABOVE_NORMAL, _HIGHEST, _TIME_CRITICAL) in level order.
inline constexpr std::array<int, 6> kWindowsThreadPriorities = {-15, -1, 0, 1, 2, 15};

struct PriorityRequest {
    enum class Kind { nice, windows_thread_priority, nothing };
    Kind kind;
    int value;
    bool operator==(const PriorityRequest&) const = default;
};

// What a level means on the named system; nothing for a level outside 0-5.
// Systems other than Windows, Linux and macOS are left alone.
std::optional<PriorityRequest> priority_request(std::string_view os_name, int prio);

// Sets the priority of the calling thread. A nice value below the thread's
// current one is never asked for (that needs rights a worker lacks): the thread
// keeps its current value. A refusal by the system comes back as a failure and
// never as an exception, so a worker can go on at the priority it has.
Status set_priority(int prio);

}  // namespace brellix::osapi_process
