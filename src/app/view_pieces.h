#pragma once
// Pieces of what the analysis view shows (tiles of the overview image, pieces of
// the scale strips), made by worker threads and kept ready to paint. A paint
// only looks pieces up; what is missing it leaves to a placeholder, and the view
// asks for it here. Finished pieces come in through the GUI thread's wake-up.
//
// Each piece belongs to a source (an image, a geometry) that it keeps no hold
// on: a piece whose source has gone is never shown, even when a new source
// takes the old one's address.

#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/multiprocessing_pool.h"
#include "platform/wake_up.h"
#include "raster/image.h"

namespace brellix::app {

// Pixels as the screen takes them: 32-bit words 0xffRRGGBB, rows top to bottom.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words;

    std::size_t bytes() const { return words.size() * sizeof(std::uint32_t); }
};
using SharedPixels = std::shared_ptr<const ScreenPixels>;

// An RGB or RGBA image in the screen's words (alpha dropped).
SharedPixels screen_pixels(const Image& image);

// A rectangle of pixels, y downward.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }    // one past the last column
    int bottom() const { return y + height; }  // one past the last row
    PixelRect intersected(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where a ready piece is painted: a part of its pixels into a target rectangle
// of the widget (stretched when the sizes differ).
struct PieceDraw {
    const ScreenPixels* pixels = nullptr;
    PixelRect source;
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// Where pieces are made: worker threads beside the GUI thread.
class PieceJobs {
public:
    virtual ~PieceJobs() = default;
    // `on_ready` runs on the worker once the piece (or the job's failure) is in.
    virtual PoolResultHandle<SharedPixels> submit(std::function<SharedPixels()> job, WakeUp on_ready) = 0;
};

class RenderPoolPieceJobs final : public PieceJobs {
public:
    explicit RenderPoolPieceJobs(RenderPool& pool) : pool_(pool) {}
    PoolResultHandle<SharedPixels> submit(std::function<SharedPixels()> job, WakeUp on_ready) override {
        return pool_.submit(std::move(job), std::move(on_ready));
    }

private:
    RenderPool& pool_;
};

// A piece's key: its source's address, then what tells the source's pieces apart.
template <typename Rest>
struct PieceKey {
    const void* source = nullptr;
    Rest rest{};
    friend auto operator<=>(const PieceKey&, const PieceKey&) = default;
};

// Ready pieces up to a byte limit (the least recently painted go first), and the
// pieces asked for. The pieces of a source that has gone are let go at the next
// call that asks or takes in, so that load after load (and view after view)
// they do not fill the cache up to its limit.
template <typename Rest>
class PieceCache {
public:
    using Key = PieceKey<Rest>;
    using Make = std::function<SharedPixels()>;
    struct Wanted {
        Key key;
        std::shared_ptr<const void> source;
        std::function<Make()> make;  // called only for a piece that is neither ready nor asked for
    };

    PieceCache(PieceJobs& jobs, WakeUp on_arrival, std::size_t byte_limit)
        : jobs_(jobs), on_arrival_(std::move(on_arrival)), byte_limit_(byte_limit) {}

    // The piece when it is ready, else none; never makes one.
    const ScreenPixels* ready(const Key& key) const {
        const auto found = ready_.find(key);
        if (found == ready_.end() || found->second.source.lock().get() != key.source) return nullptr;
        uses_.splice(uses_.begin(), uses_, found->second.use);
        return found->second.pixels.get();
    }

    // The pieces wanted now, most wanted first: those neither ready nor asked for
    // are asked for in that order; asked-for pieces no longer wanted are dropped,
    // so their jobs end without work.
    void want(const std::vector<Wanted>& wanted) {
        drop_gone_sources();
        std::map<Key, Pending> kept;
        for (const Wanted& w : wanted) {
            if (ready(w.key) != nullptr || kept.count(w.key)) continue;
            if (auto asked = pending_.find(w.key); asked != pending_.end()) {
                kept.emplace(w.key, std::move(asked->second));
                pending_.erase(asked);
                continue;
            }
            kept.emplace(w.key, ask(w));
        }
        for (auto& [key, dropped] : pending_) dropped.still_wanted->store(false);
        pending_ = std::move(kept);
    }

    // Takes in what the jobs finished (on the GUI thread); true when a piece
    // arrived. The keys of the pieces that arrived go to `arrived` when given.
    bool collect(std::vector<Key>* arrived_keys = nullptr) {
        drop_gone_sources();
        bool arrived = false;
        for (auto it = pending_.begin(); it != pending_.end();) {
            const PoolJobState state = it->second.result->poll();
            if (state == PoolJobState::pending) {
                ++it;
                continue;
            }
            if (state == PoolJobState::done) {
                if (SharedPixels pixels = it->second.result->take_value()) {
                    store(it->first, it->second.source, std::move(pixels));
                    if (arrived_keys != nullptr) arrived_keys->push_back(it->first);
                    arrived = true;
                }
            }
            it = pending_.erase(it);
        }
        return arrived;
    }

    bool pending() const { return !pending_.empty(); }
    std::size_t made() const { return made_; }
    std::size_t bytes() const { return bytes_; }

private:
    struct Pending {
        std::weak_ptr<const void> source;
        std::shared_ptr<std::atomic<bool>> still_wanted;
        PoolResultHandle<SharedPixels> result;
    };
    struct Entry {
        std::weak_ptr<const void> source;
        SharedPixels pixels;
        typename std::list<Key>::iterator use;
    };

    Pending ask(const Wanted& w) {
        auto still_wanted = std::make_shared<std::atomic<bool>>(true);
        Make make = w.make();
        auto result = jobs_.submit(
            [still_wanted, make = std::move(make)]() -> SharedPixels { return *still_wanted ? make() : nullptr; },
            on_arrival_);
        return {w.source, std::move(still_wanted), std::move(result)};
    }

    void drop(typename std::map<Key, Entry>::iterator entry) {
        bytes_ -= entry->second.pixels->bytes();
        uses_.erase(entry->second.use);
        ready_.erase(entry);
    }

    void drop_gone_sources() {
        for (auto it = ready_.begin(); it != ready_.end();) {
            const auto next = std::next(it);
            if (it->second.source.expired()) drop(it);
            it = next;
        }
    }

    void store(const Key& key, const std::weak_ptr<const void>& source, SharedPixels pixels) {
        if (auto old = ready_.find(key); old != ready_.end()) drop(old);
        bytes_ += pixels->bytes();
        ++made_;
        uses_.push_front(key);
        ready_[key] = Entry{source, std::move(pixels), uses_.begin()};
        while (bytes_ > byte_limit_ && uses_.size() > 1) drop(ready_.find(uses_.back()));
    }

    PieceJobs& jobs_;
    WakeUp on_arrival_;
    std::size_t byte_limit_;
    std::map<Key, Entry> ready_;
    mutable std::list<Key> uses_;  // most recently painted first
    std::map<Key, Pending> pending_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
};

}  // namespace brellix::app
