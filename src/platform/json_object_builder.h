#pragma once
// Builds an nlohmann::ordered_json object member by member in linear time.
//
// ordered_json finds a key by scanning its members, so filling an object with
// operator[] costs time in the square of its size: a file with a few hundred
// thousand members would take minutes. The builder keeps an index of the keys
// and appends to the member list directly. A repeated key keeps its first place
// and takes the last value, as every reader of our files (and Python) does.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::vector<std::pair<std::string, Json>> members_;
    // Key -> place in members_.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace brellix
