/*
 * Maps a list position to a removal: of 3 tasks, position 2 is dequeued, 0 is aborted if running,
 * 3 and -1 are ignored.
 */
#include "app/carrier_view_list.h"

namespace brellix::app {

TaskRemoval carrier_view_task_removal(long long index, std::size_t task_count, bool first_task_running) {
    if (index > 0 && static_cast<std::size_t>(index) < task_count) return TaskRemoval::RemoveQueued;
    if (index == 0 && task_count > 0) return first_task_running ? TaskRemoval::CancelRunning : TaskRemoval::Nothing;
    return TaskRemoval::Ignore;
}

}  // namespace brellix::app
