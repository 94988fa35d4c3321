/*
 * Tells a blank line from one worth handing over. is_blank walks the UTF-8 bytes through decode
 * and stops at the first code point outside a fixed white-space set; text_input_answer turns that
 * into what a press ends with.
 */
#include "dialogs/text_input.h"

#include <cstdint>

namespace brellix::dialogs {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point at `pos` and its length in bytes; a broken sequence counts as
// one visible character.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // U+FFFD is not in the white-space set, so a stray or cut-off byte makes the line count as
    // text.
    if (length == 0 || pos + length > text.size()) return {0xFFFD, 1};
    if (length == 1) return {lead, 1};
    // Keeps the lead byte's payload bits: for C2 A0 the mask is 0x1F, leaving 2, and the loop
    // gives 2 << 6 | 0x20 = 0xA0, a white space.
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

}  // namespace

bool is_blank(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = decode(text, pos);
        if (!is_white_space(c)) return false;
        pos += length;
    }
    return true;
}

std::optional<std::optional<std::string>> text_input_answer(bool commit, const std::string& text) {
    // Tested before the blank check, so that a discard closes on any line; the outer optional is
    // filled, the inner one empty.
    if (!commit) return std::optional<std::string>();
    if (is_blank(text)) return std::nullopt;
    return std::optional<std::string>(text);
}

}  // namespace brellix::dialogs
