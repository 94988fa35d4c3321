#include "platform/wake_up.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brellix {
namespace {

// The owner's side of a wake-up without an event loop: deliveries wait in a list
// until the test lets the owner run them.
class FakeOwner {
public:
    CoalescingWakeUp::Post post() {
        return [this](std::function<void()> delivery) {
            std::lock_guard lock(mutex_);
            deliveries_.push_back(std::move(delivery));
        };
    }
    std::size_t posted() {
        std::lock_guard lock(mutex_);
        return deliveries_.size();
    }
    void run_posted() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(deliveries_);
        }
        for (auto& delivery : now) delivery();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> deliveries_;
};

TEST(WakeUp, ABurstFromManyThreadsReachesTheOwnerOnce) {
    FakeOwner owner;
    int ready_calls = 0;
    CoalescingWakeUp wake_up(owner.post(), [&] { ++ready_calls; });
    const WakeUp hook = wake_up.hook();

    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&hook] {
            for (int i = 0; i < 1000; ++i) hook();
        });
    for (auto& producer : producers) producer.join();
    EXPECT_EQ(owner.posted(), 1u);
    owner.run_posted();
    EXPECT_EQ(ready_calls, 1);

    // The next burst posts again, once.
    hook();
    hook();
    EXPECT_EQ(owner.posted(), 1u);
    owner.run_posted();
    EXPECT_EQ(ready_calls, 2);
    owner.run_posted();
    EXPECT_EQ(ready_calls, 2);
}

TEST(WakeUp, AWakeUpWhileTheOwnerRunsPostsTheNextDelivery) {
    FakeOwner owner;
    int ready_calls = 0;
    WakeUp hook;
    CoalescingWakeUp wake_up(owner.post(), [&] {
        // A producer finishing while the owner polls must not be lost.
        if (++ready_calls == 1) hook();
    });
    hook = wake_up.hook();
    hook();
    owner.run_posted();
    EXPECT_EQ(owner.posted(), 1u);
    owner.run_posted();
    EXPECT_EQ(ready_calls, 2);
}

TEST(WakeUp, NothingReachesAnOwnerThatDetached) {
    FakeOwner owner;
    int ready_calls = 0;
    WakeUp hook;
    {
        CoalescingWakeUp wake_up(owner.post(), [&] { ++ready_calls; });
        hook = wake_up.hook();
        hook();  // posted before the owner went
    }
    owner.run_posted();
    hook();  // a producer that outlives its owner
    EXPECT_EQ(owner.posted(), 0u);
    EXPECT_EQ(ready_calls, 0);
}

}  // namespace
}  // namespace brellix
