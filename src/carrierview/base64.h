#pragma once
// Base64 with the standard alphabet, padded with '=', without line breaks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::carrierview {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// None for a text that is not such Base64 (a wrong length, a character outside
// the alphabet, padding inside).
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
// The bytes that the first `byte_count` bytes of a Base64 text stand for (fewer
// when the text is shorter); none when that part is not Base64.
std::optional<std::vector<std::uint8_t>> base64_decode_prefix(std::string_view text, std::size_t byte_count);

}  // namespace brellix::carrierview
