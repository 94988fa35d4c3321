/*
 * Files each place by its hash alone and compares no keys, so a caller must have missed with find
 * before it calls add. Growth comes ahead of the insertion, which keeps free slots in the table:
 * the probes here and in find need one to stop at.
 */
#include "platform/key_index.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace brellix {

std::uint32_t KeyIndex::hash_of(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(key));
}

void KeyIndex::insert_slot(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot.hash & mask;
    while (slots_[at].place_plus_one != 0) at = (at + 1) & mask;
    slots_[at] = slot;
}

void KeyIndex::add(std::uint32_t hash, std::size_t place) {
    if (place >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::length_error("more keys than the index holds");
    if ((used_ + 1) * 2 > slots_.size()) {
        // At most half full, so that probes stay short.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        // Slots keep their hash, so the move needs no key text.
        for (const Slot& kept : old)
            if (kept.place_plus_one != 0) insert_slot(kept);
    }
    insert_slot(Slot{static_cast<std::uint32_t>(place + 1), hash});
    ++used_;
}

void KeyIndex::clear() {
    slots_.clear();
    used_ = 0;
}

}  // namespace brellix
