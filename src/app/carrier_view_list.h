#pragma once
// What the carrier-view list does with the user's request to remove a queued
// background generation: a waiting one leaves the list, the running one is
// aborted, and a position that no longer exists (the last generation may have
// ended while the user was asked) is ignored.

#include <cstddef>

namespace brellix::app {

enum class TaskRemoval {
    RemoveQueued,   // take the entry out of the list
    CancelRunning,  // abort the running generation; the chain moves on
    Nothing,        // position 0 is not running yet: the list stays as it is
    Ignore,         // no such position: nothing happens, the list is not shown again
};

TaskRemoval carrier_view_task_removal(long long index, std::size_t task_count, bool first_task_running);

// Every answer but Ignore reopens the list this long after, with the new entries.
inline constexpr int carrier_view_list_reopen_ms = 200;

}  // namespace brellix::app
