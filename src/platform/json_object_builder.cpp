#include "platform/json_object_builder.h"

namespace brellix {

namespace {

// Objects up to this many members are searched by scanning them.
constexpr std::size_t kScanLimit = 8;

}  // namespace

std::size_t JsonObjectBuilder::place_of(std::string_view key, std::uint32_t hash) const {
    if (indexed())
        return index_.find(key, hash, [this](std::size_t place) -> const std::string& { return members_[place].first; },
                           members_.size());
    for (std::size_t place = 0; place < members_.size(); ++place)
        if (members_[place].first == key) return place;
    return members_.size();
}

void JsonObjectBuilder::set(std::string key, Json value) {
    const bool hashed = indexed() || members_.size() >= kScanLimit;
    const std::uint32_t hash = hashed ? KeyIndex::hash_of(key) : 0;
    const std::size_t place = place_of(key, hash);
    if (place < members_.size()) {
        members_[place].second = std::move(value);
        return;
    }
    members_.emplace_back(std::move(key), std::move(value));
    if (indexed()) {
        index_.add(hash, members_.size() - 1);
    } else if (members_.size() > kScanLimit) {
        // Beyond scanning: every member so far goes into the index.
        for (std::size_t at = 0; at < members_.size(); ++at) index_.add(KeyIndex::hash_of(members_[at].first), at);
    }
}

const JsonObjectBuilder::Json* JsonObjectBuilder::find(std::string_view key) const {
    const std::size_t place = place_of(key, indexed() ? KeyIndex::hash_of(key) : 0);
    return place < members_.size() ? &members_[place].second : nullptr;
}

std::size_t JsonObjectBuilder::size() const { return members_.size(); }

JsonObjectBuilder::Json JsonObjectBuilder::take() {
    Json object = Json::object();
    // ordered_json's own insertion would scan for every key: the members go into
    // its list directly, each key being known to be new.
    auto& list = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    list.reserve(members_.size());
    for (auto& [key, value] : members_) list.emplace_back(std::move(key), std::move(value));
    members_.clear();
    index_.clear();
    return object;
}

}  // namespace brellix
