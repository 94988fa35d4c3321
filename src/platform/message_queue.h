#pragma once
// First-in-first-out queue between threads. Messages are moved in and moved out,
// so a worker never shares mutable data with its owner; the queue itself is the
// only object both sides touch. No size limit: put never waits.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace brellix {

template <typename Message>
class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void put(Message message) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
        }
        arrived_.notify_one();
    }

    // Waits as long as it takes for the next message.
    Message get() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !messages_.empty(); });
        return take_front();
    }

    // The next message, or nothing when none came within the time-out. A zero
    // time-out never waits.
    template <typename Rep, typename Period>
    std::optional<Message> get(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) return std::nullopt;
        return take_front();
    }

    std::optional<Message> try_get() { return get(std::chrono::nanoseconds(0)); }

    // A snapshot: another thread may put or take right after the answer.
    bool empty() const {
        std::lock_guard lock(mutex_);
        return messages_.empty();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

private:
    Message take_front() {
        Message message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
};

// Both ends of a queue hold it; it lives as long as either side does.
template <typename Message>
using QueueHandle = std::shared_ptr<MessageQueue<Message>>;

template <typename Message>
QueueHandle<Message> make_queue() {
    return std::make_shared<MessageQueue<Message>>();
}

}  // namespace brellix
