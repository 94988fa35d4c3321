#pragma once
// Lock-free single-producer/single-consumer ring between the output stage's main
// thread and the audio callback. Slots are allocated once: the producer fills the
// next free slot and publishes it, the consumer reads the oldest published slot
// and releases it. Neither side waits, locks or allocates.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace brellix {

template <typename Slot, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer: the slot to fill next, or null when the ring is full.
    Slot* producer_slot() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == Capacity) return nullptr;
        return &slots_[head & (Capacity - 1)];
    }
    // Producer: makes the slot filled last visible to the consumer.
    void publish() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Consumer: the oldest published slot, or null when the ring is empty.
    Slot* consumer_slot() {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return nullptr;
        return &slots_[tail & (Capacity - 1)];
    }
    // Consumer: gives the slot read last back to the producer.
    void release() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Either side; a snapshot.
    std::size_t size() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }
    bool empty() const { return size() == 0; }

    // Direct access for preparing the slots before the consumer runs.
    std::array<Slot, Capacity>& slots() { return slots_; }

private:
    std::array<Slot, Capacity> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace brellix
