#include "platform/json_object_builder.h"

namespace brellix {

void JsonObjectBuilder::set(std::string key, Json value) {
    const auto [place, added] = index_.try_emplace(key, members_.size());
    if (added) {
        members_.emplace_back(std::move(key), std::move(value));
    } else {
        members_[place->second].second = std::move(value);
    }
}

const JsonObjectBuilder::Json* JsonObjectBuilder::find(std::string_view key) const {
    const auto place = index_.find(key);
    return place == index_.end() ? nullptr : &members_[place->second].second;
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
