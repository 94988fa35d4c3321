// The bounded queue, stop-aware waits, the queue's wake-up hook and recycled
// sample blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/block_recycler.h"
#include "platform/message_queue.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

// A refused put must leave the pointer with the caller, so try_put and put_for take the message as
// an lvalue and empty it only on success. The checks on c after its refusal depend on that, and so
// does the later try_put of the same c.
TEST(BoundedQueue, HoldsAtMostItsCapacityAndKeepsARefusedMessage) {
    MessageQueue<std::unique_ptr<std::string>> queue(2);
    auto a = std::make_unique<std::string>("a");
    auto b = std::make_unique<std::string>("b");
    auto c = std::make_unique<std::string>("c");
    EXPECT_TRUE(queue.try_put(a));
    // A zero timeout still succeeds when there is room: b takes the second and last slot without
    // waiting.
    EXPECT_TRUE(queue.put_for(b, 0ms));
    EXPECT_FALSE(queue.put_for(c, 20ms));
    ASSERT_NE(c, nullptr);  // still the caller's
    EXPECT_EQ(*c, "c");
    EXPECT_EQ(queue.size(), 2u);

    // The first star opens the optional, the second the unique_ptr. Taking "a" frees one slot for
    // c, which must then come out behind "b".
    EXPECT_EQ(**queue.try_get(), "a");
    EXPECT_TRUE(queue.try_put(c));
    EXPECT_EQ(**queue.try_get(), "b");
    EXPECT_EQ(**queue.try_get(), "c");
}

TEST(BoundedQueue, APutWaitsUntilTheConsumerMakesRoom) {
    auto queue = make_bounded_queue<int>(1);
    queue->put(1);
    std::atomic<bool> second_in{false};
    std::thread producer([&] {
        queue->put(2);
        second_in = true;
    });
    // The pause gives the producer time to reach its blocked put. If the thread starts late the
    // flag is still false, so a slow machine cannot make this check fail.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(second_in.load());
    EXPECT_EQ(queue->get(), 1);
    // The flag is set after put returns, so it may only be read as true once the thread is joined.
    producer.join();
    EXPECT_TRUE(second_in.load());
    EXPECT_EQ(queue->get(), 2);
}

// The two waits add different amounts, 1 for the refused put and 10 for the empty get. 11
// therefore means both ended, while 1 or 10 alone would name the one that did not end as expected.
TEST(MessageQueue, WaitsWithAStopTokenEndWhenAStopIsRequested) {
    auto queue = make_bounded_queue<int>(1);
    queue->put(7);
    std::stop_source stop;
    std::atomic<int> outcomes{0};
    std::thread producer([&] {
        int message = 8;
        if (!queue->put(message, stop.get_token())) outcomes += 1;  // full until stopped
    });
    auto empty = make_queue<int>();
    std::thread consumer([&] {
        if (!empty->get(stop.get_token())) outcomes += 10;
    });
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
    producer.join();
    consumer.join();
    EXPECT_EQ(outcomes.load(), 11);
    // Only the 7 is left: the put that was stopped did not slip its 8 in.
    EXPECT_EQ(queue->size(), 1u);
}

TEST(MessageQueue, TheWakeUpHookRunsAfterEveryPutOnThePuttingThread) {
    auto queue = make_queue<int>();
    std::atomic<int> wake_ups{0};
    // A plain variable is enough here, because the hook writes it on the producer thread and it is
    // read only after the join.
    std::thread::id woken_on;
    queue->set_wake_up([&] {
        // The message is there by the time the owner hears of it.
        EXPECT_FALSE(queue->empty());
        woken_on = std::this_thread::get_id();
        ++wake_ups;
    });
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i) queue->put(i);
    });
    // The id has to be read before the join; a joined std::thread reports the empty id.
    const auto producer_id = producer.get_id();
    producer.join();
    EXPECT_EQ(wake_ups.load(), 3);
    EXPECT_EQ(woken_on, producer_id);
    EXPECT_EQ(queue->clear(), 3u);
}

// A batch arrives in its order and every taker waiting for it gets a message;
// on a bounded queue the batch waits for the takers to make room.
TEST(MessageQueue, ABatchWakesEveryWaitingTakerAndKeepsItsOrder) {
    // Capacity 0 selects the default constructor, a queue without a bound. With 3, the 44 messages
    // of the batch cannot fit at once, so put_all gets through only because the takers are already
    // running.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(capacity);
        auto queue = capacity ? std::make_shared<MessageQueue<int>>(capacity) : std::make_shared<MessageQueue<int>>();
        std::atomic<int> wake_ups{0};
        queue->set_wake_up([&wake_ups] { ++wake_ups; });
        // One list for each taker, and the outer vector never changes size while they run, so no
        // lock is needed.
        std::vector<std::vector<int>> taken(4);
        std::vector<std::thread> takers;
        for (std::size_t t = 0; t < taken.size(); ++t)
            takers.emplace_back([&, t] {
                while (true) {
                    // The timeout turns a lost wake-up into a missing message, caught by the size
                    // check below, instead of a test that hangs.
                    const auto message = queue->get(5s);
                    if (!message || *message < 0) return;
                    taken[t].push_back(*message);
                }
            });
        std::vector<int> batch;
        for (int i = 0; i < 40; ++i) batch.push_back(i);
        // A taker leaves on its first -1 and so cannot use up another's. The ends stand behind all
        // 40 values, so no value is left in the queue.
        for (std::size_t t = 0; t < taken.size(); ++t) batch.push_back(-1);  // one end for each taker
        queue->put_all(std::move(batch));
        for (auto& taker : takers) taker.join();
        std::vector<int> all;
        for (const auto& part : taken) {
            EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));  // each taker sees the batch's order
            all.insert(all.end(), part.begin(), part.end());
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), 40u);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], i);
        // The hook runs once for the whole batch, not once for each of its 44 messages.
        EXPECT_EQ(wake_ups.load(), 1);
    }
}

TEST(BlockRecycler, BlocksComeBackToTheRecyclerInsteadOfBeingFreed) {
    BlockRecycler<float> recycler(1024, 2);
    const float* first_storage = nullptr;
    {
        RecycledBlock<float> block = recycler.take();
        ASSERT_EQ(block.size(), 1024u);
        first_storage = block.data();
    }
    EXPECT_EQ(recycler.free_count(), 1u);
    RecycledBlock<float> again = recycler.take();
    EXPECT_EQ(again.data(), first_storage);
    EXPECT_EQ(recycler.free_count(), 0u);

    // At most `keep` buffers wait; more are freed.
    {
        std::vector<RecycledBlock<float>> many;
        // `again` still holds the only buffer made so far, so these four are new. When the vector
        // goes, two of them are kept and two freed.
        for (int i = 0; i < 4; ++i) many.push_back(recycler.take());
    }
    EXPECT_EQ(recycler.free_count(), 2u);
}

TEST(BlockRecycler, BlocksTravelThroughABoundedQueueAndOutliveTheirRecycler) {
    auto recycler = std::make_unique<BlockRecycler<float>>(256, 4);
    auto pipe = make_bounded_queue<RecycledBlock<float>>(2);
    std::thread stage([&] {
        for (int i = 0; i < 50; ++i) {
            RecycledBlock<float> block = pipe->get();
            // The number written before the put must arrive unchanged and in turn; a buffer handed
            // out again while still in use could show a later number.
            EXPECT_EQ(block.values()[0], static_cast<float>(i));
        }  // dropped here: back to the recycler
    });
    for (int i = 0; i < 50; ++i) {
        RecycledBlock<float> block = recycler->take();
        block.values()[0] = static_cast<float>(i);
        // This waits while two blocks are queued. At most four are then in flight: one being
        // filled here, two in the pipe and one in the stage.
        pipe->put(std::move(block));
    }
    stage.join();
    // Never more buffers than ever were in flight at once.
    EXPECT_LE(recycler->free_count(), 4u);

    // Taken while the recycler still exists, then written to after it is gone, so a block must not
    // depend on its recycler for its storage.
    RecycledBlock<float> survivor = recycler->take();
    recycler.reset();
    survivor.values()[1] = 1.0f;  // its storage is its own
}

}  // namespace
}  // namespace brellix
