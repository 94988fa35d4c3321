#pragma once
// UTF-8 encoding and decoding of single characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brellix {

void append_utf8(std::string& out, std::uint32_t code);

struct Utf8Character {
    std::uint32_t code = 0;
    std::size_t length = 0;  // 0: no well-formed character starts here
};
// The character at text[i] (i < size). Overlong forms, surrogates and values
// beyond U+10FFFF are not well-formed.
Utf8Character decode_utf8(std::string_view text, std::size_t i);

}  // namespace brellix
