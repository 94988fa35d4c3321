#pragma once
// Builds an nlohmann::ordered_json object member by member in linear time.
//
// ordered_json finds a key by scanning its members, so filling an object with
// operator[] costs time in the square of its size: a file with a few hundred
// thousand members would take minutes. The builder keeps an index of the keys
// (KeyIndex) and appends to the member list directly. A repeated key keeps its
// first place and takes the last value, as every reader of our files (and Python)
// does. The many small objects of a document are searched by scanning: the index
// is made only once an object has more than a few members.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/key_index.h"

namespace brellix {

class JsonObjectBuilder {
public:
    using Json = nlohmann::ordered_json;

    // Adds a member, or gives a repeated key its new value in its first place.
    void set(std::string key, Json value);
    // The member of the key, or null when there is none (valid until the next set).
    const Json* find(std::string_view key) const;
    std::size_t size() const;

    // The object built so far; the builder is empty afterwards.
    Json take();

private:
    // The place in members_ of the key, or members_.size() when there is none.
    std::size_t place_of(std::string_view key, std::uint32_t hash) const;
    bool indexed() const { return index_.size() != 0; }

    std::vector<std::pair<std::string, Json>> members_;
    KeyIndex index_;  // empty while the object is searched by scanning
};

}  // namespace brellix
