#pragma once
// An index of text keys that are held elsewhere, in a list, by their place: the
// lookups of the readers that must keep the first place of a repeated key
// (JSON objects, preferences) in linear time.
//
// Open addressing over compact 8-byte slots (a part of the key's hash and its
// place), at most half full: no allocation per key, one probe of one array per
// lookup. A node-based hash map (std::unordered_map) spends most of a large
// reader's time allocating and walking its nodes, and its cost per key grows with
// the size as the nodes spread beyond the processor's caches.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brellix {

class KeyIndex {
public:
    static std::uint32_t hash_of(std::string_view key);

    // The place of `key` (whose hash_of is `hash`), or `none` when it is not
    // indexed; key_at(place) gives the key held at an indexed place.
    template <typename KeyAt>
    std::size_t find(std::string_view key, std::uint32_t hash, const KeyAt& key_at, std::size_t none) const {
        if (slots_.empty()) return none;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.place_plus_one == 0) return none;
            if (slot.hash == hash && std::string_view(key_at(slot.place_plus_one - 1)) == key) return slot.place_plus_one - 1;
        }
    }

    // Indexes a new key (one not indexed yet) at `place`. Throws std::length_error
    // beyond 2^32 - 2 places.
    void add(std::uint32_t hash, std::size_t place);

    void clear();
    std::size_t size() const { return used_; }

private:
    struct Slot {
        std::uint32_t place_plus_one = 0;  // 0: a free slot
        std::uint32_t hash = 0;
    };
    void insert_slot(Slot slot);

    std::vector<Slot> slots_;  // a power of two long
    std::size_t used_ = 0;
};

}  // namespace brellix
