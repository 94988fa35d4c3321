#pragma once
// First-in-first-out queue between threads. Messages are moved in and moved out,
// so a worker never shares mutable data with its owner; the queue itself is the
// only object both sides touch.
//
// Unbounded by default: put never waits. A queue made with a capacity holds at
// most that many messages: put waits for room, put_for waits at most a time-out,
// try_put never waits. Waits that take a std::stop_token end when a stop is
// requested, so a worker blocked on its queue ends when asked to.
//
// A wake-up hook (platform/wake_up.h) runs after every put, on the putting
// thread, outside the queue's lock: the owner learns that a message is ready
// without polling. Polling keeps working with or without a hook.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "platform/wake_up.h"

namespace brellix {

template <typename Message>
class MessageQueue {
public:
    MessageQueue() = default;
    // At most `capacity` messages (at least one).
    explicit MessageQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Puts the message, waiting for room as long as it takes on a bounded queue.
    void put(Message message) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return has_room(); });
        push(lock, std::move(message));
    }

    // Waits for room until `stop` is requested; false (the message stays with the
    // caller) when stopped first.
    bool put(Message& message, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!room_.wait(lock, stop, [this] { return has_room(); })) return false;
        push(lock, std::move(message));
        return true;
    }

    // Waits at most `timeout` for room; false (the message stays with the caller)
    // when the queue stayed full. A zero time-out never waits.
    template <typename Rep, typename Period>
    bool put_for(Message& message, std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        if (!room_.wait_for(lock, timeout, [this] { return has_room(); })) return false;
        push(lock, std::move(message));
        return true;
    }

    bool try_put(Message& message) { return put_for(message, std::chrono::nanoseconds(0)); }

    // Puts the messages in their order under one hold of the lock and wakes every
    // waiting taker once (and the wake-up hook once): a batch does not hand the
    // lock back and forth with takers that start on its first messages. On a
    // bounded queue it waits for room as put does.
    void put_all(std::vector<Message> messages) {
        if (messages.empty()) return;
        std::unique_lock lock(mutex_);
        for (Message& message : messages) {
            if (!has_room()) {
                arrived_.notify_all();  // the takers make the room
                room_.wait(lock, [this] { return has_room(); });
            }
            messages_.push_back(std::move(message));
        }
        const auto wake_up = wake_up_;
        lock.unlock();
        arrived_.notify_all();
        if (wake_up && *wake_up) (*wake_up)();
    }

    // Waits as long as it takes for the next message.
    Message get() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !messages_.empty(); });
        return take_front(lock);
    }

    // The next message, or nothing when `stop` was requested before one came.
    std::optional<Message> get(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait(lock, stop, [this] { return !messages_.empty(); })) return std::nullopt;
        return take_front(lock);
    }

    // The next message, or nothing when none came within the time-out. A zero
    // time-out never waits.
    template <typename Rep, typename Period>
    std::optional<Message> get(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) return std::nullopt;
        return take_front(lock);
    }

    std::optional<Message> try_get() { return get(std::chrono::nanoseconds(0)); }

    // Drops every waiting message; returns how many went.
    std::size_t clear() {
        std::deque<Message> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(messages_);
        }
        room_.notify_all();
        return dropped.size();
    }

    // A snapshot: another thread may put or take right after the answer.
    bool empty() const {
        std::lock_guard lock(mutex_);
        return messages_.empty();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

    std::optional<std::size_t> capacity() const { return capacity_; }

    // Runs `wake_up` after every later put (an empty hook removes it). Set it
    // before the producers start, or accept that a put racing with the change
    // may call the old hook.
    void set_wake_up(WakeUp wake_up) {
        std::lock_guard lock(mutex_);
        wake_up_ = std::make_shared<const WakeUp>(std::move(wake_up));
    }

private:
    bool has_room() const { return !capacity_ || messages_.size() < *capacity_; }

    void push(std::unique_lock<std::mutex>& lock, Message&& message) {
        messages_.push_back(std::move(message));
        const auto wake_up = wake_up_;
        lock.unlock();
        arrived_.notify_one();
        if (wake_up && *wake_up) (*wake_up)();
    }

    Message take_front(std::unique_lock<std::mutex>& lock) {
        Message message = std::move(messages_.front());
        messages_.pop_front();
        const bool bounded = capacity_.has_value();
        lock.unlock();
        if (bounded) room_.notify_one();
        return message;
    }

    mutable std::mutex mutex_;
    std::condition_variable_any arrived_;
    std::condition_variable_any room_;
    std::deque<Message> messages_;
    std::optional<std::size_t> capacity_;
    std::shared_ptr<const WakeUp> wake_up_;
};

// Both ends of a queue hold it; it lives as long as either side does.
template <typename Message>
using QueueHandle = std::shared_ptr<MessageQueue<Message>>;

template <typename Message>
QueueHandle<Message> make_queue() {
    return std::make_shared<MessageQueue<Message>>();
}

// A queue that holds at most `capacity` messages.
template <typename Message>
QueueHandle<Message> make_bounded_queue(std::size_t capacity) {
    return std::make_shared<MessageQueue<Message>>(capacity);
}

}  // namespace brellix
