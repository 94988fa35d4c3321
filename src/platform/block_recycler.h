#pragma once
// Recycled sample blocks: a pipeline that moves blocks of samples between threads
// takes its buffers from a recycler and gives them back by dropping them, so that
// after the first blocks nothing is allocated per block. A block is a move-only
// handle around a std::vector; it may travel through queues and be dropped on any
// thread. The recycler keeps at most `keep` free buffers; a block dropped when it
// is full (or after the recycler is gone) simply frees its memory.

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace brellix {

template <typename T>
class BlockRecycler;

template <typename T>
class RecycledBlock {
public:
    RecycledBlock() = default;
    ~RecycledBlock() { give_back(); }
    RecycledBlock(RecycledBlock&& other) noexcept
        : values_(std::move(other.values_)), home_(std::move(other.home_)) {}
    RecycledBlock& operator=(RecycledBlock&& other) noexcept {
        if (this != &other) {
            give_back();
            values_ = std::move(other.values_);
            home_ = std::move(other.home_);
        }
        return *this;
    }
    RecycledBlock(const RecycledBlock&) = delete;
    RecycledBlock& operator=(const RecycledBlock&) = delete;

    // The samples; resize within the capacity the block came with costs nothing.
    std::vector<T>& values() { return values_; }
    const std::vector<T>& values() const { return values_; }
    T* data() { return values_.data(); }
    const T* data() const { return values_.data(); }
    std::size_t size() const { return values_.size(); }

private:
    friend class BlockRecycler<T>;
    struct Shelf;
    RecycledBlock(std::vector<T> values, std::weak_ptr<Shelf> home)
        : values_(std::move(values)), home_(std::move(home)) {}

    void give_back() {
        if (const auto shelf = home_.lock()) shelf->put_back(std::move(values_));
        home_.reset();
        values_ = {};
    }

    std::vector<T> values_;
    std::weak_ptr<Shelf> home_;
};

template <typename T>
struct RecycledBlock<T>::Shelf {
    std::mutex mutex;
    std::vector<std::vector<T>> free;
    std::size_t keep = 0;

    void put_back(std::vector<T>&& values) {
        if (values.capacity() == 0) return;
        std::lock_guard lock(mutex);
        if (free.size() < keep) free.push_back(std::move(values));
    }
};

template <typename T>
class BlockRecycler {
public:
    // Blocks of `block_size` values; at most `keep` free buffers are kept.
    BlockRecycler(std::size_t block_size, std::size_t keep)
        : block_size_(block_size), shelf_(std::make_shared<Shelf>()) {
        shelf_->keep = keep;
    }

    // A block of block_size() values: a buffer given back earlier when there is
    // one, else a new one. The values are whatever the buffer held before.
    RecycledBlock<T> take() {
        std::vector<T> values;
        {
            std::lock_guard lock(shelf_->mutex);
            if (!shelf_->free.empty()) {
                values = std::move(shelf_->free.back());
                shelf_->free.pop_back();
            }
        }
        values.resize(block_size_);
        return RecycledBlock<T>(std::move(values), shelf_);
    }

    std::size_t block_size() const { return block_size_; }
    // Free buffers waiting to be taken again.
    std::size_t free_count() const {
        std::lock_guard lock(shelf_->mutex);
        return shelf_->free.size();
    }

private:
    using Shelf = typename RecycledBlock<T>::Shelf;
    std::size_t block_size_;
    std::shared_ptr<Shelf> shelf_;
};

}  // namespace brellix
