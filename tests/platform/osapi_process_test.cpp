/*
 * Checks how priority levels and stay-awake requests map to each system, and how set_priority acts
 * on a live thread. The mapping functions take the system's name as an argument, so the tables for
 * other systems are tested here too. The live test changes a worker thread and passes the readings
 * back through a queue, leaving the test's own thread as a control.
 */
#include "platform/osapi_hibernation_inhibit.h"
#include "platform/osapi_process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/message_queue.h"
#include "platform/worker.h"

namespace brellix {
namespace {

using namespace osapi_process;
using Kind = PriorityRequest::Kind;

TEST(SetPriority, LevelsPerSystem) {
    // Both tables are indexed by priority level. Levels 2 to 5 share nice value 0, while the
    // Windows table gives each level its own value.
    const int nice_values[] = {12, 4, 0, 0, 0, 0};
    const int windows_values[] = {-15, -1, 0, 1, 2, 15};
    for (int prio = PRIO_IDLE; prio <= PRIO_REALTIME; ++prio) {
        EXPECT_EQ(priority_request("Linux", prio), (PriorityRequest{Kind::nice, nice_values[prio]})) << prio;
        EXPECT_EQ(priority_request("Darwin", prio), (PriorityRequest{Kind::nice, nice_values[prio]})) << prio;
        EXPECT_EQ(priority_request("Windows", prio),
                  (PriorityRequest{Kind::windows_thread_priority, windows_values[prio]}))
            << prio;
        EXPECT_EQ(priority_request("FreeBSD", prio), (PriorityRequest{Kind::nothing, 0})) << prio;
    }
    EXPECT_EQ(priority_request("Linux", 6), std::nullopt);
    EXPECT_EQ(priority_request("Linux", -1), std::nullopt);
}

// Linux keeps a nice value per thread, so asking with the thread id reads the calling thread and
// not the whole process.
int own_nice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }

TEST(SetPriority, AppliesToTheCallingThreadAndNeverLowersItsNiceValue) {
    const int owner_nice = own_nice();
    struct Seen { int after_idle, after_normal, after_below_normal; bool all_ok; };
    auto seen = make_queue<Seen>();
    Worker worker("priority", [seen] {
        const int base = own_nice();
        Seen s{};
        s.all_ok = set_priority(PRIO_IDLE).ok();
        // Stores the distance from the expected value, so 0 means a match. A base of 0 should
        // become 12, but a base of 15 should stay 15, because the value is never lowered.
        s.after_idle = own_nice() - std::max(base, 12);
        // The call stands before the && so that it runs even when an earlier one failed.
        s.all_ok = set_priority(PRIO_NORMAL).ok() && s.all_ok;
        s.after_normal = own_nice() - std::max(base, 12);
        s.all_ok = set_priority(PRIO_BELOW_NORMAL).ok() && s.all_ok;
        s.after_below_normal = own_nice() - std::max(base, 12);
        seen->put(s);
    });
    // The timeout turns a stuck worker into a failed test instead of a hang.
    const auto s = seen->get(std::chrono::seconds(5));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->all_ok);
    EXPECT_EQ(s->after_idle, 0);
    EXPECT_EQ(s->after_normal, 0);  // not lowered back to 0: that may be refused
    EXPECT_EQ(s->after_below_normal, 0);
    EXPECT_TRUE(worker.join_for(std::chrono::seconds(5)));
    EXPECT_EQ(own_nice(), owner_nice);  // the owner's thread kept its priority
}

TEST(SetPriority, AnUnknownLevelIsAFailureNotACrash) {
    const auto status = set_priority(6);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Unknown priority level 6");
}

TEST(HibernationInhibit, OnlyWindowsIsAskedToStayAwake) {
    using namespace osapi_hibernation_inhibit;
    EXPECT_EQ(execution_state_request("Windows", true), 0x80000041u);
    EXPECT_EQ(execution_state_request("Windows", false), 0x80000000u);
    EXPECT_EQ(execution_state_request("Linux", true), std::nullopt);
    EXPECT_EQ(execution_state_request("Darwin", false), std::nullopt);
    // Here both calls do nothing, also when unbalanced.
    enable();
    enable();
    disable();
    disable();
}

}  // namespace
}  // namespace brellix
