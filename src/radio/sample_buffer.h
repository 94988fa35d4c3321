#pragma once
// The receiver's sample blocks between stages: a recycled block with the face of
// a vector. A stage takes its outgoing blocks from its own SampleBufferPool; the
// block travels in a message, and whoever drops it last (the next stage, on its
// own thread) gives the memory back to the pool. After the first few blocks of a
// playback nothing is allocated per block. A default-constructed buffer belongs
// to no pool (tests build messages that way) and simply frees its memory.

#include <cstddef>
#include <span>

#include "platform/block_recycler.h"

namespace brellix {

template <typename T>
class SampleBuffer {
public:
    SampleBuffer() = default;
    explicit SampleBuffer(RecycledBlock<T> block) : block_(std::move(block)) {}

    std::size_t size() const { return block_.size(); }
    bool empty() const { return block_.size() == 0; }
    T* data() { return block_.data(); }
    const T* data() const { return block_.data(); }
    T* begin() { return block_.data(); }
    T* end() { return block_.data() + block_.size(); }
    const T* begin() const { return block_.data(); }
    const T* end() const { return block_.data() + block_.size(); }
    T& operator[](std::size_t i) { return block_.values()[i]; }
    const T& operator[](std::size_t i) const { return block_.values()[i]; }

    // New values are value-initialised; within the capacity nothing is allocated.
    void resize(std::size_t n) { block_.values().resize(n); }
    template <typename It>
    void assign(It first, It last) {
        block_.values().assign(first, last);
    }

    operator std::span<T>() { return {data(), size()}; }
    operator std::span<const T>() const { return {data(), size()}; }

private:
    RecycledBlock<T> block_;
};

template <typename T>
class SampleBufferPool {
public:
    // Keeps up to `keep` blocks given back (those in flight between stages and a few spare).
    explicit SampleBufferPool(std::size_t keep = 8) : recycler_(0, keep) {}

    // A block of n values; their content is unspecified.
    SampleBuffer<T> take(std::size_t n) {
        SampleBuffer<T> buffer(recycler_.take());
        buffer.resize(n);
        return buffer;
    }

private:
    BlockRecycler<T> recycler_;
};

}  // namespace brellix
