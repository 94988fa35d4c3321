/*
 * Checks, from an index, the queue length and whether the first task runs, what removing a
 * generation from the list has to do.
 */
#include "app/carrier_view_list.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

TEST(CarrierViewList, RemovingAQueuedGeneration) {
    struct Case {
        long long index;
        std::size_t count;
        bool first_running;
        TaskRemoval removal;
    };
    // Only index 0 can be running, so it alone is cancelled or left alone; indexes outside 0 to
    // count - 1 are ignored.
    const Case cases[] = {
        {2, 3, true, TaskRemoval::RemoveQueued},
        {1, 3, false, TaskRemoval::RemoveQueued},
        {0, 3, true, TaskRemoval::CancelRunning},
        {0, 3, false, TaskRemoval::Nothing},
        {0, 0, false, TaskRemoval::Ignore},  // the last generation ended meanwhile
        {3, 3, true, TaskRemoval::Ignore},
        {-1, 3, true, TaskRemoval::Ignore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(carrier_view_task_removal(c.index, c.count, c.first_running), c.removal)
            << c.index << " of " << c.count;
}

}  // namespace
}  // namespace brellix::app
